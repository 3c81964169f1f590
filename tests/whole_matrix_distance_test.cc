// The bit-parallel passes of support/whole_matrix_distance.h, the fast
// oracles of long pairs, against the plain two-row algorithm: over the
// whole matrix, patterns on both sides of a 64-row word, units given ids
// and units looked up by their two bytes, bytes above 0x7F, and one object
// over all the pairs, as its users keep it, which must forget each pattern
// after its pass; over a band, every band around the distance and the
// length difference against the two-row algorithm's banded form.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "support/banded_edit_distance.h"
#include "support/random_shapes.h"
#include "support/reference_utf8.h"
#include "support/two_row_edit_distance.h"
#include "support/whole_matrix_distance.h"

namespace {

using sorvane_test::banded_two_row_edit_distance;
using sorvane_test::two_row_edit_distance;
using sorvane_test::WholeMatrixDistance;

struct PairsCase {
  const char* name;
  sorvane_test::Alphabet alphabet;
  std::vector<int> pattern_lengths;
};

constexpr int kPairsPerLength = 4;

// For every length, pairs of random shapes (support/random_shapes.h), the
// first text of each against the second, against a longer unrelated text
// and against an empty one, both ways round, all through `pass`.
template <typename Text>
void expect_two_row_distances(const PairsCase& c, WholeMatrixDistance& pass) {
  SCOPED_TRACE(c.name);
  using View = std::basic_string_view<typename Text::value_type>;
  sorvane_test::RandomShapes<Text> shapes(
      static_cast<std::uint32_t>(c.alphabet.kinds), c.alphabet);
  for (const int length : c.pattern_lengths) {
    for (int p = 0; p < kPairsPerLength; ++p) {
      const sorvane_test::ShapedPair<Text> pair =
          shapes.pair(length, length / 8 + 1);
      const Text unrelated = shapes.pair(length + length / 3, 1).original;
      const View a = pair.original;
      for (const View b : {View(pair.edited), View(unrelated), View()}) {
        const int expected = two_row_edit_distance(a, b);
        ASSERT_EQ(pass.distance(a, b), expected)
            << pair.shape << ", against " << b.size();
        ASSERT_EQ(pass.distance(b, a), expected)
            << pair.shape << ", against " << b.size();
      }
    }
  }
}

TEST(WholeMatrixDistance, AgreesWithTheTwoRowAlgorithm) {
  const std::vector<int> around_words = {1, 5, 63, 64, 65, 127, 128, 129, 300};
  const PairsCase byte_cases[] = {
      {"four letters", {'a', 4}, around_words},
      {"bytes 0x60 to 0xFF", {0x60, 160}, around_words},
  };
  // A table of match words per distinct unit serves patterns of fewer than
  // 512 of them, two tables per byte of the unit more: a unit of a text
  // must meet both of its bytes at one place of the pattern.
  const PairsCase unit_cases[] = {
      {"five units", {'a', 5}, around_words},
      {"64 units of one high byte", {0x4100, 64}, around_words},
      {"3,000 CJK units, 12 high bytes", {0x4E00, 3000}, {700, 1100}},
      {"1,024 units of 5 high bytes", {0x41C0, 1024}, {1500}},
  };
  WholeMatrixDistance pass;
  for (const PairsCase& c : byte_cases) {
    expect_two_row_distances<std::string>(c, pass);
  }
  for (const PairsCase& c : unit_cases) {
    expect_two_row_distances<std::u16string>(c, pass);
  }
  // Bytes again after the units: what a pass leaves behind must not count.
  for (const PairsCase& c : byte_cases) {
    expect_two_row_distances<std::string>(c, pass);
  }
}

// The bands a banded pass is checked at for a pair at `distance` whose
// lengths differ by `excess`: none, below and at the length difference,
// around the distance, across the next word of rows, and past the texts.
std::set<std::size_t> bands_around(int distance, int excess, std::size_t longer) {
  std::set<std::size_t> bands = {0, longer, longer + 100};
  for (const int band : {excess - 1, excess, distance - 2, distance - 1, distance,
                         distance + 1, distance + 63, distance + 64, 2 * distance + 1}) {
    if (band >= 0) bands.insert(static_cast<std::size_t>(band));
  }
  return bands;
}

// The banded pass against the two-row algorithm over the same band, which
// agree on every band: the distance when it is at most the band, else one
// more than the band. Pairs of random shapes, and a text against itself
// with a run of foreign elements put in at its start, in its middle and at
// its end, whose best alignment runs along the band's upper edge when the
// band is the run's length; both ways round, with ids and with a table
// per byte of the unit.
template <typename Text>
void expect_banded_two_row_distances(const PairsCase& c, WholeMatrixDistance& pass) {
  SCOPED_TRACE(c.name);
  using Element = typename Text::value_type;
  using View = std::basic_string_view<Element>;
  sorvane_test::RandomShapes<Text> shapes(
      static_cast<std::uint32_t>(c.alphabet.kinds) + 1, c.alphabet);
  const auto expect_agreement = [&pass](const Text& a, const Text& b, const std::string& what) {
    const int distance = two_row_edit_distance(a, b);
    const std::size_t excess = std::max(a.size(), b.size()) - std::min(a.size(), b.size());
    for (const std::size_t band : bands_around(distance, static_cast<int>(excess),
                                               std::max(a.size(), b.size()))) {
      const int expected = banded_two_row_edit_distance(a, b, static_cast<int>(band));
      ASSERT_EQ(pass.banded_distance(View(a), View(b), band), expected)
          << what << ", distance " << distance << ", band " << band;
      ASSERT_EQ(pass.banded_distance(View(b), View(a), band), expected)
          << what << ", distance " << distance << ", band " << band;
    }
  };
  for (const int length : c.pattern_lengths) {
    for (int p = 0; p < kPairsPerLength; ++p) {
      const sorvane_test::ShapedPair<Text> pair = shapes.pair(length, length / 4 + 1);
      expect_agreement(pair.original, pair.edited, pair.shape);
      const Text& text = pair.original;
      const Text run(static_cast<std::size_t>(1 + length / (p + 2)),
                     static_cast<Element>(c.alphabet.first + c.alphabet.kinds));
      expect_agreement(text, run + text, "run at the start");
      expect_agreement(text, text + run, "run at the end");
      const std::size_t middle = text.size() / 2;
      expect_agreement(text, text.substr(0, middle) + run + text.substr(middle),
                       "run in the middle");
    }
  }
}

TEST(WholeMatrixDistance, BandedAgreesWithTheBandedTwoRowAlgorithm) {
  const std::vector<int> lengths = {1, 40, 64, 65, 130, 300};
  WholeMatrixDistance pass;
  expect_banded_two_row_distances<std::string>({"four letters", {'a', 4}, lengths}, pass);
  expect_banded_two_row_distances<std::string>({"26 letters", {'a', 26}, lengths}, pass);
  expect_banded_two_row_distances<std::u16string>(
      {"3,000 CJK units, 12 high bytes", {0x4E00, 3000}, {700}}, pass);
  expect_banded_two_row_distances<std::u16string>({"five units", {'a', 5}, lengths}, pass);
}

// A pass numbers the units of its pattern from 1 in a map that outlives
// it: a unit of the pattern before must not keep its number, which the
// next pattern gives one of its own units.
TEST(WholeMatrixDistance, ForgetsThePatternBefore) {
  WholeMatrixDistance pass;
  ASSERT_EQ(pass.latin("abcdef", "abcdef"), 0);
  EXPECT_EQ(pass.latin("gh", "ab"), 2);
  EXPECT_EQ(pass.utf8("\xE4\xB8\xAD\xE6\x96\x87", "ab"), 2);
  EXPECT_EQ(pass.utf8("ab", "\xE4\xB8\xAD\xE6\x96\x87"), 2);
}

TEST(WholeMatrixDistance, Utf8ComparesTheReferenceUnits) {
  // Four-byte characters (two units each), a byte that starts no
  // character, and a character cut short by the end.
  const std::string texts[] = {
      "abc\xF0\x9F\x98\x80xyz",
      "ab\xF0\x9F\x98\x81xyz\x80",
      "\xE4\xB8\xAD\xE6\x96\x87q",
      "\xE4\xB8\xAD\xE6\x96",
      "",
      std::string(200, 'a') + "\xC3\xA9" + std::string(200, 'b'),
      std::string(199, 'a') + "\xC3\xA8" + std::string(201, 'b'),
  };
  WholeMatrixDistance pass;
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      EXPECT_EQ(pass.utf8(a, b),
                two_row_edit_distance(sorvane_test::reference_utf8_units(a),
                                      sorvane_test::reference_utf8_units(b)))
          << a << " against " << b;
      EXPECT_EQ(pass.latin(a, b), two_row_edit_distance(a, b))
          << a << " against " << b;
    }
  }
}

}  // namespace
