#pragma once

#include <cstdint>

// A pattern longer than one word is cut in blocks of 64 rows, one 64-bit
// word each: block b holds pattern elements 64b to 64b + 63. The passes
// over blocks and the tables of their match words count them alike.
namespace qorv::functor::kernel {

inline constexpr int kRowsPerBlock = 64;

// The blocks of a pattern of `pattern_length` elements.
inline int blocks_of(int pattern_length) {
  return static_cast<int>((std::int64_t{pattern_length} + kRowsPerBlock - 1) /
                          kRowsPerBlock);
}

}  // namespace qorv::functor::kernel
