#pragma once

// One pass over the whole matrix of a pair, with no band and no early
// stop: the work that a row of two unrelated texts cannot avoid, for
// section G to set the library's row beside. It steps 64-row words of the
// shorter side down every column of the longer one (the bit-parallel
// method with carries between words), from a table of match words built
// for each pair.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace row_bench {

class WholeMatrixPass {
 public:
  WholeMatrixPass();

  // Over bytes, as the operator compares in "latin" mode.
  int latin(std::string_view a, std::string_view b);

  // Over the 16-bit units of valid UTF-8, decoded first, as the operator
  // compares in "utf-8" mode.
  int utf8(std::string_view a, std::string_view b);

 private:
  // The vertical deltas of one word of rows: +1 where pv has a bit, -1
  // where mv has one, 0 elsewhere.
  struct Deltas {
    std::uint64_t pv = ~std::uint64_t{0};
    std::uint64_t mv = 0;
  };

  template <typename Unit>
  int distance(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b);

  // Steps the words of `rows` pattern rows down every column of `text`,
  // the match words of a text unit from `row_of`; the distance.
  template <typename Unit, typename RowOf>
  int columns(std::basic_string_view<Unit> text, std::size_t rows,
              RowOf row_of);

  // An id for every 16-bit unit: from 1 for the pattern's distinct units
  // during a pass, 0 for all others and between passes, so that a text
  // unit finds its match words with one load and no pass clears the map.
  std::vector<std::uint16_t> ids_;
  // Kept from pass to pass, as a library keeps its memory for the next
  // row: the decoded texts, the match words, the column of words.
  std::u16string a_units_;
  std::u16string b_units_;
  std::vector<std::uint64_t> table_;
  std::vector<Deltas> column_;
};

}  // namespace row_bench
