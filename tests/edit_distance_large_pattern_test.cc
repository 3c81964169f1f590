// Long patterns on both sides of each size at which their table of match
// words changes (kernel/path_choice.h), through the functor. The pattern
// is the shorter side once the common ends are cut; the pairs at the
// limits share no end, so their pattern is the whole shorter text, cut
// into 64-unit blocks.
//
// 16-bit units (UTF-8 mode, unless every unit of the pair is below 256)
// take a table per byte of the unit, the plane table, while it has at
// most 2^17 words: 256 rows for the low byte, one for each high byte in
// the pattern and one of zeros, times the blocks. Longer patterns take
// unit ids, one for each distinct unit and 0 for all others; their table
// is dense while the ids times the blocks stay within 2^20 words for at
// most 257 ids, else sparse. A plane table has at most 513 rows, so ids
// come at 256 blocks at the earliest, where more than 257 ids already pass
// 2^13 words: the 2^13-word limit of large alphabets is out of reach of
// 16-bit patterns, whose ids beyond 257 are always sparse.
//
// Bytes (Latin mode), and 16-bit units where every unit of the pair is
// below 256, take byte ids, at most 257: a dense table while the ids times
// the blocks stay within 2^20 words, else a sparse one.
//
// The pairs at those limits lie farther apart than the diagonal bands,
// which need no table, can settle (diagonal_reach), so that the passes
// over blocks build the table. The whole-matrix pass
// (support/whole_matrix_distance.h) gives their distance, or the
// construction of the pair (support/placed_edits.h) where the pattern is
// too long even for that. Then skewed patterns, of one unit in every block
// and rare ones, on both sides of a limit; units that agree in a byte;
// and copies of patterns of distinct units around the sizes where the
// diagonal bands widen.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "custom_ops/edit_distance/kernel/path_choice.h"
#include "gtest/gtest.h"
#include "support/distance_agreement.h"
#include "support/placed_edits.h"
#include "support/reference_utf8.h"
#include "support/whole_matrix_distance.h"

