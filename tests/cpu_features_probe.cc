// Prints the library's own reading of this processor's features
// (processor_features.h), by which every kernel with builds for several
// instruction sets picks one: under an emulator, that is the emulated
// processor, while /proc/cpuinfo still shows the host's. CI runs it beside
// the distance tests to show which builds an emulated model takes.
#include <cstdio>

#include "custom_ops/edit_distance/processor/processor_features.h"

int main() {
  const qorv::functor::processor::Features& features =
      qorv::functor::processor::features();
  std::printf("ssse3=%d avx2=%d avx512bw_and_bmi=%d\n",
              features.ssse3 ? 1 : 0, features.avx2 ? 1 : 0,
              features.avx512bw_and_bmi ? 1 : 0);
  return 0;
}
