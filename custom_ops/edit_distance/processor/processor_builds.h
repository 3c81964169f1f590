#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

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

// The entry point that a kernel with builds for several instruction sets
// runs: the first of the table `kBuildsOf()` returns that this processor
// runs, the widest instructions being first. Every such table ends with a
// build that runs everywhere.
//
// The entry point is a pointer that starts at pick_and_run, which picks
// the build at the first call, puts it in its own place and runs it; the
// processor does not change under the process, so the pick is kept.
// Constant-initialised, so that a call made while the library's statics
// are still being set up finds it too; threads that race on the first
// calls store the same build. Every later call pays one load, no branch.
template <auto kBuildsOf, typename Function = decltype(kBuildsOf()[0].function)>
class PickedBuild;

template <auto kBuildsOf, typename Result, typename... Args>
class PickedBuild<kBuildsOf, Result (*)(Args...)> {
 public:
  using Function = Result (*)(Args...);

  static Function entry_point() { return entry_point_.load(std::memory_order_relaxed); }

 private:
  static Result pick_and_run(Args... args) {
    const auto builds = kBuildsOf();
    Function build = builds.back().function;
    for (const auto& candidate : builds) {
      if (candidate.runs_here) {
        build = candidate.function;
        break;
      }
    }
    entry_point_.store(build, std::memory_order_relaxed);
    return build(std::forward<Args>(args)...);
  }

  static inline std::atomic<Function> entry_point_{&pick_and_run};
};

template <auto kBuildsOf>
auto picked_build() {
  return PickedBuild<kBuildsOf>::entry_point();
}

}  // namespace qorv::functor::processor
