#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "custom_ops/edit_distance/bit_parallel_column.h"

namespace qorv::functor::bit_parallel {

namespace blocks_detail {

inline constexpr int kRowsPerBlock = 64;
inline constexpr std::uint64_t kBottomRow = std::uint64_t{1} << 63;

inline int rows_of_block(int pattern_length, int block) {
  return std::min(kRowsPerBlock, pattern_length - kRowsPerBlock * block);
}

}  // namespace blocks_detail

// The distance between a pattern of `pattern_length` (at least 1) elements
// and a text of `text_length` elements, text_length >= pattern_length, over
// 64-row blocks of the pattern; `match_of(j)` gives the pattern-match words
// of text element j, one per block.
//
// Only the blocks that hold a cell of an alignment costing at most `limit`
// (limit >= text_length - pattern_length) are advanced. Such a cell (i, j)
// has |j - i| + |(text_length - j) - (pattern_length - i)| <= limit, which
// bounds i to a band that slides down one row per column. Rows entering the
// band start from an upper bound of their true values, and the row above a
// block whose upper neighbour left the band is taken to grow by one per
// column, also an upper bound. The recurrence is monotone, so the result is
// never below the true distance, and every cell of an alignment costing at
// most `limit` stays exact: the result is the true distance whenever that
// is at most `limit`, in particular whenever the result is at most `limit`.
template <typename BlockMatchOf>
int banded_block_distance(int pattern_length, int text_length, int limit,
                          const BlockMatchOf& match_of) {
  using blocks_detail::kBottomRow;
  using blocks_detail::kRowsPerBlock;
  using blocks_detail::rows_of_block;
  const int blocks = (pattern_length + kRowsPerBlock - 1) / kRowsPerBlock;
  const std::int64_t excess = std::int64_t{text_length} - pattern_length;
  // In column j the band holds rows j - reach_up to j + reach_down.
  const std::int64_t reach_up = (limit + excess) / 2;
  const std::int64_t reach_down = (limit - excess) / 2;
  const auto last_row_of = [](int block) {
    return std::int64_t{kRowsPerBlock} * (block + 1);
  };
  const std::uint64_t final_bottom =
      std::uint64_t{1} << (rows_of_block(pattern_length, blocks - 1) - 1);

  // Every block starts as in the first column, where row i holds i; the
  // active blocks run from `first` to `last`, and `last_value` is the value
  // of the last active block's last row.
  // Counted in 64 bits: upper bounds of cells far off the band may exceed
  // the largest int, although no distance does.
  std::vector<ColumnDeltas> columns(static_cast<std::size_t>(blocks));
  int first = 0;
  int last = 0;
  std::int64_t last_value = rows_of_block(pattern_length, 0);
  for (int j = 1; j <= text_length; ++j) {
    while (last + 1 < blocks && j + reach_down > last_row_of(last)) {
      // Entering the band: each row one more than the row above it.
      ++last;
      columns[static_cast<std::size_t>(last)] = ColumnDeltas{};
      last_value += rows_of_block(pattern_length, last);
    }
    while (j - reach_up > last_row_of(first)) ++first;
    const std::uint64_t* const match = match_of(j - 1);
    int delta = 1;
    for (int b = first; b < last; ++b) {
      delta = advance(columns[static_cast<std::size_t>(b)], match[b], delta,
                      kBottomRow);
    }
    last_value += advance(columns[static_cast<std::size_t>(last)], match[last],
                          delta, last + 1 < blocks ? kBottomRow : final_bottom);
  }
  return static_cast<int>(std::min<std::int64_t>(last_value, INT_MAX));
}

// The exact distance, same arguments and preconditions as above but no
// limit. A first pass bounds the band by a guess that suits similar
// sequences; when the distance exceeds the guess, that pass's result is an
// upper bound that makes the second pass exact.
template <typename BlockMatchOf>
int block_distance(int pattern_length, int text_length,
                   const BlockMatchOf& match_of) {
  const std::int64_t guess = std::int64_t{text_length} - pattern_length +
                             std::max(32, pattern_length / 4);
  if (guess < text_length) {
    const int limit = static_cast<int>(guess);
    const int bound =
        banded_block_distance(pattern_length, text_length, limit, match_of);
    if (bound <= limit) return bound;
    return banded_block_distance(pattern_length, text_length,
                                 std::min(bound, text_length), match_of);
  }
  // Every distance is at most text_length.
  return banded_block_distance(pattern_length, text_length, text_length,
                               match_of);
}

}  // namespace qorv::functor::bit_parallel
