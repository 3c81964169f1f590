#pragma once

#include <array>
#include <cstddef>

// The builds of one kernel for several instruction sets, as a table that
// its dispatch and its tests both read (processor_features.h).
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

}  // namespace qorv::functor::processor
