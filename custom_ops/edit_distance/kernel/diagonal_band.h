#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <iterator>

#include "custom_ops/edit_distance/kernel/bit_parallel_blocks.h"
#include "custom_ops/edit_distance/kernel/bit_parallel_column.h"
#include "custom_ops/edit_distance/kernel/finishing_route.h"
#include "custom_ops/edit_distance/kernel/search_thresholds.h"
#include "custom_ops/edit_distance/kernel/step_count.h"
#include "custom_ops/edit_distance/kernel/window_match.h"
#include "custom_ops/edit_distance/processor/processor_builds.h"
#include "custom_ops/edit_distance/processor/processor_features.h"

// A band of 64 x kWords rows that follows the diagonal of the matrix,
// kWords words per column: the whole band of any alignment of cost up to
// 64 x kWords - 1, whatever the texts' lengths. The band slides down one
// row per column, and each word's match vector comes from comparing the
// text element with the 64 pattern elements it holds in that column
// (window_match.h). So a pair of near-equal long texts costs kWords word
// steps per text element and touches no memory but the texts: no table of
// the pattern, whose size would grow with the pattern's length times its
// alphabet.
namespace qorv::functor::kernel {

// The largest limit that a band of `words` words holds: in column j the
// band must hold rows j - reach_up to j + reach_down exactly, reach_up +
// reach_down + 1 rows with reach_up + reach_down <= the limit, as
// banded_block_distance derives. The band holds its top row and the 64 x
// `words` rows below it, the last of which has just entered and holds only
// an upper bound (DiagonalColumn): 64 x `words` exact rows, so the limit is
// 64 x `words` - 1.
constexpr int diagonal_band_limit(int words) { return 64 * words - 1; }
// The widest band, in words.
inline constexpr int kWidestDiagonalBand = 16;

// Patterns longer than this try the diagonal band before any table is
// built: for shorter ones, whose tables are small, a failed try costs
// more than it could save.
inline constexpr int kDiagonalBandFrom = kTriesFrom;

// The pass stops once no alignment within its limit is left, tested every
// kCutOffInterval columns over the first kDiagonalCutOffSpacingFrom (or
// twice the limit, when that is more), where pairs that are not near-equal
// leave it, and every kDiagonalCutOffSpacing columns after them: a test
// reads every row of the band, which costs as much as some columns do.
inline constexpr int kDiagonalCutOffSpacingFrom = 1024;
inline constexpr int kDiagonalCutOffSpacing = 1024;

namespace diagonal_detail {

// Bits 0 to `bit` - 1 of a band of kWords words (`bit` below 64 x kWords).
template <int kWords>
std::array<std::uint64_t, kWords> bits_below(int bit) {
  std::array<std::uint64_t, kWords> bits{};
  for (int w = 0; w < kWords; ++w) {
    const int in_word = std::clamp(bit - 64 * w, 0, 64);
    bits[w] =
        in_word == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << in_word) - 1;
  }
  return bits;
}

// a + b + carry, and the carry out of the word. (The intrinsic for it
// takes the sum's address, which keeps the sum in memory.)
[[gnu::always_inline]] inline std::uint64_t add_with_carry(std::uint64_t a,
                                                           std::uint64_t b,
                                                           bool& carry) {
  std::uint64_t partial;
  std::uint64_t sum;
  const bool first = __builtin_add_overflow(a, b, &partial);
  const bool second =
      __builtin_add_overflow(partial, std::uint64_t{carry}, &sum);
  carry = first || second;
  return sum;
}

// Column j of the band: its top row t = j - reach_up, and below it the
// vertical differences of rows t + 1 to t + 64 x kWords, already moved for
// the next column (row r is the row of pattern element r - 1). Bit b of
// the band (bit b % 64 of word b / 64) holds the difference between rows
// t + b + 1 and t + b; the last bit that of a row new to the band, which
// starts from an upper bound, one more than the row above it. Rows above
// the first (r < 0) are virtual: they hold -r + j in column j, which the
// recurrence keeps with the horizontal difference of +1 that the step
// takes for the row above the band. Rows below the last follow the
// recurrence with no match: no row sees the rows below it, so they change
// nothing above them.
template <int kWords>
struct DiagonalColumn {
  std::array<std::uint64_t, kWords> plus;
  std::array<std::uint64_t, kWords> minus;
  // The number of columns whose top row equals the one before it, on
  // their diagonal; every other column's top row exceeds it by one.
  std::int64_t top_matches = 0;
};

// Moves `column` one text element to the right: Myers' step over the
// band's rows as one long bit vector, with the band one row further down,
// so that the horizontal differences it takes and the diagonal ones it
// makes are read one row down. The sum carries from each word into the
// next; the diagonal zeros, read one row down, from each word into the one
// before.
template <int kWords>
[[gnu::always_inline]] inline void advance_diagonal(
    DiagonalColumn<kWords>& column,
    const std::array<std::uint64_t, kWords>& match) {
  std::array<std::uint64_t, kWords> diagonal_zero;
  bool carry = false;
#pragma GCC unroll 16
  for (int w = 0; w < kWords; ++w) {
    const std::uint64_t plus = column.plus[w];
    const std::uint64_t sum = add_with_carry(match[w] & plus, plus, carry);
    diagonal_zero[w] = (sum ^ plus) | match[w] | column.minus[w];
  }
  column.top_matches += static_cast<std::int64_t>(diagonal_zero[0] & 1);
#pragma GCC unroll 16
  for (int w = 0; w < kWords; ++w) {
    const std::uint64_t plus = column.plus[w];
    const std::uint64_t minus = column.minus[w];
    const std::uint64_t zero = diagonal_zero[w];
    // In Myers' terms: horizontal plus = minus | ~(zero | plus),
    // horizontal minus = plus & zero. The new vertical minus is the
    // horizontal plus where the diagonal one row down is zero; the new
    // vertical plus is the horizontal minus, and every row where neither
    // the horizontal plus nor the diagonal zero one row down is set. plus
    // and minus are disjoint, and zero holds minus; plus keeps the band's
    // last row, where no zero comes from below.
    std::uint64_t zero_below = zero >> 1;
    if (w + 1 < kWords) zero_below |= diagonal_zero[w + 1] << 63;
    column.minus[w] = (minus | ~(zero | plus)) & zero_below;
    column.plus[w] = (plus & zero) | (((zero & ~minus) | plus) & ~zero_below);
  }
}

// `state` moved over text elements `begin` to `end` - 1, whose windows lie
// inside the pattern: text element t meets the windows from
// `windows[t]` on. The state is a copy, so that its words stay in
// registers.
template <int kWords, typename Unit, typename Window>
[[gnu::always_inline]] inline DiagonalColumn<kWords> advance_inside(
    DiagonalColumn<kWords> state, const Unit* windows, const Unit* text,
    int begin, int end, Window window) {
  for (int element = begin; element < end; ++element) {
    std::array<std::uint64_t, kWords> match;
#pragma GCC unroll 16
    for (int w = 0; w < kWords; ++w) {
      match[w] = window(windows + element + 64 * w, text[element]);
    }
    advance_diagonal<kWords>(state, match);
  }
  return state;
}

// What the band knows in column `column`, with top row value `top`, of an
// alignment within `limit`: a lower bound of the cost of every alignment
// through the band, as block_lower_bound: each real row's value plus what
// finishing from it costs at least; and the bits of the band, bit b being
// the row b + 1 below the top row and bit -1 the top row itself, that an
// alignment within the limit may still reach. A cell of cost
// c <= limit, with what finishing from it costs at least, on the diagonal
// of bit b, lets an alignment move to any bit between b and the bit of the
// last column's diagonal at no cost beyond c, since each step off a
// diagonal costs one and brings it one nearer to that diagonal or one
// farther, and to (limit - c) / 2 bits beyond them, out and back.
// With a route's points near the column (finishing_route.h), also the least
// upper bound of the distance that the band's rows give through them. Rows
// next to each other differ by one at most, so of the band's rows the one
// nearest a point's row gives the least bound through that point: only
// that row's value is read.
struct Reach {
  std::int64_t bound = INT64_MAX;
  int lowest_bit = 0;
  int highest_bit = -2;
  std::int64_t route_bound = INT64_MAX;
};

template <int kWords>
Reach reach_within(const DiagonalColumn<kWords>& state, std::int64_t top,
                   int reach_up, int pattern_length, int text_length,
                   int column, int limit,
                   const FinishingRoute::Point* route_points = nullptr,
                   int route_point_count = 0) {
  Reach reach;
  reach.lowest_bit = 64 * kWords;
  std::int64_t value = top;
  const std::int64_t columns_left = std::int64_t{text_length} - column;
  // The bit of the row on the last column's diagonal.
  const int last_diagonal_bit = reach_up - (text_length - pattern_length) - 1;
  for (int b = -1; b < 64 * kWords; ++b) {
    if (b >= 0) {
      const int w = b / 64;
      value += static_cast<std::int64_t>((state.plus[w] >> (b % 64)) & 1) -
               static_cast<std::int64_t>((state.minus[w] >> (b % 64)) & 1);
    }
    const std::int64_t row = std::int64_t{column} - reach_up + 1 + b;
    if (row < 0) continue;
    if (row > pattern_length) break;
    const std::int64_t finish = columns_left - (pattern_length - row);
    const std::int64_t cost = value + (finish < 0 ? -finish : finish);
    reach.bound = std::min(reach.bound, cost);
    if (cost > limit) continue;
    const int out = static_cast<int>((limit - cost) / 2);
    reach.lowest_bit = std::min(reach.lowest_bit, std::min(b, last_diagonal_bit) - out);
    reach.highest_bit = std::max(reach.highest_bit, std::max(b, last_diagonal_bit) + out);
  }
  reach.lowest_bit = std::max(reach.lowest_bit, -1);
  reach.highest_bit = std::min(reach.highest_bit, 64 * kWords - 1);
  // The band's real rows, bits -1 to 64 x kWords - 1 within rows 0 to
  // pattern_length.
  const std::int64_t top_row = std::int64_t{column} - reach_up;
  const std::int64_t first_row = std::max<std::int64_t>(top_row, 0);
  const std::int64_t last_row =
      std::min<std::int64_t>(top_row + 64 * kWords, pattern_length);
  for (int p = 0; p < route_point_count && first_row <= last_row; ++p) {
    const std::int64_t row = std::clamp<std::int64_t>(route_points[p].row, first_row, last_row);
    // The value of bit b = row - top_row - 1: the top row's, plus the
    // vertical differences of bits 0 to b.
    const int bit = static_cast<int>(row - top_row - 1);
    std::int64_t value = top;
    for (int w = 0; 64 * w <= bit; ++w) {
      const int in_word = bit - 64 * w;
      const std::uint64_t mask =
          in_word >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (in_word + 1)) - 1;
      value += __builtin_popcountll(state.plus[w] & mask) -
               __builtin_popcountll(state.minus[w] & mask);
    }
    reach.route_bound = std::min(
        reach.route_bound, FinishingRoute::bound_through(row, column, value, &route_points[p], 1));
  }
  return reach;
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

// Where a pass of a band narrowed to fewer words, so that the pass of
// that width goes on from there: the text elements done, the band's top
// row (reach_up rows above the diagonal of column `column`) and its value,
// and the vertical differences of the rows below it.
struct DiagonalResume {
  // In: whether the pass may narrow (diagonal_band_of's passes do; a pass
  // called alone runs at its width to the end).
  bool may_narrow = false;
  // In: whether a pass that finds its limit passed in the second half of
  // the text runs on to its end, for the upper bound it gives; a try made
  // only for what its failure proves stops there.
  bool runs_on_past_its_limit = true;
  // In: a pass of this many words starts from the state below. Out: the
  // narrower band's words, or 0 when the pass ended.
  int words = 0;
  int column = 0;
  int reach_up = 0;
  std::int64_t top_value = 0;
  std::array<std::uint64_t, kWidestDiagonalBand> plus{};
  std::array<std::uint64_t, kWidestDiagonalBand> minus{};
  HalfwaySamples samples;
  bool may_cut = true;
  // In: an alignment whose route tightens the pass's limit, or none. Out,
  // and in for a pass that resumes: the limit so tightened.
  const FinishingRoute* route = nullptr;
  int limit = INT_MAX;
};

// The widths of band that diagonal_band_of runs, in words: every one up to
// eight, where the narrowest that holds a distance is the band it needs,
// then double that, which the tries reach from eight words on anyway.
inline constexpr int kDiagonalBandWidths[] = {
    1, 2, 3, 4, 5, 6, 7, 8, kWidestDiagonalBand};

// The narrowest width of kDiagonalBandWidths of at least `words`.
inline int diagonal_width_of_at_least(int words) {
  for (const int width : kDiagonalBandWidths) {
    if (width >= words) return width;
  }
  return kWidestDiagonalBand;
}

// One pass of the diagonal band of kWords words over a pattern of
// `pattern_length` and a text of `text_length` elements, 1 <=
// pattern_length <= text_length, text_length - pattern_length <= limit <=
// diagonal_band_limit(kWords); the outcome as banded_block_distance's:
// exact when the distance is at most `limit`. Cut off, its distance is the
// cut-off bound that passed the limit, at most twice the limit plus one
// once the pass has narrowed. `window(at, element)` gives the match vector
// of the 64 pattern elements from `at` (window_match.h).
//
// With `resume.route`, at each cut-off test the limit falls to the least
// bound the route gives through the band's rows, once that is below it,
// as in banded_block_distance.
//
// With `resume.may_narrow`, at each cut-off test the pass keeps only the
// words that an alignment within the limit may still reach
// (reach_within): when a narrower width holds them, it stops and leaves in
// `resume` where the pass of that width goes on, and its outcome means
// nothing. The dropped rows above count as growing by one a column and
// those entering below as one more than the row above them, upper bounds
// as everywhere in the band, so every cell of such an alignment stays
// exact. After a bunch of edits, the band so comes down to the width the
// rest of the text needs.
template <int kWords, typename Unit, typename Window>
[[gnu::always_inline]] inline BandOutcome diagonal_band_pass(
    const Unit* pattern, int pattern_length, const Unit* text, int text_length,
    int limit, DiagonalResume& resume, Window window) {
  using Column = diagonal_detail::DiagonalColumn<kWords>;
  using Words = std::array<std::uint64_t, kWords>;
  const int excess = text_length - pattern_length;
  const bool resumed = resume.words == kWords;
  if (resumed) limit = std::min(limit, resume.limit);
  // In column j the band's top row is row j - reach_up, which holds
  // top_base + j - state.top_matches.
  const int reach_up = resumed ? resume.reach_up : (limit + excess) / 2;
  Column state;
  std::int64_t top_base = reach_up;
  if (resumed) {
    for (int w = 0; w < kWords; ++w) {
      state.plus[w] = resume.plus[static_cast<std::size_t>(w)];
      state.minus[w] = resume.minus[static_cast<std::size_t>(w)];
    }
    top_base = resume.top_value - resume.column;
  } else {
    // The first column, moved down for the second: its top row is row
    // -reach_up, which holds reach_up; rows up to 0 fall by one each, rows
    // below rise by one.
    state.minus = diagonal_detail::bits_below<kWords>(reach_up);
    for (int w = 0; w < kWords; ++w) state.plus[w] = ~state.minus[w];
  }
  const auto top_value = [&state, &top_base](int column) {
    return top_base + column - state.top_matches;
  };
  // Text element t meets the windows from pattern element t - reach_up on;
  // the windows of elements fast_begin to fast_end - 1 lie inside the
  // pattern.
  constexpr int kRows = 64 * kWords;
  const int fast_begin = std::clamp(reach_up, 0, text_length);
  const int fast_end = std::clamp(pattern_length - kRows + reach_up + 1,
                                  fast_begin, text_length);
  // A window that reaches past an end of a pattern of at least 64
  // elements is the window at that end, shifted: as fast as one inside.
  const auto edge_match = [&](int element) {
    const int start = element - reach_up;
    const Unit unit = text[element];
    Words match;
    for (int w = 0; w < kWords; ++w) {
      const int at = start + 64 * w;
      const int past_end = at + 64 - pattern_length;
      if (pattern_length < 64) {
        match[w] =
            diagonal_detail::edge_window(pattern, pattern_length, at, unit);
      } else if (at < 0) {
        match[w] = at > -64 ? window(pattern, unit) << -at : 0;
      } else if (past_end > 0) {
        match[w] =
            past_end < 64
                ? window(pattern + (pattern_length - 64), unit) >> past_end
                : 0;
      } else {
        match[w] = window(pattern + at, unit);
      }
    }
    return match;
  };
  bool may_cut = resumed ? resume.may_cut : limit < text_length;
  HalfwaySamples samples = resumed ? resume.samples : HalfwaySamples{};
  const bool may_narrow = resume.may_narrow && kWords > 1;
  resume.words = 0;
  // A wide band's limit passes later: its dense tests last until twice it.
  const int dense_tests_until = std::max(kDiagonalCutOffSpacingFrom, 2 * limit);
  for (int element = resumed ? resume.column : 0; element < text_length;) {
    const int run_end = element + std::min(text_length - element,
                                           element < dense_tests_until
                                               ? blocks_detail::kCutOffInterval
                                               : kDiagonalCutOffSpacing);
    if (element >= fast_begin && run_end <= fast_end) {
      state = diagonal_detail::advance_inside<kWords>(
          state, pattern - reach_up, text, element, run_end, window);
      element = run_end;
    }
    for (; element < run_end; ++element) {
      diagonal_detail::advance_diagonal<kWords>(state, edge_match(element));
    }
    if (!may_cut || element >= text_length) continue;
    // No test before column `limit` can pass the limit: the band's row on
    // the last column's diagonal holds at most the column's number and has
    // nothing left to pay. Samples for the search are taken before it too.
    const bool sampled = HalfwaySamples::wants(element);
    if (!sampled && element <= limit) continue;
    FinishingRoute::Point route_points[2];
    const int route_point_count =
        resume.route != nullptr ? resume.route->points_near(element, route_points) : 0;
    const diagonal_detail::Reach reach = diagonal_detail::reach_within<kWords>(
        state, top_value(element), reach_up, pattern_length, text_length,
        element, limit, route_points, route_point_count);
    if (sampled) samples.add(element, reach.bound);
    if (reach.route_bound < limit) limit = static_cast<int>(reach.route_bound);
    if (element <= limit) continue;
    if (reach.bound > limit) {
      // In the second half the pass runs to its end instead, for the
      // upper bound it gives (blocks_detail::runs_to_the_end_from).
      if (!resume.runs_on_past_its_limit ||
          !blocks_detail::runs_to_the_end_from(element, text_length)) {
        // Once narrowed, the band's rows beyond what an alignment within
        // the limit reaches are upper bounds that grow faster than the
        // distance: the least of them is taken at most as far as the
        // doubling of the limit reaches, which the next limit is anyway,
        // so that it cannot send the projection of the next limit past it
        // alone (a periodic text whose band narrowed to one word past the
        // diagonals that later cost less).
        const std::int64_t passed =
            resumed ? std::min<std::int64_t>(reach.bound, 2 * std::int64_t{limit} + 1)
                    : reach.bound;
        return {static_cast<int>(std::min<std::int64_t>(passed, INT_MAX)), element,
                samples.at_half_of(element)};
      }
      may_cut = false;
      continue;
    }
    if (!may_narrow) continue;
    // A band of `words` words whose top row is bit `from` - 1 holds bits
    // `from` - 1 to `from` + 64 x words - 1, the last of which is the row
    // entering it, whose value is only an upper bound: the bits within
    // reach must lie from its top row down to above that one. Its top row
    // may be any bit, so that the words an alignment needs do not hang on
    // where the word boundaries fall: an alignment 500 diagonals above or
    // below the last column's, at limit 1,000, narrows to 8 words either
    // way, where from a word boundary one of them needed 9, which only the
    // band of 16 has.
    if (reach.highest_bit + 1 >= kRows) continue;
    const int words = diagonal_width_of_at_least(
        std::max((reach.highest_bit - reach.lowest_bit + 64) / 64, 1));
    if (words >= kWords) continue;
    const int from = std::min(reach.lowest_bit + 1, 64 * (kWords - words));
    std::int64_t top = top_value(element);
    const int whole = from / 64;
    const int shift = from % 64;
    for (int w = 0; w < whole; ++w) {
      top += count_difference(state.plus[w], state.minus[w]);
    }
    if (shift > 0) {
      const std::uint64_t below = (std::uint64_t{1} << shift) - 1;
      top += count_difference(state.plus[whole] & below, state.minus[whole] & below);
    }
    // The words from bit `from` on; those of the last word to come from
    // beyond the band are never read, as `from` + 64 x words <= kRows.
    const auto shifted = [whole, shift](const Words& bits, int w) {
      const std::uint64_t low = bits[static_cast<std::size_t>(whole + w)];
      if (shift == 0) return low;
      const std::uint64_t high =
          whole + w + 1 < kWords ? bits[static_cast<std::size_t>(whole + w + 1)] : 0;
      return (low >> shift) | (high << (64 - shift));
    };
    for (int w = 0; w < words; ++w) {
      resume.plus[static_cast<std::size_t>(w)] = shifted(state.plus, w);
      resume.minus[static_cast<std::size_t>(w)] = shifted(state.minus, w);
    }
    resume.words = words;
    resume.column = element;
    resume.reach_up = reach_up - from;
    resume.top_value = top;
    resume.samples = samples;
    resume.may_cut = may_cut;
    resume.limit = limit;
    return {};
  }
  // Row pattern_length lies reach_up - excess rows below the last column's
  // top row.
  const Words above_last =
      diagonal_detail::bits_below<kWords>(reach_up - excess);
  std::int64_t distance = top_value(text_length);
  for (int w = 0; w < kWords; ++w) {
    distance += count_difference(state.plus[w] & above_last[w],
                                 state.minus[w] & above_last[w]);
  }
  return {static_cast<int>(std::min<std::int64_t>(distance, INT_MAX)), 0,
          samples.at_half_of(text_length)};
}

// The builds of the band for each processor, each a function of the same
// form as diagonal_band_pass without its window.
template <int kWords, typename Unit>
BandOutcome scalar_diagonal_band(const Unit* pattern, int pattern_length,
                                 const Unit* text, int text_length, int limit,
                                 DiagonalResume& resume) {
  return diagonal_band_pass<kWords>(pattern, pattern_length, text, text_length,
                                    limit, resume, [](const Unit* at, Unit unit) {
                                      return scalar_window(at, unit);
                                    });
}

#if defined(__x86_64__)
template <int kWords, typename Unit>
BandOutcome sse2_diagonal_band(const Unit* pattern, int pattern_length,
                               const Unit* text, int text_length, int limit,
                               DiagonalResume& resume) {
  return diagonal_band_pass<kWords>(pattern, pattern_length, text, text_length,
                                    limit, resume, [](const Unit* at, Unit unit) {
                                      return sse2_window(at, unit);
                                    });
}

template <int kWords, typename Unit>
__attribute__((target("avx2"))) BandOutcome avx2_diagonal_band(
    const Unit* pattern, int pattern_length, const Unit* text, int text_length,
    int limit, DiagonalResume& resume) {
  return diagonal_band_pass<kWords>(
      pattern, pattern_length, text, text_length, limit, resume,
      [](const Unit* at, Unit unit) __attribute__((target("avx2"))) {
        return avx2_window(at, unit);
      });
}

template <int kWords, typename Unit>
__attribute__((target("avx512bw,bmi"))) BandOutcome avx512_diagonal_band(
    const Unit* pattern, int pattern_length, const Unit* text, int text_length,
    int limit, DiagonalResume& resume) {
  return diagonal_band_pass<kWords>(
      pattern, pattern_length, text, text_length, limit, resume,
      [](const Unit* at, Unit unit) __attribute__((target("avx512bw,bmi"))) {
        return avx512_window(at, unit);
      });
}
#endif

// A build of the band for one instruction set, and whether this processor
// runs it.
template <typename Unit>
using DiagonalBandPass = BandOutcome (*)(const Unit*, int, const Unit*, int, int,
                                          DiagonalResume&);
template <typename Unit>
using DiagonalBandBuild = processor::Build<DiagonalBandPass<Unit>>;

// How many builds of the band there are for this target.
#if defined(__x86_64__)
inline constexpr int kDiagonalBandBuilds = 4;
#else
inline constexpr int kDiagonalBandBuilds = 1;
#endif

// The builds of the band of kWords words, widest compares first: the table
// that diagonal_band picks from and the tests run.
template <int kWords, typename Unit>
std::array<DiagonalBandBuild<Unit>, kDiagonalBandBuilds>
diagonal_band_builds() {
#if defined(__x86_64__)
  const processor::Features& features = processor::features();
  return {{
      {"avx512", features.avx512bw_and_bmi,
       &avx512_diagonal_band<kWords, Unit>},
      {"avx2", features.avx2, &avx2_diagonal_band<kWords, Unit>},
      {"sse2", true, &sse2_diagonal_band<kWords, Unit>},
      {"scalar", true, &scalar_diagonal_band<kWords, Unit>},
  }};
#else
  return {{{"scalar", true, &scalar_diagonal_band<kWords, Unit>}}};
#endif
}

// diagonal_band_pass by the widest compares the processor has.
template <int kWords, typename Unit>
BandOutcome diagonal_band(const Unit* pattern, int pattern_length,
                          const Unit* text, int text_length, int limit,
                          DiagonalResume& resume) {
  return processor::picked_build<&diagonal_band_builds<kWords, Unit>>()(
      pattern, pattern_length, text, text_length, limit, resume);
}

// The narrowest band, from `from` words on, that holds `limit`; more than
// kWidestDiagonalBand words when none does.
inline int diagonal_words_holding(std::int64_t limit, int from) {
  for (const int words : kDiagonalBandWidths) {
    if (words >= from && diagonal_band_limit(words) >= limit) return words;
  }
  return kWidestDiagonalBand + 1;
}

// diagonal_band for a band of `words` words, one of kDiagonalBandWidths,
// which may narrow as it goes (DiagonalResume), each width going on where
// the last stopped. Its word steps are counted where each width takes
// them, in `work` and in `steps`: the words the band has over the columns
// that width ran, so a band that narrows counts fewer than its first width
// times the columns.
template <typename Unit, typename Work>
BandOutcome diagonal_band_of(int words, const Unit* pattern, int pattern_length,
                             const Unit* text, int text_length, int limit,
                             Work work, std::int64_t& steps,
                             const FinishingRoute* route = nullptr,
                             bool runs_on_past_its_limit = true) {
  constexpr DiagonalBandPass<Unit> kPasses[] = {&diagonal_band<1, Unit>,
                              &diagonal_band<2, Unit>,
                              &diagonal_band<3, Unit>,
                              &diagonal_band<4, Unit>,
                              &diagonal_band<5, Unit>,
                              &diagonal_band<6, Unit>,
                              &diagonal_band<7, Unit>,
                              &diagonal_band<8, Unit>,
                              &diagonal_band<kWidestDiagonalBand, Unit>};
  static_assert(std::size(kPasses) == std::size(kDiagonalBandWidths));
  DiagonalResume resume;
  resume.may_narrow = true;
  resume.route = route;
  resume.runs_on_past_its_limit = runs_on_past_its_limit;
  int from = 0;
  for (;;) {
    const auto width = std::find(std::begin(kDiagonalBandWidths),
                                 std::end(kDiagonalBandWidths), words);
    const BandOutcome outcome = kPasses[width - std::begin(kDiagonalBandWidths)](
        pattern, pattern_length, text, text_length, limit, resume);
    const bool ended = resume.words == 0;
    // This width stepped its words over the columns from `from` to where
    // it narrowed, was cut off or reached the end.
    const int to = !ended ? resume.column
                   : outcome.cut_at_column == 0 ? text_length
                                                : outcome.cut_at_column;
    const std::int64_t taken = std::int64_t{words} * (to - from);
    work.add(taken);
    steps += taken;
    if (ended) return outcome;
    from = resume.column;
    words = resume.words;
  }
}

}  // namespace qorv::functor::kernel
