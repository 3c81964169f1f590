#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <type_traits>
#include <vector>

#include "custom_ops/edit_distance/kernel/bit_parallel_column.h"
#include "custom_ops/edit_distance/kernel/finishing_route.h"
#include "custom_ops/edit_distance/kernel/pattern_blocks.h"
#include "custom_ops/edit_distance/kernel/step_count.h"

namespace qorv::functor::kernel {

// A pass's cut-off bound at one column: the least that any alignment
// through the band's cells in that column costs, as far as the band knows.
struct BoundSample {
  // 0 when no sample was taken.
  int column = 0;
  std::int64_t bound = 0;
};

// The bounds a pass takes at the columns that are powers of two from 64
// on, of which a pass cut off at column j reports the one at or before
// j / 2: the search weighs by it whether the bound grew evenly up to the
// cut (next_limit in long_pair_search.h).
class HalfwaySamples {
 public:
  static bool wants(int column) {
    return column >= 64 && (column & (column - 1)) == 0;
  }
  void add(int column, std::int64_t bound) {
    previous_ = latest_;
    latest_ = {column, bound};
  }
  // The sample at or before half of `column`, a column at or after every
  // sample's: the latest, or else the one before it, which lies at half
  // the latest's column.
  BoundSample at_half_of(int column) const {
    return 2 * std::int64_t{latest_.column} <= column ? latest_ : previous_;
  }

