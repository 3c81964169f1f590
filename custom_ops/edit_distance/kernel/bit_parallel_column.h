#pragma once

#include <cstdint>

namespace qorv::functor::kernel {

// One column of up to 64 rows of the distance matrix, held as the vertical
// differences between each cell and the cell above it: bit r of `plus` is set
// when row r + 1 exceeds row r by one, bit r of `minus` when it is one less
// (rows counted from 0 within the word; neither bit: equal). A fresh column
// is the matrix's first column, where every row is one more than the last.
struct ColumnDeltas {
  std::uint64_t plus = ~std::uint64_t{0};
  std::uint64_t minus = 0;
};

// Moves `column` one text element to the right (Myers' bit-vector step in
// its block form, which takes a horizontal difference from the rows above).
// `match` has bit r set when pattern row r equals the text element;
// `top_delta` (-1, 0 or +1) is the difference between the new and the old
// value of the row just above the word. Returns the same difference for the
// row selected by the single bit `bottom`.
//
// It works on the complement of the horizontal plus vector, which takes two
// operations off the chain of dependent operations from one column to the
// next.
inline int advance(ColumnDeltas& column, std::uint64_t match, int top_delta,
                   std::uint64_t bottom) {
  const std::uint64_t top_minus = top_delta < 0 ? 1 : 0;
  const std::uint64_t top_not_plus = top_delta > 0 ? 0 : 1;
  const std::uint64_t vertical = match | column.minus;
  const std::uint64_t eq = match | top_minus;
  const std::uint64_t diagonal =
      (((eq & column.plus) + column.plus) ^ column.plus) | eq;
  const std::uint64_t not_horizontal_plus =
      ~column.minus & (diagonal | column.plus);
  const std::uint64_t horizontal_minus = column.plus & diagonal;
  const int bottom_delta =
      static_cast<int>((not_horizontal_plus & bottom) == 0) -
      static_cast<int>((horizontal_minus & bottom) != 0);
  const std::uint64_t not_plus_below =
      (not_horizontal_plus << 1) | top_not_plus;
  const std::uint64_t minus_below = (horizontal_minus << 1) | top_minus;
  column.plus = minus_below | (~vertical & not_plus_below);
  column.minus = vertical & ~not_plus_below;
  return bottom_delta;
}

// A column of 1 to 64 rows just below the matrix's first row, which grows
// by one at every step: the vertical plus vector as in ColumnDeltas, and
// the complement of the minus vector, which takes fewer operations to
// carry.
struct TopColumn {
  std::uint64_t plus = ~std::uint64_t{0};
  std::uint64_t not_minus = ~std::uint64_t{0};
};

// The step of advance() for a TopColumn, with every term taken one row
// down before it is combined. Where a row of the old plus vector is set, the
// new one holds the complement of the shifted sum ((match & plus) + plus),
// elsewhere that sum masked; so the new plus vector is
// (sum_below & keep) ^ flip, where keep and flip come from the old vectors
// and the match alone. From one plus vector to the next that leaves and,
// add-with-shift (one lea), and, xor: four or five operations as the
// compiler groups the masks, where the textbook step has nine. A column's
// speed is bound by that path and by the operation count.
[[gnu::always_inline]] inline void advance_top(TopColumn& column,
                                               std::uint64_t match) {
  const std::uint64_t plus = column.plus;
  const std::uint64_t not_minus = column.not_minus;
  const std::uint64_t plus_below = plus << 1;
  const std::uint64_t match_below = match << 1;
  const std::uint64_t not_minus_below = not_minus << 1;
  const std::uint64_t not_match = ~match;
  const std::uint64_t not_vertical = not_match & not_minus;
  const std::uint64_t sum_below = plus_below + 2 * (match & plus);
  const std::uint64_t free_below = not_vertical & not_minus_below;
  const std::uint64_t keep = (not_match << 1) & (plus_below ^ free_below);
  const std::uint64_t flip = plus_below | (free_below & match_below);
  column.plus = (sum_below & keep) ^ flip;
  column.not_minus =
      (not_minus_below & (sum_below | match_below | plus_below)) | not_vertical;
}

// The number of set bits in `plus` minus the number in `minus`: one
// bit-parallel count of both that shares the final multiply, and needs no
// library call on processors where the count is no single instruction.
inline int count_difference(std::uint64_t plus, std::uint64_t minus) {
  constexpr std::uint64_t kOdd = 0x5555555555555555;
  constexpr std::uint64_t kPairs = 0x3333333333333333;
  constexpr std::uint64_t kNibbles = 0x0F0F0F0F0F0F0F0F;
  constexpr std::uint64_t kBytes = 0x0101010101010101;
  plus -= (plus >> 1) & kOdd;
  minus -= (minus >> 1) & kOdd;
  plus = (plus & kPairs) + ((plus >> 2) & kPairs);
  minus = (minus & kPairs) + ((minus >> 2) & kPairs);
  plus = (plus + (plus >> 4)) & kNibbles;
  minus = (minus + (minus >> 4)) & kNibbles;
  // Every byte now counts at most 8 bits: 8 - minus borrows from no other
  // byte, and the sum of all bytes, at most 128, fits the top one.
  const std::uint64_t bytes = plus + (8 * kBytes - minus);
  return static_cast<int>((bytes * kBytes) >> 56) - 64;
}

// The distance between a pattern of 1 to 64 elements and a text of
// `text_length` elements; `match_of(j)` gives the pattern-match vector of
// text element j. The last column's top row holds text_length; its vertical
// differences give the bottom row.
template <typename MatchOf>
[[gnu::always_inline]] inline int single_word_distance(
    int pattern_length, int text_length, const MatchOf& match_of) {
  TopColumn column;
  int j = 0;
  for (; j + 1 < text_length; j += 2) {
    advance_top(column, match_of(j));
    advance_top(column, match_of(j + 1));
  }
  if (j < text_length) advance_top(column, match_of(j));
  const std::uint64_t rows = ~std::uint64_t{0} >> (64 - pattern_length);
  return text_length +
         count_difference(column.plus & rows, ~column.not_minus & rows);
}

}  // namespace qorv::functor::kernel
