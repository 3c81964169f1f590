#pragma once

#include <cstdint>

// What a distance costs in word steps: one step advances one 64-row word
// of the matrix by one column, a word of a diagonal band or a block of a
// block pass. The library's own calls count nothing (Uncounted, which the
// compiler removes); tests pass a StepCount to bound the work a pair takes
// whatever the machine's speed.
namespace qorv::functor::kernel {

struct Uncounted {
  static constexpr bool kCounts = false;
  void add(std::int64_t) const {}
};

struct StepCount {
  static constexpr bool kCounts = true;
  std::int64_t* steps;
  void add(std::int64_t more) const { *steps += more; }
};

}  // namespace qorv::functor::kernel