 private:
  BoundSample previous_;
  BoundSample latest_;
};

// The outcome of one pass over a band of the matrix.
struct BandOutcome {
  // The distance when it is at most the pass's limit. Above the limit: when
  // the pass ran to its end an upper bound of the distance, when it was cut
  // off only a sign that the distance exceeds the limit.
  int distance;
  // The column where the pass stopped because no alignment within the limit
  // was left; 0 when it ran to its end.
  int cut_at_column;
  // For a pass cut off, its bound at or before half of cut_at_column, when
  // it took one there (HalfwaySamples); for a diagonal band that ran to its
  // end, at or before half of the text.
  BoundSample halfway = {};
};

namespace blocks_detail {

inline constexpr std::uint64_t kBottomRow = std::uint64_t{1} << 63;

inline int rows_of_block(int pattern_length, int block) {
  return std::min(kRowsPerBlock, pattern_length - kRowsPerBlock * block);
}

// The vertical difference from the top to the bottom of block `b`.
inline int block_growth(const ColumnDeltas& column, int pattern_length,
                        int block) {
  const int rows = rows_of_block(pattern_length, block);
  const std::uint64_t mask = ~std::uint64_t{0} >> (kRowsPerBlock - rows);
  return count_difference(column.plus & mask, column.minus & mask);
}

// A lower bound, in column j, of the cost of every alignment through block
// `block`, whose last row holds `bottom_value`: a cell's value is at least
// its block's bottom value minus its distance from the bottom, since
// neighbouring rows differ by at most one, and finishing from row i costs
// at least |i - (j - excess)| = |i - diagonal|.
inline std::int64_t block_lower_bound(int block, std::int64_t bottom_value,
                                      int pattern_length,
                                      std::int64_t diagonal) {
  const std::int64_t top = std::int64_t{kRowsPerBlock} * block;
  const std::int64_t bottom = top + rows_of_block(pattern_length, block);
  // min over rows i of the block (and the row above it) of i + |c - i|.
  const std::int64_t closest = top <= diagonal ? diagonal : 2 * top - diagonal;
  return bottom_value - bottom + closest;
}

// What finishing costs at least from the band's row nearest the last
// column's diagonal `diagonal`, plus that row's value: the cost of the
// alignment through that row, if it is the best. For the one early test
// of a short pattern's try, in whose first columns block_lower_bound, which
// takes each block's worst case, says nothing; a few operations a block.
inline std::int64_t diagonal_row_cost(
    const std::pmr::vector<ColumnDeltas>& columns, int first, int last,
    std::int64_t last_value, int pattern_length, std::int64_t diagonal) {
  const std::int64_t top = std::int64_t{kRowsPerBlock} * first;
  const std::int64_t bottom =
      std::int64_t{kRowsPerBlock} * last + rows_of_block(pattern_length, last);
  const std::int64_t row = std::clamp(diagonal, top, bottom);
  std::int64_t value = last_value;
  for (int b = last; b >= first; --b) {
    const ColumnDeltas& column = columns[static_cast<std::size_t>(b)];
    const std::int64_t above = std::int64_t{kRowsPerBlock} * b;
    // Bit r holds the difference between rows above + r + 1 and above + r.
    const int rows = rows_of_block(pattern_length, b);
    const int from = static_cast<int>(std::max<std::int64_t>(row - above, 0));
    if (from >= rows) break;
    const std::uint64_t below_row =
        (~std::uint64_t{0} >> (64 - rows)) & (~std::uint64_t{0} << from);
    value -=
        count_difference(column.plus & below_row, column.minus & below_row);
    if (from > 0) break;
  }
  return value + (row > diagonal ? row - diagonal : diagonal - row);
}

// Whether column `column` lies in the second half of a text of
// `text_length` elements. There a pass that finds its limit passed runs on
// to its end instead of stopping: at most half a pass more, for the upper
// bound its end gives, with which the next pass is exact. A pair whose
// edits are bunched there would otherwise pay for a whole pass at every
// try, each failing only at them. A try made while the search holds such
// a bound already stops (PassMode::kNarrowingTry).
inline bool runs_to_the_end_from(std::int64_t column, int text_length) {
  return 2 * column >= std::int64_t{text_length};
}

// Columns between two cut-off tests.
inline constexpr int kCutOffInterval = 64;

// The column of the one test of a pass run to its end (PassMode::kToTheEnd)
// over a text of `text_length` elements: after an eighth of the text, at
// most kCutOffInterval columns in, so that an unrelated pair pays little
// for the try.
inline int to_the_end_test_column(int text_length) {
  return std::clamp(text_length / 8, 8, kCutOffInterval);
}

}  // namespace blocks_detail

// How a pass over a band goes on once it knows the distance exceeds its
// limit, or guesses it.
enum class PassMode {
  // Every kCutOffInterval columns the blocks whose every cell lies on no
  // alignment within the limit leave the band (Ukkonen's cut-off, block by
  // block), and rows enter below only while some alignment within the
  // limit may reach them; the pass stops once no block is left. After a
  // run of bunched edits the band so keeps only the rows that the limit
  // left over can still pay for.
  kNarrowing,
  // As kNarrowing, but stops wherever it finds its limit passed, in the
  // second half of the text too: for a try made only for what its failure
  // proves, when the search already holds the upper bound at which its
  // next pass is exact.
  kNarrowingTry,
  // Runs to the last column, so that a distance above the limit is an
  // upper bound, which makes the next pass exact; but gives up at its one
  // test, after an eighth of the text or 64 columns, whichever comes
  // first, as if cut off, when the cost through the row on the last
  // column's diagonal has gained beyond the length difference twice as
  // fast as the slack allows, as between unrelated texts: for short
  // patterns, whose whole matrix costs little more than the band.
  kToTheEnd,
};

// One pass over the matrix of a pattern of `pattern_length` (at least 1)
// elements and a text of `text_length` elements, text_length >=
// pattern_length, by 64-row blocks of the pattern; `words(j, first, last)`
// gives the pattern-match words of text element j, indexed by block, for
// blocks first to last (see BlockWords), after
// `words.rewind()`; the words of the last two requests stay valid. Its
// memory comes from `memory`; its block steps are counted in `work`.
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
// is at most `limit`.
//
// With a `route` (finishing_route.h), a narrowing pass's limit falls at
// each cut-off test to the least bound the route gives through the bottom
// rows of the band's blocks, once that is below it: the distance is at
// most that bound, so the cells of its alignments all stay, and the pass
// costs about what one at the distance would, however loose its limit.
template <typename Words, typename Work = Uncounted>
BandOutcome banded_block_distance(int pattern_length, int text_length,
                                  int limit, PassMode mode, Words& words,
                                  std::pmr::memory_resource& memory,
                                  Work work = {},
                                  const FinishingRoute* route = nullptr) {
  using blocks_detail::kBottomRow;
  using blocks_detail::rows_of_block;
  const int blocks = blocks_of(pattern_length);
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
  bool narrows = mode != PassMode::kToTheEnd && limit < text_length;
  const bool runs_on_past_its_limit = mode == PassMode::kNarrowing;
  const bool may_give_up = mode == PassMode::kToTheEnd && limit < text_length;
  // Whether rows below the last active block, whose last row has value
  // `last_value` in column `column`, may enter the band in the next column
  // (or `columns_ahead` columns later): only when an alignment within the
  // limit may reach them, through the bottom row in that column or the one
  // before. Each column moves the bottom row's value and its finishing cost
  // by at most one.
  const auto may_enter = [excess, &limit](std::int64_t column,
                                         std::int64_t last_value, int last,
                                         int columns_ahead) {
    const std::int64_t left =
        std::int64_t{kRowsPerBlock} * (last + 1) - column + excess;
    return last_value + (left < 0 ? -left : left) <= limit + 2 * columns_ahead;
  };

  // Every block starts as in the first column, where row i holds i; the
  // active blocks run from `first` to `last`.
  std::pmr::vector<ColumnDeltas> columns(static_cast<std::size_t>(blocks),
                                         &memory);
  int first = 0;
  int last = 0;
  // The value of the last active block's last row. Counted in 64 bits:
  // upper bounds of cells far off the band may exceed the largest int,
  // although no distance does.
  std::int64_t last_value = rows_of_block(pattern_length, 0);
  // Block steps, counted only for a Work that counts them.
  std::int64_t steps = 0;
  const auto count = [&steps](int blocks_stepped) {
    if constexpr (Work::kCounts) steps += blocks_stepped;
  };
  HalfwaySamples samples;
  const auto outcome = [&work, &steps, &samples](std::int64_t distance,
                                                 int cut_at) {
    work.add(steps);
    return BandOutcome{
        static_cast<int>(std::min<std::int64_t>(distance, INT_MAX)), cut_at,
        cut_at == 0 ? BoundSample{} : samples.at_half_of(cut_at)};
  };
  words.rewind();
  // Text element `element` advances the matrix to column element + 1; no
  // index or bound below passes text_length, so an int holds them all up
  // to the largest text. Columns go in runs of kCutOffInterval, with the
  // cut-off test between runs.
  const int first_test = may_give_up
                             ? blocks_detail::to_the_end_test_column(text_length)
                             : blocks_detail::kCutOffInterval;
  for (int element = 0; element < text_length;) {
    const int run_end =
        element +
        std::min(text_length - element,
                 element == 0 ? first_test : blocks_detail::kCutOffInterval);
    // Columns up to run_end; false when a gated band has lost every
    // block. Compiled apart for a band whose entering rows are gated, so
    // that a pass that does not narrow pays nothing for it.
    const auto advance_run = [&](auto gated) __attribute__((always_inline)) {
      constexpr bool kGated = decltype(gated)::value;
      while (element < run_end) {
        const std::int64_t column = std::int64_t{element} + 1;
        while (last + 1 < blocks && column + reach_down > last_row_of(last) &&
               (!kGated || may_enter(element, last_value, last, 1))) {
          // Entering the band: each row one more than the row above it.
          ++last;
          columns[static_cast<std::size_t>(last)] = ColumnDeltas{};
          last_value += rows_of_block(pattern_length, last);
        }
        while ((!kGated || first <= last) &&
               column - reach_up > last_row_of(first)) {
          ++first;
        }
        if (kGated && first > last) return false;
        const std::uint64_t last_bottom =
            last + 1 < blocks ? kBottomRow : final_bottom;
        const auto match = words(element, first, last);
        // Two columns with the same blocks go together, the second one block
        // behind the first: each block's step waits for the block above it,
        // and the two chains of steps run side by side.
        const bool next_has_same_blocks =
            element + 1 < run_end &&
            !(last + 1 < blocks &&
              column + 1 + reach_down > last_row_of(last) &&
              (!kGated || may_enter(element, last_value, last, 2))) &&
            !(column + 1 - reach_up > last_row_of(first));
        if (!next_has_same_blocks) {
          int delta = 1;
          for (int b = first; b < last; ++b) {
            delta = advance(columns[static_cast<std::size_t>(b)], match[b],
                            delta, kBottomRow);
          }
          last_value += advance(columns[static_cast<std::size_t>(last)],
                                match[last], delta, last_bottom);
          count(last - first + 1);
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
        count(2 * (last - first + 1));
        element += 2;
      }
      return true;
    };
    const bool band_left = narrows ? advance_run(std::true_type{})
                                   : advance_run(std::false_type{});
    if (!band_left) return outcome(limit + 1, element);
    if (element >= text_length) break;
    // run_end is also the number of the last column advanced.
    const std::int64_t diagonal = run_end - excess;
    if (narrows) {
      // Blocks whose bound exceeds the limit leave at both ends.
      std::int64_t score = last_value;
      int kept_last = -1;
      int kept_first = -1;
      std::int64_t kept_last_value = 0;
      std::int64_t least_bound = INT64_MAX;
      FinishingRoute::Point points[2];
      const int route_points = route != nullptr ? route->points_near(run_end, points) : 0;
      std::int64_t route_bound = INT64_MAX;
      for (int b = last; b >= first; --b) {
        const std::int64_t bound = blocks_detail::block_lower_bound(
            b, score, pattern_length, diagonal);
        if (route_points > 0) {
          const std::int64_t bottom =
              std::int64_t{kRowsPerBlock} * b + rows_of_block(pattern_length, b);
          route_bound = std::min(route_bound, FinishingRoute::bound_through(
                                                  bottom, run_end, score, points, route_points));
        }
        least_bound = std::min(least_bound, bound);
        if (bound <= limit) {
          if (kept_last < 0) {
            kept_last = b;
            kept_last_value = score;
          }
          kept_first = b;
        }
        score -= blocks_detail::block_growth(
            columns[static_cast<std::size_t>(b)], pattern_length, b);
      }
      if (HalfwaySamples::wants(run_end)) samples.add(run_end, least_bound);
      if (route_bound < limit) limit = static_cast<int>(route_bound);
      if (kept_last < 0) {
        if (!runs_on_past_its_limit ||
            !blocks_detail::runs_to_the_end_from(run_end, text_length)) {
          return outcome(limit + 1, run_end);
        }
        // The rows that come closest to the limit stay, and the band
        // grows back to its full width below them.
        narrows = false;
        continue;
      }
      first = kept_first;
      last = kept_last;
      last_value = kept_last_value;
    } else if (may_give_up && run_end == first_test) {
      const std::int64_t bound = blocks_detail::diagonal_row_cost(
          columns, first, last, last_value, pattern_length, diagonal);
      // The length difference is in the bound from the first column on;
      // what it has gained beyond that is weighed against the slack.
      const std::int64_t slack = limit - excess;
      if ((bound - excess) * text_length > 2 * slack * run_end) {
        return outcome(limit + 1, run_end);
      }
    }
  }
  // A narrowed band may have left the last row behind: then no alignment
  // within the limit reaches it.
  if (last + 1 < blocks) return outcome(limit + 1, text_length);
  return outcome(last_value, 0);
}

}  // namespace qorv::functor::kernel
