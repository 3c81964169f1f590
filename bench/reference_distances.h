#pragma once

// The distances the operator must compute, by the plain two-row algorithm
// over the elements that each encoding compares.

#include <string>
#include <vector>

#include "plugin_build.h"
#include "row_set.h"
#include "tests/support/banded_edit_distance.h"
#include "tests/support/reference_utf8.h"
#include "tests/support/two_row_edit_distance.h"
#include "text_kinds.h"

namespace row_bench {

// "latin": over bytes.
inline int latin_reference(const std::string& a, const std::string& b) {
  return sorvane_test::two_row_edit_distance(a, b);
}

// "utf-8": over the 16-bit units of the decoded texts.
inline int utf8_reference(const std::string& a, const std::string& b) {
  return sorvane_test::two_row_edit_distance(
      sorvane_test::reference_utf8_units(a),
      sorvane_test::reference_utf8_units(b));
}

// The distance that a row of `encoding` must come to.
inline int reference_distance(Encoding encoding, const std::string& a,
                              const std::string& b) {
  return encoding == Encoding::kLatin ? latin_reference(a, b)
                                      : utf8_reference(a, b);
}

// The same algorithm over the cells within `band` of the diagonal: the
// distance when it is at most `band`, band + 1 otherwise. For long pairs
// at a small distance, whose whole matrix would take minutes.
inline int banded_reference_distance(Encoding encoding, const std::string& a,
                                     const std::string& b, int band) {
  return encoding == Encoding::kLatin
             ? sorvane_test::banded_two_row_edit_distance(a, b, band)
             : sorvane_test::banded_two_row_edit_distance(
                   sorvane_test::reference_utf8_units(a),
                   sorvane_test::reference_utf8_units(b), band);
}

// Rows of `pairs`, each expecting the distance that the two-row algorithm
// gives it in `encoding`.
inline RowSet checked_set(const std::vector<TextPair>& pairs,
                          Encoding encoding) {
  RowSet set;
  for (const auto& [a, b] : pairs) {
    set.rows.push_back(text_row(a, b));
    set.expected.push_back(reference_distance(encoding, a, b));
  }
  return set;
}

}  // namespace row_bench
