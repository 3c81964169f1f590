// The whole-matrix pass of support/whole_matrix_distance.h, the fast
// oracle of long pairs, against the plain two-row algorithm: patterns on
// both sides of a 64-row word, units given ids and units looked up by
// their two bytes, bytes above 0x7F, and one object over all the pairs,
// as its users keep it.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "support/reference_utf8.h"
#include "support/two_row_edit_distance.h"
#include "support/whole_matrix_distance.h"

namespace {

using sorvane_test::two_row_edit_distance;
using sorvane_test::WholeMatrixDistance;

template <typename Unit>
using Text = std::basic_string<Unit>;

template <typename Unit>
struct PairsCase {
  const char* name;
  std::vector<Unit> alphabet;
  std::vector<int> pattern_lengths;
};

// `count` units from `first` on.
template <typename Unit>
std::vector<Unit> run_of(int first, int count) {
  std::vector<Unit> units;
  for (int k = 0; k < count; ++k) units.push_back(static_cast<Unit>(first + k));
  return units;
}

// Every unit whose high and low bytes are both among `count` values from
// 0x41: each byte of one is the byte of many others.
std::vector<char16_t> sharing_bytes(int count) {
  std::vector<char16_t> units;
  for (int high = 0; high < count; ++high) {
    for (int low = 0; low < count; ++low) {
      units.push_back(static_cast<char16_t>((0x41 + high) << 8 | (0x41 + low)));
    }
  }
  return units;
}

template <typename Unit>
class RandomPairs {
 public:
  explicit RandomPairs(const std::vector<Unit>& alphabet)
      : alphabet_(alphabet), random_(static_cast<std::uint32_t>(alphabet.size())) {}

  Text<Unit> text(int length) {
    Text<Unit> text;
    for (int i = 0; i < length; ++i) text.push_back(unit());
    return text;
  }

  // A copy of `text` with about a tenth of its length in substitutions,
  // insertions and deletions.
  Text<Unit> edited(Text<Unit> text) {
    const int edits = static_cast<int>(text.size()) / 10 + 1;
    for (int e = 0; e < edits; ++e) {
      const int size = static_cast<int>(text.size());
      const int kind = size == 0 ? 1 : below(3);
      if (kind == 0) {
        text[static_cast<std::size_t>(below(size))] = unit();
      } else if (kind == 1) {
        text.insert(text.begin() + below(size + 1), unit());
      } else {
        text.erase(text.begin() + below(size));
      }
    }
    return text;
  }

 private:
  int below(int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(random_);
  }
  Unit unit() {
    return alphabet_[static_cast<std::size_t>(
        below(static_cast<int>(alphabet_.size())))];
  }

  const std::vector<Unit>& alphabet_;
  std::mt19937 random_;
};

// For every length, a random pattern against an edited copy, an unrelated
// text and an empty one, both ways round, all through `pass`.
template <typename Unit>
void expect_two_row_distances(const PairsCase<Unit>& c,
                              WholeMatrixDistance& pass) {
  SCOPED_TRACE(c.name);
  RandomPairs<Unit> pairs(c.alphabet);
  for (const int length : c.pattern_lengths) {
    const Text<Unit> pattern = pairs.text(length);
    for (const Text<Unit>& other :
         {pairs.edited(pattern), pairs.text(length + length / 3), Text<Unit>()}) {
      const std::basic_string_view<Unit> a = pattern;
      const std::basic_string_view<Unit> b = other;
      const int expected = two_row_edit_distance(a, b);
      ASSERT_EQ(pass.distance(a, b), expected) << length << " against " << b.size();
      ASSERT_EQ(pass.distance(b, a), expected) << length << " against " << b.size();
    }
  }
}

TEST(WholeMatrixDistance, AgreesWithTheTwoRowAlgorithm) {
  const std::vector<int> around_words = {1, 5, 63, 64, 65, 127, 128, 129, 300};
  const PairsCase<char> byte_cases[] = {
      {"four letters", run_of<char>('a', 4), around_words},
      {"every byte value", run_of<char>(0, 256), around_words},
  };
  // A table of match words per distinct unit serves patterns of fewer than
  // 512 of them, two tables per byte of the unit more.
  const PairsCase<char16_t> unit_cases[] = {
      {"five units", run_of<char16_t>('a', 5), around_words},
      {"units sharing their bytes, 64 of them", sharing_bytes(8), around_words},
      {"3,000 CJK units, more than 512 in a pattern",
       run_of<char16_t>(0x4E00, 3000), {700, 1100}},
      {"units sharing their bytes, more than 512 in a pattern",
       sharing_bytes(32), {1500}},
  };
  WholeMatrixDistance pass;
  for (const auto& c : byte_cases) expect_two_row_distances(c, pass);
  for (const auto& c : unit_cases) expect_two_row_distances(c, pass);
  // Bytes again after the units: what a pass leaves behind must not count.
  for (const auto& c : byte_cases) expect_two_row_distances(c, pass);
}

TEST(WholeMatrixDistance, Utf8ComparesTheReferenceUnits) {
  // Four-byte characters (two units each), a byte that starts no
  // character, and a character cut short by the end.
  const std::string texts[] = {
      "abc\xF0\x9F\x98\x80xyz",         "ab\xF0\x9F\x98\x81xyz\x80",
      "\xE4\xB8\xAD\xE6\x96\x87q",      "\xE4\xB8\xAD\xE6\x96",
      "", std::string(200, 'a') + "\xC3\xA9" + std::string(200, 'b'),
      std::string(199, 'a') + "\xC3\xA8" + std::string(201, 'b')};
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
