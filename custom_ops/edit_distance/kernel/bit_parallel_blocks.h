#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "custom_ops/edit_distance/kernel/bit_parallel_column.h"

namespace qorv::functor::bit_parallel {

// The outcome of one pass over a band of the matrix.
struct BandOutcome {
  // The distance when it is at most the pass's limit. Above the limit: when
  // the pass ran to its end an upper bound of the distance, when it was cut
  // off only a sign that the distance exceeds the limit.
  int distance;
  // The column where the pass stopped because no alignment within the limit
  // was left; 0 when it ran to its end.
  int cut_at_column;
};

namespace blocks_detail {

inline constexpr int kRowsPerBlock = 64;
inline constexpr std::uint64_t kBottomRow = std::uint64_t{1} << 63;

inline int blocks_of(int pattern_length) {
  return static_cast<int>((std::int64_t{pattern_length} + kRowsPerBlock - 1) /
                          kRowsPerBlock);
}

inline int rows_of_block(int pattern_length, int block) {
  return std::min(kRowsPerBlock, pattern_length - kRowsPerBlock * block);
}

// A lower bound, in column j, of the cost of every alignment through an
// active block: a cell's value is at least its block's bottom value minus
// its distance from the bottom, since neighbouring rows differ by at most
// one, and finishing from row i costs at least |i - (j - excess)|. The
// bottom values come from the last one, block by block upwards, by the
// blocks' vertical differences.
inline std::int64_t band_lower_bound(
    const std::pmr::vector<ColumnDeltas>& columns, int first, int last,
    std::int64_t last_value, int pattern_length, std::int64_t diagonal) {
  std::int64_t score = last_value;
  std::int64_t best = INT64_MAX;
  for (int b = last; b >= first; --b) {
    const int rows = rows_of_block(pattern_length, b);
    const std::int64_t top = std::int64_t{kRowsPerBlock} * b;
    const std::int64_t bottom = top + rows;
    // min over rows i of the block (and the row above it) of i + |c - i|.
    const std::int64_t closest =
        top <= diagonal ? diagonal : 2 * top - diagonal;
    best = std::min(best, score - bottom + closest);
    const std::uint64_t mask = ~std::uint64_t{0} >> (kRowsPerBlock - rows);
    const ColumnDeltas& column = columns[static_cast<std::size_t>(b)];
    score -= count_difference(column.plus & mask, column.minus & mask);
  }
  return best;
}

// Columns between two cut-off tests.
inline constexpr int kCutOffInterval = 64;

// The slack beyond the length difference `excess` for a pass after one cut
// off at `cut_at_column` once its bound passed `passed`: grown on at that
// rate the bound would reach the projected value by the last column, and a
// quarter more is left for an uneven growth.
inline std::int64_t projected_slack(std::int64_t passed, int text_length,
                                    int cut_at_column, std::int64_t excess) {
  const std::int64_t projected = passed * text_length / cut_at_column;
  return projected * 5 / 4 - excess;
}

}  // namespace blocks_detail

// One pass over the matrix of a pattern of `pattern_length` (at least 1)
// elements and a text of `text_length` elements, text_length >=
// pattern_length, by 64-row blocks of the pattern; `words(j, first, last)`
// gives the pattern-match words of text element j, indexed by block, for
// blocks first to last
// (see block_match::BlockWords), after `words.rewind()`; the words of the
// last two requests stay valid. Its memory comes from `memory`.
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
// is at most `limit`. With `cut_off`, every kCutOffInterval columns the pass
// stops once no cell of the band can still lie on such an alignment
// (Ukkonen's cut-off).
template <typename Words>
BandOutcome banded_block_distance(int pattern_length, int text_length,
                                  int limit, bool cut_off, Words& words,
                                  std::pmr::memory_resource& memory) {
  using blocks_detail::kBottomRow;
  using blocks_detail::kRowsPerBlock;
  using blocks_detail::rows_of_block;
  const int blocks = blocks_detail::blocks_of(pattern_length);
  const std::int64_t excess = std::int64_t{text_length} - pattern_length;
  // In column j the band holds rows j - reach_up to j + reach_down.
  const std::int64_t reach_up = (limit + excess) / 2;
  const std::int64_t reach_down = (limit - excess) / 2;
  const auto last_row_of = [](int block) {
    return std::int64_t{kRowsPerBlock} * (block + 1);
  };
  const std::uint64_t final_bottom =
      std::uint64_t{1} << (rows_of_block(pattern_length, blocks - 1) - 1);
  // A limit of text_length or more admits every alignment: nothing to cut.
  const bool may_cut = cut_off && limit < text_length;

  // Every block starts as in the first column, where row i holds i; the
  // active blocks run from `first` to `last`, and `last_value` is the value
  // of the last active block's last row.
  // Counted in 64 bits: upper bounds of cells far off the band may exceed
  // the largest int, although no distance does.
  std::pmr::vector<ColumnDeltas> columns(static_cast<std::size_t>(blocks),
                                         &memory);
  int first = 0;
  int last = 0;
  std::int64_t last_value = rows_of_block(pattern_length, 0);
  words.rewind();
  // Text element `element` advances the matrix to column element + 1; no
  // index or bound below passes text_length, so an int holds them all up
  // to the largest text. Columns go in runs of kCutOffInterval, with the
  // cut-off test between runs.
  for (int element = 0; element < text_length;) {
    const int run_end =
        element +
        std::min(text_length - element, blocks_detail::kCutOffInterval);
    while (element < run_end) {
      const std::int64_t column = std::int64_t{element} + 1;
      while (last + 1 < blocks && column + reach_down > last_row_of(last)) {
        // Entering the band: each row one more than the row above it.
        ++last;
        columns[static_cast<std::size_t>(last)] = ColumnDeltas{};
        last_value += rows_of_block(pattern_length, last);
      }
      while (column - reach_up > last_row_of(first)) ++first;
      const std::uint64_t last_bottom =
          last + 1 < blocks ? kBottomRow : final_bottom;
      const auto match = words(element, first, last);
      // Two columns with the same blocks go together, the second one block
      // behind the first: each block's step waits for the block above it,
      // and the two chains of steps run side by side.
      const bool next_has_same_blocks =
          element + 1 < run_end &&
          !(last + 1 < blocks && column + 1 + reach_down > last_row_of(last)) &&
          !(column + 1 - reach_up > last_row_of(first));
      if (!next_has_same_blocks) {
        int delta = 1;
        for (int b = first; b < last; ++b) {
          delta = advance(columns[static_cast<std::size_t>(b)], match[b], delta,
                          kBottomRow);
        }
        last_value += advance(columns[static_cast<std::size_t>(last)],
                              match[last], delta, last_bottom);
        ++element;
        continue;
      }
      const auto next_match = words(element + 1, first, last);
      int delta = 1;
      int next_delta = 1;
      for (int b = first; b < last; ++b) {
        delta = advance(columns[static_cast<std::size_t>(b)], match[b], delta,
                        kBottomRow);
        if (b > first) {
          next_delta = advance(columns[static_cast<std::size_t>(b - 1)],
                               next_match[b - 1], next_delta, kBottomRow);
        }
      }
      last_value += advance(columns[static_cast<std::size_t>(last)],
                            match[last], delta, last_bottom);
      if (last > first) {
        next_delta = advance(columns[static_cast<std::size_t>(last - 1)],
                             next_match[last - 1], next_delta, kBottomRow);
      }
      last_value += advance(columns[static_cast<std::size_t>(last)],
                            next_match[last], next_delta, last_bottom);
      element += 2;
    }
    // run_end is also the number of the last column advanced.
    if (may_cut && element < text_length &&
        blocks_detail::band_lower_bound(columns, first, last, last_value,
                                        pattern_length,
                                        run_end - excess) > limit) {
      return {limit + 1, run_end};
    }
  }
  return {static_cast<int>(std::min<std::int64_t>(last_value, INT_MAX)), 0};
}

// The exact distance, same arguments and preconditions as above. Passes
// over bands of growing limits try to find it at a cost in proportion to
// the distance: the first one with the length difference plus a slack of a
// quarter of the pattern, at least 32 and at most 256, the later ones with
// the limit that the growth of the cut-off bound projects, at least double
// the slack. A pass that runs to its end gives an upper bound, which makes
// the next pass exact. A later pass is tried only while its band covers
// under half of the pattern's blocks; beyond that one pass over the whole
// matrix costs less than a try that might fail. A pattern of at most
// kTriesFrom elements makes one try that runs to its end: it is so short
// that the bound from a whole try pays better than stopping early.
//
// `start` carries what an earlier pass over the pair found (start_after):
// its upper bound, or the slack its cut-off projects, with which the first
// try is as a later one.
inline constexpr int kTriesFrom = 1024;

struct BlockStart {
  int upper = INT_MAX;
  // 0 for none.
  std::int64_t projected_slack = 0;
};

// The start that a pass of `limit` over the pair leaves when its outcome
// exceeds the limit; a pass cut off may give the bound that passed the
// limit as its distance, from which the projection grows.
inline BlockStart start_after(int limit, const BandOutcome& outcome,
                              int pattern_length, int text_length) {
  BlockStart start;
  if (outcome.cut_at_column == 0) {
    start.upper = outcome.distance;
    return start;
  }
  start.projected_slack = std::max<std::int64_t>(
      1, blocks_detail::projected_slack(
             std::max(limit, outcome.distance), text_length,
             outcome.cut_at_column,
             std::int64_t{text_length} - pattern_length));
  return start;
}

template <typename Words>
int block_distance(int pattern_length, int text_length, Words& words,
                   std::pmr::memory_resource& memory,
                   const BlockStart& start = {}) {
  const bool cut_off = pattern_length > kTriesFrom;
  const std::int64_t excess = std::int64_t{text_length} - pattern_length;
  const std::int64_t blocks = blocks_detail::blocks_of(pattern_length);
  const auto band_blocks = [](std::int64_t limit) {
    return limit / blocks_detail::kRowsPerBlock + 2;
  };
  // Every distance is at most text_length.
  int upper = std::min(text_length, start.upper);
  std::int64_t slack = std::max(
      std::int64_t{std::clamp(pattern_length / 4, 32, 256)},
      start.projected_slack);
  for (bool first_try = start.projected_slack == 0;; first_try = false) {
    const std::int64_t limit = excess + slack;
    if (limit >= upper) break;
    if (!first_try && 2 * band_blocks(limit) > blocks) break;
    const BandOutcome outcome =
        banded_block_distance(pattern_length, text_length,
                              static_cast<int>(limit), cut_off, words, memory);
    if (outcome.distance <= limit) return outcome.distance;
    if (outcome.cut_at_column == 0) {
      upper = std::min(upper, outcome.distance);
      break;
    }
    slack = std::max(2 * slack,
                     blocks_detail::projected_slack(
                         limit, text_length, outcome.cut_at_column, excess));
  }
  return banded_block_distance(pattern_length, text_length, upper, false, words,
                               memory)
      .distance;
}

}  // namespace qorv::functor::bit_parallel
