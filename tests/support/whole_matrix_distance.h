#pragma once

// The distance by one bit-parallel pass over the whole matrix of a pair,
// with no band and no early stop: it steps 64-row words of the shorter
// side down every column of the longer one (the bit-parallel method with
// carries between words), from a table of match words built for each pair.
// It takes about n * m / 64 word steps, so it checks pairs of tens of
// thousands of elements that the two-row algorithm would take minutes
// over, and the row benchmark sets the library's row of an unrelated pair
// beside it: the work such a row cannot avoid. It needs nothing from the
// library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/reference_utf8.h"

namespace sorvane_test {

class WholeMatrixDistance {
 public:
  WholeMatrixDistance() : ids_(std::size_t{1} << 16, 0) {}

  // Over bytes, as the operator compares in "latin" mode.
  int latin(std::string_view a, std::string_view b) { return distance(a, b); }

  // Over the 16-bit units of the reference decoding (reference_utf8.h), as
  // the operator compares in "utf-8" mode.
  int utf8(std::string_view a, std::string_view b) {
    a_units_.clear();
    b_units_.clear();
    append_reference_utf8_units(a, a_units_);
    append_reference_utf8_units(b, b_units_);
    return distance(std::u16string_view(a_units_),
                    std::u16string_view(b_units_));
  }

  // Over bytes or 16-bit units as they are.
  template <typename Unit>
  int distance(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b);

 private:
  using Word = std::uint64_t;
  static constexpr std::size_t kWordBits = 64;
  // From this many distinct units on, a table of match words per unit
  // would outgrow two tables per byte of the unit, which take its place.
  static constexpr std::size_t kPlanesFrom = 512;

  // The vertical deltas of one word of rows: +1 where pv has a bit, -1
  // where mv has one, 0 elsewhere.
  struct Deltas {
    Word pv = ~Word{0};
    Word mv = 0;
  };

  // A horizontal delta between two words of a column, as two bits: +1, -1
  // or neither.
  struct Carry {
    Word plus = 1;  // the top row of the matrix grows by one per column
    Word minus = 0;
  };

  // The match words of one text unit, from one row of a table.
  struct TableRow {
    const Word* words;
    Word operator[](std::size_t w) const { return words[w]; }
  };

  // The same from a row per byte of the unit: a row has the bit of every
  // pattern unit with that byte there, so both have it only where the
  // whole unit matches.
  struct PlaneRows {
    const Word* high;
    const Word* low;
    Word operator[](std::size_t w) const { return high[w] & low[w]; }
  };

  template <typename Unit>
  static std::size_t index_of(Unit unit) {
    return static_cast<std::make_unsigned_t<Unit>>(unit);
  }

  // Advances the word of rows (pv, mv) by a column: `carry` enters its
  // first row and leaves holding the delta out of row `out_bit`. No branch
  // depends on the texts.
  static void step(Word& pv, Word& mv, Word matches, Carry& carry,
                   std::size_t out_bit) {
    const Word xv = matches | mv;
    const Word eq = matches | carry.minus;
    const Word xh = (((eq & pv) + pv) ^ pv) | eq;
    const Word ph = mv | ~(xh | pv);
    const Word mh = pv & xh;
    const Word ph_in = (ph << 1) | carry.plus;
    const Word mh_in = (mh << 1) | carry.minus;
    carry = {(ph >> out_bit) & 1, (mh >> out_bit) & 1};
    pv = mh_in | ~(xv | ph_in);
    mv = ph_in & xv;
  }

  // Steps the words of `rows` pattern rows down every column of `text`,
  // the match words of a text unit from `row_of`; the distance.
  template <typename Unit, typename RowOf>
  int columns(std::basic_string_view<Unit> text, std::size_t rows,
              RowOf row_of) {
    const std::size_t words = (rows + kWordBits - 1) / kWordBits;
    column_.assign(words, Deltas{});
    const std::size_t last_word = words - 1;
    const std::size_t last_bit = (rows - 1) % kWordBits;
    int result = static_cast<int>(rows);
    for (const Unit unit : text) {
      const auto matches = row_of(unit);
      Carry carry;
      for (std::size_t w = 0; w < last_word; ++w) {
        step(column_[w].pv, column_[w].mv, matches[w], carry, kWordBits - 1);
      }
      step(column_[last_word].pv, column_[last_word].mv, matches[last_word],
           carry, last_bit);
      result += static_cast<int>(carry.plus) - static_cast<int>(carry.minus);
    }
    return result;
  }

  // An id for every 16-bit unit: from 1 for the pattern's distinct units
  // during a pass, 0 for all others and between passes, so that a text
  // unit finds its match words with one load and no pass clears the map.
  std::vector<std::uint16_t> ids_;
  // Kept from pass to pass, as a library keeps its memory for the next
  // row: the decoded texts, the match words, the column of words.
  std::u16string a_units_;
  std::u16string b_units_;
  std::vector<Word> table_;
  std::vector<Deltas> column_;
};

template <typename Unit>
int WholeMatrixDistance::distance(std::basic_string_view<Unit> a,
                                  std::basic_string_view<Unit> b) {
  static_assert(sizeof(Unit) <= 2, "bytes or 16-bit units");
  const auto pattern = a.size() <= b.size() ? a : b;
  const auto text = a.size() <= b.size() ? b : a;
  const std::size_t rows = pattern.size();
  if (rows == 0) return static_cast<int>(text.size());
  const std::size_t words = (rows + kWordBits - 1) / kWordBits;
  std::size_t distinct = 0;
  for (const Unit unit : pattern) {
    std::uint16_t& id = ids_[index_of(unit)];
    if (id == 0) id = static_cast<std::uint16_t>(++distinct);
  }
  const auto set_bit = [&](std::size_t row, std::size_t i) {
    table_[row * words + i / kWordBits] |= Word{1} << (i % kWordBits);
  };
  int result = 0;
  if (distinct < kPlanesFrom) {
    // Row 0 stays empty for the units the pattern lacks.
    table_.assign((distinct + 1) * words, 0);
    for (std::size_t i = 0; i < rows; ++i) {
      set_bit(ids_[index_of(pattern[i])], i);
    }
    result = columns(text, rows, [&](Unit unit) {
      return TableRow{&table_[ids_[index_of(unit)] * words]};
    });
  } else {
    // Rows 0..255 by the high byte, 256..511 by the low byte.
    table_.assign(512 * words, 0);
    for (std::size_t i = 0; i < rows; ++i) {
      const std::size_t unit = index_of(pattern[i]);
      set_bit(unit >> 8, i);
      set_bit(256 + (unit & 0xFF), i);
    }
    result = columns(text, rows, [&](Unit unit) {
      const std::size_t index = index_of(unit);
      return PlaneRows{&table_[(index >> 8) * words],
                       &table_[(256 + (index & 0xFF)) * words]};
    });
  }
  for (const Unit unit : pattern) ids_[index_of(unit)] = 0;
  return result;
}

}  // namespace sorvane_test
