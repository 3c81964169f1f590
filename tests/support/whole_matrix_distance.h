#pragma once

// The distance by bit-parallel passes over the matrix of a pair, with no
// early stop: they step 64-row words of the shorter side down every column
// of the longer one (the bit-parallel method with carries between words),
// from a table of match words built for each pair. Over the whole matrix
// (distance) a pass takes about n * m / 64 word steps, so it checks pairs
// of tens of thousands of elements that the two-row algorithm would take
// minutes over, and the row benchmark sets the library's row of an
// unrelated pair beside it: the work such a row cannot avoid. Over a band
// of the diagonal (banded_distance) it steps only the words that hold rows
// within the band of each column, about n * 2 * band / 64 word steps, so
// it checks pairs of a million elements at a distance of thousands. It
// needs nothing from the library.

#include <algorithm>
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

  // Over bytes or 16-bit units as they are, over the whole matrix: a band
  // as wide as the longer text holds every cell.
  template <typename Unit>
  int distance(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) {
    return banded_distance(a, b, std::max(a.size(), b.size()));
  }

  // The same over the cells within `band` of the diagonal (|i - j| <=
  // band), as banded_two_row_edit_distance (banded_edit_distance.h): the
  // distance when it is at most `band`, else band + 1. The words of a
  // column whose rows all lie below the band have not been stepped yet:
  // they enter it holding rows one more than the row above, and the rows
  // above the band's top word count as growing by one a column. Both are
  // upper bounds of the true values, so no value falls below the true one,
  // and the cells of an alignment of cost at most `band`, which all lie
  // within it, are exact.
  template <typename Unit>
  int banded_distance(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b,
                      std::size_t band);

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

  // Steps the words of `rows` pattern rows that hold rows within `band` of
  // the diagonal down every column of `text`, the match words of a text
  // unit from `row_of`; the value of row `rows` in the last column, an
  // upper bound of the distance that is exact when the distance is at most
  // `band` (banded_distance). Words enter below the band as it moves down
  // and leave it above; every word of the matrix is stepped in every
  // column once `band` reaches the text's length.
  template <typename Unit, typename RowOf>
  int columns(std::basic_string_view<Unit> text, std::size_t rows, std::size_t band,
              RowOf row_of) {
    const std::size_t words = (rows + kWordBits - 1) / kWordBits;
    column_.assign(words, Deltas{});
    // The bottom row of word w, counting the pattern's rows from 1.
    const auto bottom_row = [rows](std::size_t w) {
      return std::min((w + 1) * kWordBits, rows);
    };
    // The words from `top` to `bottom` hold the band's rows; `value` is
    // the value of the bottom word's bottom row in the column before.
    std::size_t top = 0;
    std::size_t bottom = 0;
    std::int64_t value = static_cast<std::int64_t>(bottom_row(0));
    for (std::size_t j = 1; j <= text.size(); ++j) {
      // Rows max(1, j - band) to min(rows, j + band).
      const std::size_t first_row = j > band ? j - band : 1;
      const std::size_t last_row = std::min(rows, j + band);
      top = std::max(top, (first_row - 1) / kWordBits);
      const std::size_t entering = (last_row - 1) / kWordBits;
      if (entering > bottom) {
        // Rows one more than the row above: the deltas Deltas{} holds.
        value += static_cast<std::int64_t>(bottom_row(entering) - bottom_row(bottom));
        bottom = entering;
      }
      const auto matches = row_of(text[j - 1]);
      Carry carry;
      for (std::size_t w = top; w < bottom; ++w) {
        step(column_[w].pv, column_[w].mv, matches[w], carry, kWordBits - 1);
      }
      step(column_[bottom].pv, column_[bottom].mv, matches[bottom], carry,
           (bottom_row(bottom) - 1) % kWordBits);
      value += static_cast<std::int64_t>(carry.plus) - static_cast<std::int64_t>(carry.minus);
    }
    return static_cast<int>(value);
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
int WholeMatrixDistance::banded_distance(std::basic_string_view<Unit> a,
                                         std::basic_string_view<Unit> b,
                                         std::size_t band) {
  static_assert(sizeof(Unit) <= 2, "bytes or 16-bit units");
  const auto pattern = a.size() <= b.size() ? a : b;
  const auto text = a.size() <= b.size() ? b : a;
  const std::size_t rows = pattern.size();
  // Every alignment costs at least the length difference.
  if (text.size() - rows > band) return static_cast<int>(band) + 1;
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
    result = columns(text, rows, band, [&](Unit unit) {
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
    result = columns(text, rows, band, [&](Unit unit) {
      const std::size_t index = index_of(unit);
      return PlaneRows{&table_[(index >> 8) * words],
                       &table_[(256 + (index & 0xFF)) * words]};
    });
  }
  for (const Unit unit : pattern) ids_[index_of(unit)] = 0;
  return std::min(result, static_cast<int>(std::min<std::size_t>(band, text.size())) + 1);
}

}  // namespace sorvane_test
