#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "custom_ops/edit_distance/kernel/bit_parallel_blocks.h"
#include "custom_ops/edit_distance/kernel/bit_parallel_column.h"
#include "custom_ops/edit_distance/kernel/wide_unit_compare.h"
#include "custom_ops/edit_distance/kernel/window_match.h"

// A band of 64 rows that follows the diagonal of the matrix, one word per
// column: the whole band of any alignment of cost up to 63, whatever the
// texts' lengths. The word slides down one row per column, and its match
// vector comes from comparing the text element with the 64 pattern
// elements the band holds in that column (window_match.h). So a pair of
// near-equal long texts costs one word step per text element and touches
// no memory but the texts: no table of the pattern, whose size would grow
// with the pattern's length times its alphabet.
namespace qorv::functor::bit_parallel {

// The largest limit that one word holds: in column j the band must hold
// rows j - reach_up to j + reach_down, with reach_up + reach_down <= the
// limit, as banded_block_distance derives.
inline constexpr int kDiagonalBandLimit = 63;

// Patterns longer than this try the diagonal band before any table is
// built: for shorter ones, whose tables are small, a failed try costs
// more than it could save.
inline constexpr int kDiagonalBandFrom = kTriesFrom;

// The pass stops once no alignment within its limit is left, tested every
// kCutOffInterval columns over the first kDiagonalCutOffSpacingFrom, where
// pairs that are not near-equal leave it, and every kDiagonalCutOffSpacing
// columns after them: a test reads every row of the band, which costs as
// much as some columns do.
inline constexpr int kDiagonalCutOffSpacingFrom = 1024;
inline constexpr int kDiagonalCutOffSpacing = 1024;

namespace diagonal_detail {

// Bits 0 to `bit` - 1 (`bit` at most 63).
inline std::uint64_t bits_below(int bit) {
  return (std::uint64_t{1} << bit) - 1;
}

// Column j of the band: its top row t = j - reach_up, and below it the
// vertical differences of rows t + 1 to t + 64, already moved for the
// next column (row r is the row of pattern element r - 1). Bit b holds the
// difference between rows t + b + 1 and t + b; the last bit that of a row
// new to the band, which starts from an upper bound, one more than the row
// above it. Rows above the first (r < 0) are virtual: they hold -r + j in
// column j, which the recurrence keeps with the horizontal difference of
// +1 that the step takes for the row above the word. Rows below the last
// follow the recurrence with no match: no row sees the rows below it, so
// they change nothing above them.
struct DiagonalColumn {
  std::uint64_t plus;
  std::uint64_t minus;
  // The number of columns whose top row equals the one before it, on
  // their diagonal; every other column's top row exceeds it by one.
  std::int64_t top_matches = 0;
};

// Moves `column` one text element to the right: Myers' step, with the
// word one row further down, so that the horizontal differences it takes
// and the diagonal ones it makes are read one row down.
[[gnu::always_inline]] inline void advance_diagonal(DiagonalColumn& column,
                                                    std::uint64_t match) {
  const std::uint64_t plus = column.plus;
  const std::uint64_t minus = column.minus;
  const std::uint64_t diagonal_zero =
      (((match & plus) + plus) ^ plus) | match | minus;
  column.top_matches += static_cast<std::int64_t>(diagonal_zero & 1);
  // In Myers' terms: horizontal plus = minus | ~(diagonal_zero | plus),
  // horizontal minus = plus & diagonal_zero. The new vertical minus is the
  // horizontal plus where the diagonal one row down is zero; the new
  // vertical plus is the horizontal minus, and every row where neither the
  // horizontal plus nor the diagonal zero one row down is set. plus and
  // minus are disjoint, and diagonal_zero holds minus; plus keeps its last
  // row, which the shift leaves set.
  const std::uint64_t not_zero_below = ~(diagonal_zero >> 1);
  column.minus = (minus | ~(diagonal_zero | plus)) & ~not_zero_below;
  column.plus = (plus & diagonal_zero) |
                (((diagonal_zero & ~minus) | plus) & not_zero_below);
}

// A lower bound, in column `column` with top row value `top`, of the cost
// of every alignment through the band, as band_lower_bound: each real
// row's value plus what finishing from it costs at least.
inline std::int64_t diagonal_lower_bound(const DiagonalColumn& state,
                                         std::int64_t top, int reach_up,
                                         int pattern_length, int text_length,
                                         int column) {
  std::int64_t best = INT64_MAX;
  std::int64_t value = top;
  const std::int64_t columns_left = std::int64_t{text_length} - column;
  for (int b = -1; b < 64; ++b) {
    if (b >= 0) {
      value += static_cast<std::int64_t>((state.plus >> b) & 1) -
               static_cast<std::int64_t>((state.minus >> b) & 1);
    }
    const std::int64_t row = std::int64_t{column} - reach_up + 1 + b;
    if (row < 0) continue;
    if (row > pattern_length) break;
    const std::int64_t finish = columns_left - (pattern_length - row);
    best = std::min(best, value + (finish < 0 ? -finish : finish));
  }
  return best;
}

// Pattern elements start to start + 63 that equal `element`, for a window
// that reaches past either end of the pattern.
template <typename Unit>
std::uint64_t edge_window(const Unit* pattern, int pattern_length, int start,
                          Unit element) {
  std::uint64_t vector = 0;
  for (int b = 0; b < 64; ++b) {
    const std::int64_t i = std::int64_t{start} + b;
    if (i >= 0 && i < pattern_length && pattern[i] == element) {
      vector |= std::uint64_t{1} << b;
    }
  }
  return vector;
}

}  // namespace diagonal_detail

// One pass of the diagonal band over a pattern of `pattern_length` and a
// text of `text_length` elements, 1 <= pattern_length <= text_length,
// text_length - pattern_length <= limit <= kDiagonalBandLimit;
// the outcome as banded_block_distance's: exact when the distance is at
// most `limit`. Cut off, its distance is the cut-off bound that passed the
// limit: how fast that grew tells how far beyond the limit the distance
// may lie. `window(at, element)` gives the match vector of the 64 pattern
// elements from `at` (window_match.h).
template <typename Unit, typename Window>
[[gnu::always_inline]] inline BandOutcome diagonal_band_pass(
    const Unit* pattern, int pattern_length, const Unit* text, int text_length,
    int limit, Window window) {
  using diagonal_detail::DiagonalColumn;
  const int excess = text_length - pattern_length;
  const int reach_up = (limit + excess) / 2;
  // The first column, moved down for the second: its top row is row
  // -reach_up, which holds reach_up; rows up to 0 fall by one each, rows
  // below rise by one.
  DiagonalColumn state;
  state.minus = diagonal_detail::bits_below(reach_up);
  state.plus = ~state.minus;
  const auto top_value = [&state, reach_up](int column) {
    return std::int64_t{reach_up} + column - state.top_matches;
  };
  // Text element t meets the window from pattern element t - reach_up; the
  // windows of elements fast_begin to fast_end - 1 lie inside the pattern.
  const int fast_begin = std::min(reach_up, text_length);
  const int fast_end =
      std::clamp(pattern_length - 64 + reach_up + 1, fast_begin, text_length);
  const bool may_cut = limit < text_length;
  for (int element = 0; element < text_length;) {
    const int run_end = element + std::min(text_length - element,
                                           element < kDiagonalCutOffSpacingFrom
                                               ? blocks_detail::kCutOffInterval
                                               : kDiagonalCutOffSpacing);
    if (element >= fast_begin && run_end <= fast_end) {
      for (; element < run_end; ++element) {
        diagonal_detail::advance_diagonal(
            state, window(pattern + (element - reach_up), text[element]));
      }
    }
    for (; element < run_end; ++element) {
      const int start = element - reach_up;
      const Unit unit = text[element];
      diagonal_detail::advance_diagonal(
          state, element >= fast_begin && element < fast_end
                     ? window(pattern + start, unit)
                     : diagonal_detail::edge_window(pattern, pattern_length,
                                                    start, unit));
    }
    if (may_cut && element < text_length) {
      const std::int64_t bound = diagonal_detail::diagonal_lower_bound(
          state, top_value(element), reach_up, pattern_length, text_length,
          element);
      if (bound > limit) {
        return {static_cast<int>(std::min<std::int64_t>(bound, INT_MAX)),
                element};
      }
    }
  }
  // Row pattern_length lies reach_up - excess rows below the last column's
  // top row.
  const std::uint64_t above_last =
      diagonal_detail::bits_below(reach_up - excess);
  const std::int64_t distance =
      top_value(text_length) +
      count_difference(state.plus & above_last, state.minus & above_last);
  return {static_cast<int>(std::min<std::int64_t>(distance, INT_MAX)), 0};
}

#if defined(__x86_64__)
template <typename Unit>
__attribute__((target("avx2"))) BandOutcome avx2_diagonal_band(
    const Unit* pattern, int pattern_length, const Unit* text, int text_length,
    int limit) {
  return diagonal_band_pass(
      pattern, pattern_length, text, text_length, limit,
      [](const Unit* at, Unit unit) __attribute__((target("avx2"))) {
        return window_match::avx2_window(at, unit);
      });
}

template <typename Unit>
__attribute__((target("avx512bw,bmi"))) BandOutcome avx512_diagonal_band(
    const Unit* pattern, int pattern_length, const Unit* text, int text_length,
    int limit) {
  return diagonal_band_pass(
      pattern, pattern_length, text, text_length, limit,
      [](const Unit* at, Unit unit) __attribute__((target("avx512bw,bmi"))) {
        return window_match::avx512_window(at, unit);
      });
}
#endif

// diagonal_band_pass by the widest compares the processor has.
template <typename Unit>
BandOutcome diagonal_band(const Unit* pattern, int pattern_length,
                          const Unit* text, int text_length, int limit) {
#if defined(__x86_64__)
  if (window_match::has_avx512_windows()) {
    return avx512_diagonal_band(pattern, pattern_length, text, text_length,
                                limit);
  }
  if (unit_compare::has_wide_compares()) {
    return avx2_diagonal_band(pattern, pattern_length, text, text_length,
                              limit);
  }
  return diagonal_band_pass(pattern, pattern_length, text, text_length, limit,
                            [](const Unit* at, Unit unit) {
                              return window_match::sse2_window(at, unit);
                            });
#else
  return diagonal_band_pass(pattern, pattern_length, text, text_length, limit,
                            [](const Unit* at, Unit unit) {
                              return window_match::scalar_window(at, unit);
                            });
#endif
}

}  // namespace qorv::functor::bit_parallel