namespace {

namespace kernel = qorv::functor::kernel;
using sorvane_test::Encoding;
using sorvane_test::gives_distance;
using sorvane_test::oracle_distance;
using sorvane_test::utf8_of;

// The sizes of the cases below are worked out from these limits; they
// move with them.
static_assert(kernel::kPlaneTableWordLimit == std::size_t{1} << 17);
static_assert(kernel::kDenseTableWordLimit == std::size_t{1} << 20);
static_assert(kernel::kLargeAlphabetWordLimit == std::size_t{1} << 13);
static_assert(kernel::kSmallAlphabetIds == 257);
static_assert(kernel::kDiagonalBandFrom == 1024);
static_assert(kernel::kWidestDiagonalBand == 16);
static_assert(kernel::kBlockEighthsPerDiagonalWord == 64);

// The largest distance that the diagonal bands can settle for a pattern
// of `units`: 0 up to 1,024 units, which try none; beyond, bands of 1 to 8
// or 16 words of 64 rows while the pattern has 8 blocks per word, a band
// of k words settling distances up to 64k - 1, or 64k when it runs to its
// end.
int diagonal_reach(int units) {
  if (units <= 1024) return 0;
  const int by_size = (units + 63) / 64 / 8;
  const int words = by_size >= 16 ? 16 : std::min(by_size, 8);
  return 64 * words;
}

// The bytes of `text` in "latin" mode, each code point below 256 as one
// byte, or its UTF-8.
std::string encoded(Encoding encoding, std::u32string_view text) {
  if (encoding == Encoding::kUtf8) return utf8_of(text);
  std::string bytes;
  for (const char32_t c : text) bytes.push_back(static_cast<char>(c));
  return bytes;
}

// `count` code points from `first` on.
std::u32string run_of(char32_t first, int count) {
  std::u32string text;
  for (int i = 0; i < count; ++i) text.push_back(first + i);
  return text;
}

// `count` units, each with a high byte of its own: U+4E00, U+4F01, ...
std::u32string own_high_bytes(int count) {
  std::u32string units;
  for (int k = 0; k < count; ++k) units.push_back(U'\u4e00' + 0x101 * k);
  return units;
}

// `length` units of `alphabet`: the alphabet in order, so that every one
// of its units is in the pattern, then units drawn at random, one in 32
// from the second half of the alphabet and the others from the first, so
// that a sparse table holds both dense rows, for units found in at least
// half of the blocks, and entries by block for the rarer ones.
std::u32string pattern_over(const std::u32string& alphabet, int length) {
  std::u32string pattern = alphabet.substr(0, length);
  std::mt19937 random(static_cast<std::uint32_t>(length));
  const std::size_t half = alphabet.size() / 2;
  std::uniform_int_distribution<std::size_t> common(0, half - 1);
  std::uniform_int_distribution<std::size_t> rare(half, alphabet.size() - 1);
  std::uniform_int_distribution<int> one_in_32(0, 31);
  while (static_cast<int>(pattern.size()) < length) {
    pattern.push_back(alphabet[one_in_32(random) == 0 ? rare(random)
                                                       : common(random)]);
  }
  return pattern;
}

// A copy of `pattern` with about `changes` changes at random places, each
// bringing in a unit of the pattern from anywhere, so that matches lie off
// the diagonal: a unit substituted, or one inserted before it, each twice
// as often as one dropped, so that the copy is the longer side. Its first
// and last units differ from the pattern's, so that the pair shares no
// end.
std::u32string scrambled_copy(const std::u32string& pattern, int changes) {
  const int length = static_cast<int>(pattern.size());
  std::mt19937 random(static_cast<std::uint32_t>(length + changes));
  std::uniform_int_distribution<int> any_unit(0, length - 1);
  std::uniform_int_distribution<int> choice(0, length - 1);
  const auto unit_other_than = [&](char32_t unit) {
    char32_t other = unit;
    while (other == unit) other = pattern[any_unit(random)];
    return other;
  };
  std::u32string copy;
  for (const char32_t unit : pattern) {
    const int roll = choice(random);
    if (roll >= changes) {
      copy.push_back(unit);
    } else if (roll % 5 == 0) {
      // dropped
    } else if (roll % 5 <= 2) {
      copy.push_back(pattern[any_unit(random)]);
    } else {
      copy.push_back(pattern[any_unit(random)]);
      copy.push_back(unit);
    }
  }
  copy.front() = unit_other_than(pattern.front());
  copy.back() = unit_other_than(pattern.back());
  return copy;
}

// A pattern of `length` units of `alphabet` and a scrambled copy of it
// with about `changes` changes; `table` is what the pattern takes.
struct TableCase {
  const char* name;
  const char* table;
  Encoding encoding;
  std::u32string alphabet;
  int length;
  int changes;
};

void PrintTo(const TableCase& c, std::ostream* out) {
  *out << sorvane_test::encoding_name(c.encoding) << ", "
       << c.alphabet.size() << " distinct units, " << c.length
       << " units: " << c.table;
}

class ScrambledCopies : public testing::TestWithParam<TableCase> {};

std::string case_name(const testing::TestParamInfo<TableCase>& info) {
  return info.param.name;
}

TEST_P(ScrambledCopies, AgreeWithTheWholeMatrix) {
  const TableCase& c = GetParam();
  const std::u32string pattern = pattern_over(c.alphabet, c.length);
  const std::u32string copy = scrambled_copy(pattern, c.changes);
  ASSERT_GT(copy.size(), pattern.size());
  const std::string a = encoded(c.encoding, pattern);
  const std::string b = encoded(c.encoding, copy);
  sorvane_test::WholeMatrixDistance whole_matrix;
  const int expected = c.encoding == Encoding::kUtf8 ? whole_matrix.utf8(a, b)
                                                     : whole_matrix.latin(a, b);
  // The two-row algorithm checks the whole-matrix pass where it is quick.
  if (c.length <= 2048) {
    ASSERT_EQ(oracle_distance(c.encoding, a, b), expected);
  }
  ASSERT_GT(expected, diagonal_reach(c.length));
  EXPECT_TRUE(gives_distance(c.encoding, a, b, expected));
}

// The words of each table: ids x blocks for a dense one, rows x blocks for
// a plane table; for a sparse one, what a dense table would have taken.
// Byte ids stay dense past 2^13 words, where more ids of other units
// give way to a sparse table, whatever the bytes: every byte value (257
// ids), 100 of them, and 64 or 65.
INSTANTIATE_TEST_SUITE_P(
    ByteIds, ScrambledCopies,
    testing::Values(
        // Every byte value, 257 ids: 31 and 32 blocks.
        TableCase{"EveryByteDense", "dense, 7,967 words", Encoding::kLatin,
                  run_of(0, 256), 1984, 400},
        TableCase{"EveryByteDensePast2To13", "dense, 8,224 words",
                  Encoding::kLatin, run_of(0, 256), 1985, 400},
        // 127 blocks: 65, 66 and 101 ids.
        TableCase{"64BytesDensePast2To13", "dense, 8,255 words",
                  Encoding::kLatin, run_of(0x80, 64), 8128, 900},
        TableCase{"65BytesDensePast2To13", "dense, 8,382 words",
                  Encoding::kLatin, run_of(0x80, 65), 8128, 900},
        TableCase{"100BytesDensePast2To13", "dense, 12,827 words",
                  Encoding::kLatin, run_of(0x20, 100), 8128, 900},
        // The same bytes as UTF-8 units below 256 take the same tables.
        TableCase{"EveryUnitBelow256Dense", "dense, 7,967 words",
                  Encoding::kUtf8, run_of(0, 256), 1984, 400},
        TableCase{"EveryUnitBelow256DensePast2To13", "dense, 8,224 words",
                  Encoding::kUtf8, run_of(0, 256), 1985, 400}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    UnitTables, ScrambledCopies,
    testing::Values(
        // 64 units with a high byte each: 321 rows, 408 blocks; at 409
        // blocks, 65 ids.
        TableCase{"64UnitsPlane", "plane, 130,968 words", Encoding::kUtf8,
                  own_high_bytes(64), 26112, 1600},
        TableCase{"64UnitsDenseIds", "dense ids, 26,585 words",
                  Encoding::kUtf8, own_high_bytes(64), 26113, 1600},
        // 65 such units: 322 rows, 407 blocks; at 408 blocks, 66 ids.
        TableCase{"65UnitsPlane", "plane, 131,054 words", Encoding::kUtf8,
                  own_high_bytes(65), 26048, 1600},
        TableCase{"65UnitsDenseIds", "dense ids, 26,928 words",
                  Encoding::kUtf8, own_high_bytes(65), 26049, 1600},
        // 256 ideographs of one high byte: 258 rows, 508 blocks; at 509
        // blocks, 257 ids, the most a dense table takes past 2^13 words.
        TableCase{"256UnitsPlane", "plane, 131,064 words", Encoding::kUtf8,
                  run_of(U'\u4e00', 256), 32512, 1600},
        TableCase{"256UnitsDenseIds", "dense ids, 130,813 words",
                  Encoding::kUtf8, run_of(U'\u4e00', 256), 32513, 1600},
        // 257 of two high bytes: 259 rows, 506 blocks; at 507 blocks, 258
        // ids.
        TableCase{"257UnitsPlane", "plane, 131,054 words", Encoding::kUtf8,
                  run_of(U'\u4e00', 257), 32384, 1600},
        TableCase{"257UnitsSparseIds", "sparse ids (130,806)",
                  Encoding::kUtf8, run_of(U'\u4e00', 257), 32385, 1600},
        // All units distinct, from U+4E00: 351 rows, 373 blocks; at 23,873
        // units, 374 blocks and 23,874 ids.
        TableCase{"DistinctUnitsPlane", "plane, 130,923 words",
                  Encoding::kUtf8, run_of(U'\u4e00', 23872), 23872, 1600},
        TableCase{"DistinctUnitsSparseIds", "sparse ids (8,928,876)",
                  Encoding::kUtf8, run_of(U'\u4e00', 23873), 23873, 1600}),
    case_name);

// Ids stay dense up to 2^20 words: for 64 distinct units (65 ids) 16,131
// blocks, 1,048,515 words, where 16,132 blocks would take 1,048,580; for
// 255 distinct bytes (256 ids) 4,096 blocks, 2^20 words; for 256 distinct
// 16-bit units (257 ids) 4,080 blocks, 1,048,560 words, where 4,081 would
// take 1,048,817. Those are bytes, or 16-bit units whose plane table has
// long passed 2^17 words. Copies with 1,200 foreign edits, every third an
// insertion, bunched at the start but for the last, which takes the last
// unit: no common end, and the distance 1,200 by construction. (Bunched,
// the bands give up within a few thousand columns, and the passes over
// blocks narrow after the bunch: edits spread over the whole text cost an
// emulated processor several times as long.)
TEST(DenseIdTables, BothSidesOf2To20Words) {
  struct Side {
    Encoding encoding;
    std::u32string alphabet;
    std::u32string foreign;
    int last_dense;  // units
  };
  const Side sides[] = {
      {Encoding::kLatin, run_of(0x80, 64), U"x\u00e9#", 1032384},
      {Encoding::kUtf8, own_high_bytes(64), U"x\u00e9\uac00", 1032384},
      {Encoding::kLatin, run_of(0, 255), U"\u00ff", 262144},
      {Encoding::kUtf8, run_of(U'\u4e00', 256), U"x\u00e9\uac00", 261120},
  };
  constexpr int kEdits = 1200;
  const sorvane_test::Layout at_the_start{
      sorvane_test::Placement::kStart, sorvane_test::Mix::kEveryThirdInserted};
  for (const Side& side : sides) {
    for (const int length : {side.last_dense, side.last_dense + 1}) {
      ASSERT_GT(kEdits, diagonal_reach(length));
      const std::u32string pattern = pattern_over(side.alphabet, length);
      const std::u32string copy = sorvane_test::with_edits(
          pattern,
          sorvane_test::sites_end_to_end(at_the_start, kEdits, pattern.size()),
          sorvane_test::in_turn(side.foreign));
      EXPECT_TRUE(gives_distance(side.encoding, encoded(side.encoding, pattern),
                                 encoded(side.encoding, copy), kEdits))
          << length << " units";
    }
  }
}

struct Edits {
  int substituted;
  int inserted;
  const sorvane_test::SeparatePlacements& placements;
};

// Copies of patterns of distinct ideographs with foreign edits, in the
// middle, at both ends and spread: up to 1,024 units the plane table;
// beyond, the diagonal bands where the distance is within their reach,
// which grows with the pattern (bands of 8 words from 4,033 units and of
// 16 from 8,129), and the plane table past it. Up to 1,025 units the
// two-row algorithm checks the construction too.
TEST(DistinctUnitPatterns, EditedCopiesAroundTheBandSizes) {
  using sorvane_test::kSeparateAtTheEnds;
  using sorvane_test::kSeparateInTheMiddle;
  using sorvane_test::kSeparateSpread;
  const Edits edit_sets[] = {
      {0, 1, kSeparateSpread},        {2, 1, kSeparateAtTheEnds},
      {40, 8, kSeparateSpread},       {30, 500, kSeparateInTheMiddle},
      {700, 300, kSeparateSpread},
  };
  constexpr std::u32string_view kForeign = U"x\u00e9\uac00";
  sorvane_test::WholeMatrixDistance whole_matrix;
  for (const int m : {300, 900, 1024, 1025, 4032, 4033, 8128, 8129, 10000}) {
    const std::u32string pattern = run_of(U'\u4e00', m);
    for (const Edits& e : edit_sets) {
      const auto edits = sorvane_test::separate_sites(
          e.placements, e.substituted, e.inserted, pattern.size());
      if (!edits) continue;
      const std::string text = utf8_of(sorvane_test::with_edits(
          pattern, *edits, sorvane_test::in_turn(kForeign)));
      const int constructed = e.substituted + e.inserted;
      if (m <= 1025) {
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

// Patterns of about 1,024 units and more whose units agree in their low
// byte (U+0141, U+0241, ...) or their high byte (U+4101, U+4102, ...), in
// texts that also hold units of both kinds that the pattern lacks: a table
// keyed by part of a unit takes one for another. Up to 1,500 units the
// plane table; at 27,000, past 2^17 words of it, unit ids from a hash
// table and a sparse table.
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
  sorvane_test::WholeMatrixDistance whole_matrix;
  for (const int m : {1000, 1024, 1025, 1100, 1500, 27000}) {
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
    const std::string a = utf8_of(pattern);
    const std::string b = utf8_of(text);
    const int expected = whole_matrix.utf8(a, b);
    if (m <= 1500) {
      ASSERT_EQ(oracle_distance(Encoding::kUtf8, a, b), expected);
    }
    ASSERT_GT(expected, diagonal_reach(m));
    EXPECT_TRUE(gives_distance(Encoding::kUtf8, a, b, expected))
        << m << " units";
  }
}

// A skewed pattern: one unit, 'a', in every block, and rare units, each in
// a block or a few: `groups` groups of `group_units` - 1 'a' and a rare
// unit, rare(g) for group g. Against kMoreA more 'a' than it has units the
// distance is groups + kMoreA: each rare unit and each 'a' too many costs
// one, and no alignment pays less, since every 'a' of the longer side that
// no 'a' of the pattern meets costs one. The longer 'a' side keeps the
// skewed side the pattern in both orders. In a sparse table the 'a' takes
// a dense row of words, the rare units entries by block.
constexpr int kMoreA = 64;

template <typename Rare>
std::u32string skewed(int groups, int group_units, Rare rare) {
  std::u32string text;
  for (int g = 0; g < groups; ++g) {
    text.append(static_cast<std::size_t>(group_units - 1), U'a');
    text.push_back(rare(g));
  }
  return text;
}

// The construction against the two-row algorithm for 1 to 40 groups, then
// the functor against the whole-matrix pass for `long_groups`.
template <typename Rare>
void expect_skewed_distances(Encoding encoding, int group_units, Rare rare,
                             std::initializer_list<int> long_groups) {
  const auto pair = [&](int groups) {
    const std::u32string pattern = skewed(groups, group_units, rare);
    const std::u32string text(pattern.size() + kMoreA, U'a');
    return std::make_pair(encoded(encoding, pattern), encoded(encoding, text));
  };
  for (int groups = 1; groups <= 40; ++groups) {
    const auto [pattern, text] = pair(groups);
    ASSERT_EQ(oracle_distance(encoding, pattern, text), groups + kMoreA);
  }
  sorvane_test::WholeMatrixDistance whole_matrix;
  for (const int groups : long_groups) {
    const auto [pattern, text] = pair(groups);
    const int expected = groups + kMoreA;
    ASSERT_EQ(encoding == Encoding::kUtf8 ? whole_matrix.utf8(pattern, text)
                                          : whole_matrix.latin(pattern, text),
              expected);
    // The common prefix, group_units - 1 'a', is cut from the pattern.
    ASSERT_GT(expected, diagonal_reach(group_units * groups - group_units + 1));
    EXPECT_TRUE(gives_distance(encoding, pattern, text, expected))
        << groups << " groups";
  }
}

// UTF-8: groups of ten units, a distinct ideograph from U+4E00 in each.
// The pattern has 10 x groups - 9 units; its plane table has 258 +
// ceil(groups / 256) rows (the high bytes of 'a' and of the ideographs,
// and the row of zeros): 130,893 words at 3,092 groups (483 blocks),
// 131,164 at 3,093 (484 blocks), where the pattern takes 3,095 ids, a
// sparse table.
TEST(SkewedPattern, UnitIds) {
  const auto ideograph = [](int g) { return U'\u4e00' + g; };
  expect_skewed_distances(Encoding::kUtf8, 10, ideograph,
                          {64, 100, 1000, 2000, 3092, 3093});
}

// Latin: groups of eight bytes, the rare one the next byte value other
// than 'a' in turn. The pattern has 8 x groups - 7 bytes and groups + 2
// ids up to 255 groups: at 254 groups, 32 blocks of 256 ids, 8,192 words;
// at 255, 257 ids, and at 1,000 groups 125 blocks of them, 32,125 words:
// all dense tables, as byte ids are up to 2^20 words.
TEST(SkewedPattern, ByteIds) {
  const auto rare_byte = [](int g) {
    const char32_t byte = static_cast<char32_t>(g % 255);
    return byte < U'a' ? byte : byte + 1;
  };
  expect_skewed_distances(Encoding::kLatin, 8, rare_byte,
                          {64, 100, 254, 255, 1000});
}

}  // namespace
