// Patterns of hundreds to thousands of distinct units, whose match table
// (distinct units times 64-unit blocks) lies just below, at or above 2^13
// and 2^20 words, so that both the dense and the sparse table are used; and the skewed pattern of
// many repeats of one letter with a distinct character every tenth unit.
// The construction of a pair gives its distance (support/placed_edits.h),
// which one pass over the whole matrix (support/whole_matrix_distance.h)
// checks where the two-row algorithm would be too slow.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/distance_agreement.h"
#include "support/placed_edits.h"
#include "support/reference_utf8.h"
#include "support/whole_matrix_distance.h"

namespace {

using sorvane_test::Encoding;
using sorvane_test::gives_distance;
using sorvane_test::oracle_distance;
using sorvane_test::SeparatePlacements;
using sorvane_test::utf8_of;

// CJK ideographs from U+4E00 on, all different; three bytes each.
std::u32string distinct_ideographs(int count) {
  std::u32string text;
  for (int i = 0; i < count; ++i) text.push_back(U'\u4e00' + i);
  return text;
}

// Never in a pattern of ideographs: a unit below 128, one below 256 and one
// above 255.
constexpr std::u32string_view kForeign = U"x\u00e9\uac00";

struct Edits {
  int substituted;
  int inserted;
  const SeparatePlacements& placements;
};

TEST(DistinctUnitPatterns, EditedCopiesOnBothSidesOfTheTableLimit) {
  using sorvane_test::kSeparateAtTheEnds;
  using sorvane_test::kSeparateInTheMiddle;
  using sorvane_test::kSeparateSpread;
  const Edits edit_sets[] = {
      {0, 1, kSeparateSpread},        {2, 1, kSeparateAtTheEnds},
      {40, 8, kSeparateSpread},       {30, 500, kSeparateInTheMiddle},
      {700, 300, kSeparateSpread},
  };
  // 704 units take 11 blocks of 64 and 705 ids with one id for every other
  // unit, 7,755 words; 705 take 12 blocks, 8,472 words, past 2^13. 8,191
  // units take 128 blocks and 8,192 ids: 2^20 words. Below 1,000 units the
  // two-row algorithm checks the construction too.
  sorvane_test::WholeMatrixDistance whole_matrix;
  for (const int m : {300, 704, 705, 900, 8000, 8190, 8191, 8192, 8193,
                      10000}) {
    const std::u32string pattern = distinct_ideographs(m);
    for (const Edits& e : edit_sets) {
      const auto edits = sorvane_test::separate_sites(
          e.placements, e.substituted, e.inserted, pattern.size());
      if (!edits) continue;
      const std::string text = utf8_of(sorvane_test::with_edits(
          pattern, *edits, sorvane_test::in_turn(kForeign)));
      const int constructed = e.substituted + e.inserted;
      if (m < 1000) {
        ASSERT_EQ(oracle_distance(Encoding::kUtf8, utf8_of(pattern), text),
                  constructed);
      }
      ASSERT_EQ(whole_matrix.utf8(utf8_of(pattern), text), constructed);
      EXPECT_TRUE(
          gives_distance(Encoding::kUtf8, utf8_of(pattern), text, constructed))
          << m << " units, " << e.substituted << " substituted, "
          << e.inserted << " inserted";
    }
  }
}

// A text of pattern units moved, doubled, dropped and swapped all over, so
// that most matches lie off the diagonal: once with a dense table and once
// with a sparse one, against the two-row algorithm.
class ScrambledCopies : public testing::TestWithParam<int> {};

TEST_P(ScrambledCopies, AgreeWithTheOracle) {
  const int m = GetParam();
  const std::u32string pattern = distinct_ideographs(m);
  std::mt19937 random(static_cast<std::uint32_t>(m));
  std::uniform_int_distribution<int> any_unit(0, m - 1);
  std::uniform_int_distribution<int> choice(0, 19);
  std::u32string text;
  for (const char32_t unit : pattern) {
    switch (choice(random)) {
      case 0:
        break;
      case 1:
        text.push_back(pattern[static_cast<std::size_t>(any_unit(random))]);
        text.push_back(unit);
        break;
      case 2:
        text.push_back(pattern[static_cast<std::size_t>(any_unit(random))]);
        break;
      default:
        text.push_back(unit);
    }
  }
  EXPECT_TRUE(sorvane_test::agrees_with_oracle(
      Encoding::kUtf8, utf8_of(pattern), utf8_of(text)));
}

// Ids times blocks: 700 units, 7,711 words; 720 units, 8,652; 8,000 units,
// about 10^6; 10,000 units, about 1.6 * 10^6.
INSTANTIATE_TEST_SUITE_P(PatternLengths, ScrambledCopies,
                         testing::Values(700, 720, 8000, 10000),
                         [](const auto& info) {
                           return "units" + std::to_string(info.param);
                         });

// Patterns of about 1,024 units and more whose units agree in their low
// byte (U+0141, U+0241, ...) or their high byte (U+4101, U+4102, ...), in
// texts that also hold units of both kinds that the pattern lacks: a table
// keyed by part of a unit takes one for another.
TEST(CollidingUnits, PatternsOfAbout1024UnitsAndMore) {
  std::u32string in_pattern = U"A";
  std::u32string elsewhere;
  for (char32_t k = 1; k <= 120; ++k) {
    (k <= 60 ? in_pattern : elsewhere).push_back(k * 0x100 + 0x41);
    (k % 2 == 1 ? in_pattern : elsewhere).push_back(0x4100 + k);
  }
  const std::u32string any = in_pattern + elsewhere;
  std::mt19937 random(1025);
  const auto pick = [&random](const std::u32string& from) {
    return from[std::uniform_int_distribution<std::size_t>(
        0, from.size() - 1)(random)];
  };
  std::uniform_int_distribution<int> choice(0, 9);
  for (const int m : {1000, 1024, 1025, 1100, 1500}) {
    std::u32string pattern;
    for (int i = 0; i < m; ++i) pattern.push_back(pick(in_pattern));
    std::u32string text;
    for (const char32_t unit : pattern) {
      switch (choice(random)) {
        case 0:
          break;
        case 1:
          text.push_back(pick(any));
          break;
        case 2:
          text.push_back(pick(elsewhere));
          text.push_back(unit);
          break;
        default:
          text.push_back(unit);
      }
    }
    EXPECT_TRUE(sorvane_test::agrees_with_oracle(
        Encoding::kUtf8, utf8_of(pattern), utf8_of(text)))
        << m << " units";
  }
}

// `groups` times nine 'a' and one distinct ideograph, against 10 * groups
// 'a': substituting each ideograph gives the distance `groups`, and no
// alignment does better, since each ideograph costs one. In bytes each
// ideograph costs three.
std::string skewed(int groups) {
  std::string text;
  for (int g = 0; g < groups; ++g) {
    text += std::string(9, 'a') + utf8_of(U'\u4e00' + g);
  }
  return text;
}

TEST(SkewedPattern, OneDistinctCharacterInEveryTenUnits) {
  for (int groups = 1; groups <= 40; ++groups) {
    const std::string a = skewed(groups);
    const std::string b(static_cast<std::size_t>(10 * groups), 'a');
    ASSERT_EQ(oracle_distance(Encoding::kUtf8, a, b), groups);
    ASSERT_EQ(oracle_distance(Encoding::kLatin, a, b), 3 * groups);
    EXPECT_TRUE(gives_distance(Encoding::kUtf8, a, b, groups)) << groups;
  }
  // The ids times the blocks pass 2^13 from 227 groups on and 2^20 from
  // 2,589 on.
  sorvane_test::WholeMatrixDistance whole_matrix;
  for (const int groups :
       {64, 100, 226, 227, 1000, 2000, 2588, 2589, 2600, 3000}) {
    const std::string a = skewed(groups);
    const std::string b(static_cast<std::size_t>(10 * groups), 'a');
    ASSERT_EQ(whole_matrix.utf8(a, b), groups);
    ASSERT_EQ(whole_matrix.latin(a, b), 3 * groups);
    EXPECT_TRUE(gives_distance(Encoding::kUtf8, a, b, groups)) << groups;
    EXPECT_TRUE(gives_distance(Encoding::kLatin, a, b, 3 * groups)) << groups;
  }
}

}  // namespace
