#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "custom_ops/edit_distance/kernel/common_affix.h"

// The distance of two sequences when it is small, by the furthest reach on
// each diagonal: after e edits, the furthest row that a path of cost e
// reaches on diagonal k (column = row + k), slid on along equal elements.
// A reach of e edits comes from the reaches of e - 1 on the same diagonal
// and the two next to it, so the distance is the first e whose reach on
// the last cell's diagonal is the last row. Its cost follows the distance,
// not the lengths: at most (e + 1)^2 reaches and the elements slid over,
// which on one diagonal never exceed the shorter side. Between anchors of
// a revision (anchored_bound.h) most gaps hold a handful of edits over a
// few hundred elements, which this settles for a small part of what a pass
// over the gap's rows would take.
namespace qorv::functor::kernel {

// The most edits few_edits_distance looks for.
inline constexpr int kMostFewEdits = 31;

struct FewEdits {
  // The distance, or -1 when it is more than the edits looked for.
  int distance;
  // Word steps taken: one a reach, and one for each 64 elements slid
  // over, about what their compares cost beside a word step.
  std::int64_t steps;
};

// The diagonals a path of at most `most_edits` edits between sides whose
// lengths differ by `difference` (second less first) can use: it must
// reach diagonal `difference`, and each edit moves it by one at most.
struct FewEditsDiagonals {
  FewEditsDiagonals(int difference, int most_edits)
      : lowest(std::min(0, difference) - (most_edits - std::abs(difference)) / 2),
        highest(std::max(0, difference) + (most_edits - std::abs(difference)) / 2) {}
  int count() const { return highest - lowest + 1; }
  int lowest;
  int highest;
};

// The most word steps few_edits_distance takes for at most `most_edits`
// edits on sides whose shorter has `shorter` elements: every reach of
// every edit count, and each diagonal slid along from end to end.
inline std::int64_t few_edits_steps_at_most(int most_edits, int difference, int shorter) {
  const std::int64_t diagonals = FewEditsDiagonals(difference, most_edits).count();
  return (most_edits + 1) * diagonals + diagonals * (shorter / 64 + 1);
}

// The distance of a (`a_length` elements) and b (`b_length`) if it is at
// most `most_edits` (at most kMostFewEdits), else -1; and the word steps
// taken.
template <typename Element>
FewEdits few_edits_distance(const Element* a, int a_length, const Element* b, int b_length,
                            int most_edits) {
  const int difference = b_length - a_length;
  if (std::abs(difference) > most_edits) return {-1, 0};
  const FewEditsDiagonals diagonals(difference, most_edits);
  // Reaches by diagonal, one slot of room at each end that no path
  // reaches, so that the neighbours of every diagonal can be read.
  constexpr int kSlots = kMostFewEdits + 3;
  constexpr int kUnreached = -(1 << 30);
  int last[kSlots];
  int next[kSlots];
  std::fill(last, last + kSlots, kUnreached);
  std::fill(next, next + kSlots, kUnreached);
  const auto slot = [&diagonals](int k) { return k - diagonals.lowest + 1; };
  std::int64_t reaches = 0;
  std::int64_t slid = 0;
  const auto slide = [&](int row, int k) {
    const int limit = std::min(a_length - row, b_length - row - k);
    const int equal = prefix_length(a + row, b + row + k, limit);
    slid += equal;
    return row + equal;
  };
  const auto steps = [&] { return reaches + slid / 64; };
  last[slot(0)] = slide(0, 0);
  ++reaches;
  if (difference == 0 && last[slot(0)] == a_length) return {0, steps()};
  for (int edits = 1; edits <= most_edits; ++edits) {
    const int from = std::max(diagonals.lowest, -edits);
    const int to = std::min(diagonals.highest, edits);
    for (int k = from; k <= to; ++k) {
      // A substitution on k, an element of b taken alone from k - 1, one
      // of a taken alone from k + 1; no row past either side's end.
      int row = std::max({last[slot(k)] + 1, last[slot(k - 1)], last[slot(k + 1)] + 1});
      row = std::min({row, a_length, b_length - k});
      if (row < std::max(0, -k)) continue;
      next[slot(k)] = slide(row, k);
      ++reaches;
    }
    if (next[slot(difference)] >= a_length) return {edits, steps()};
    std::copy(next + slot(from), next + slot(to) + 1, last + slot(from));
  }
  return {-1, steps()};
}

}  // namespace qorv::functor::kernel
