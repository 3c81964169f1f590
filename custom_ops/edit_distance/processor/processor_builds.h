#pragma once

#include <array>
#include <cstddef>

// The builds of one kernel for several instruction sets, as a table that
// its dispatch and its tests both read (processor_features.h), and the one
// way every such kernel picks the build it runs (picked_build).
namespace qorv::functor::processor {

// A build for one instruction set: its name, whether this processor runs
// it, and its entry point.
template <typename Function>
struct Build {
  const char* name;
  bool runs_here;
  Function function;
};

// The entry point of the first of `builds` that this processor runs, the
// widest instructions being first; nullptr when it runs none.
template <typename Function, std::size_t kBuilds>
Function first_that_runs_here(const std::array<Build<Function>, kBuilds>& builds) {
  for (const Build<Function>& build : builds) {
    if (build.runs_here) return build.function;
  }
  return nullptr;
}

// The entry point that a kernel with builds for several instruction sets
// runs: the first of the table `kBuildsOf()` returns that this processor
// runs, picked at the first call and kept, since the processor does not
// change under the process. A function-local static, so that a call from
// any thread, or one made while the library's statics are still being set
// up, finds it picked; later calls pay one load and a branch. nullptr when
// the processor runs none of the builds.
template <auto kBuildsOf>
auto picked_build() {
  static const auto picked = first_that_runs_here(kBuildsOf());
  return picked;
}

}  // namespace qorv::functor::processor
