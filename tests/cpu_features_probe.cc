// Prints the vector extensions that the library's run-time choice sees on
// this processor, as `__builtin_cpu_supports` reports them: under an
// emulator, that is the emulated processor, while /proc/cpuinfo still
// shows the host's. CI runs it beside the distance tests to show which
// paths an emulated model takes.
#include <cstdio>

int main() {
  __builtin_cpu_init();
  std::printf("sse2=%d ssse3=%d avx2=%d\n",
              __builtin_cpu_supports("sse2") ? 1 : 0,
              __builtin_cpu_supports("ssse3") ? 1 : 0,
              __builtin_cpu_supports("avx2") ? 1 : 0);
  return 0;
}
