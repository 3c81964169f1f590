// Long texts, whose distance is sought in bands around the diagonal of
// growing limits, the last exact (long_pair_search.h): diagonal bands and
// passes over 64-row blocks, each of which gives the distance only when it
// holds it. Texts of hundreds to thousands of units whose distance lies
// just below, at and just above one word, the first pass's allowance
// beyond the length difference (first_try_slack), and twice and four
// times it, and alignments that run along the edge of a band. Bytes
// ("latin" and all-ASCII "utf-8") and decoded UTF-8; always the same
// number as the two-row algorithm, both ways round.

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "custom_ops/edit_distance/kernel/long_pair_search.h"
#include "gtest/gtest.h"
#include "support/distance_agreement.h"
#include "support/placed_edits.h"
#include "support/reference_utf8.h"

namespace {

using sorvane_test::Encoding;
using sorvane_test::gives_distance;
using sorvane_test::oracle_distance;
using sorvane_test::SeparatePlacements;
using sorvane_test::utf8_of;

// Letters that texts are made of, and foreign ones that they never hold.
struct Letters {
  const char* name;
  std::u32string common;
  std::u32string foreign;
  bool ascii;
};

const Letters kAscii{"ascii", U"abcdefghijklmnopqrstuvwxyz",
                     U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true};
// Units below 128, below 256 and above 255, of one, two and three bytes.
const Letters kMixed{
    "utf8",
    U"abcdefghij\u00e9\u00e8\u00fc\u00df\u0100\u0151\u0416\u4e2d\u65e5"
    U"\u672c\u8a9e\u0800",
    U"XYZ\u00d8\u00c6\u0429\u3042\uac00\uffe5", false};

std::u32string random_text(const Letters& letters, int length,
                           std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> pick(0,
                                                  letters.common.size() - 1);
  std::u32string text;
  for (int i = 0; i < length; ++i) text.push_back(letters.common[pick(random)]);
  return text;
}

// The pair against the two-row algorithm: ASCII texts in both encodings,
// the others decoded. When the construction of the pair gives its distance
// (`constructed` >= 0), the oracle must find that same number first.
void expect_oracle_distance(const Letters& letters, const std::u32string& a,
                            const std::u32string& b, int constructed = -1) {
  const std::string a_text = utf8_of(a);
  const std::string b_text = utf8_of(b);
  const Encoding encoding = letters.ascii ? Encoding::kLatin : Encoding::kUtf8;
  const int expected = oracle_distance(encoding, a_text, b_text);
  if (constructed >= 0) {
    ASSERT_EQ(expected, constructed) << "construction";
  }
  EXPECT_TRUE(gives_distance(encoding, a_text, b_text, expected));
  if (letters.ascii) {
    EXPECT_TRUE(gives_distance(Encoding::kUtf8, a_text, b_text, expected));
  }
}

// What the first pass over blocks allows beyond the length difference for
// a pattern of m units, when no diagonal band came before it.
int first_slack(int m) { return qorv::functor::kernel::first_try_slack(m); }

// Distances beyond the length difference worth trying on a pattern of m
// units: none, one, around one word, and one below, at and one above the
// first pass's allowance and twice and four times it.
std::set<int> excess_distances(int m) {
  std::set<int> values = {0, 1, 63, 64, 65};
  for (const int width : {first_slack(m), 2 * first_slack(m),
                          4 * first_slack(m)}) {
    values.insert({width - 1, width, width + 1});
  }
  return values;
}

using BandParameters = std::tuple<Letters, SeparatePlacements, int>;

class EditedCopies : public testing::TestWithParam<BandParameters> {};

// A pattern against a copy of it with foreign substitutions (the distance
// beyond the length difference) and `extra` foreign insertions (the length
// difference), placed at both ends, in the middle or all over; each
// distance that the placement fits.
TEST_P(EditedCopies, DistancesAroundEachBandWidth) {
  const auto& [letters, placements, extra] = GetParam();
  std::mt19937 random(static_cast<std::uint32_t>(extra) + 7);
  for (const int m : {128, 256, 512, 1900}) {
    const std::u32string pattern = random_text(letters, m, random);
    for (const int excess : excess_distances(m)) {
      const auto edits = sorvane_test::separate_sites(
          placements, excess, extra, pattern.size());
      if (!edits) continue;
      const std::u32string text =
          sorvane_test::with_edits(pattern, *edits,
                                   sorvane_test::in_turn(letters.foreign));
      SCOPED_TRACE("pattern of " + std::to_string(m) + ", " +
                   std::to_string(excess) + " substitutions");
      expect_oracle_distance(letters, pattern, text, excess + extra);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    LengthDifferences, EditedCopies,
    testing::Combine(testing::Values(kAscii, kMixed),
                     testing::ValuesIn(sorvane_test::kSeparatePlacements),
                     testing::Values(0, 1100)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             std::get<1>(info.param).name +
             "_longerBy" + std::to_string(std::get<2>(info.param));
    });

// head + middle against middle + tail, the head and the tail of k foreign
// letters (or the other way round): the best alignment runs k off the
// diagonal for the whole length, just inside or just outside a band.
using ShiftParameters = std::tuple<Letters, bool>;

class ShiftedAlignments : public testing::TestWithParam<ShiftParameters> {};

TEST_P(ShiftedAlignments, AlongTheEdgeOfEachBand) {
  const auto& [letters, head_first] = GetParam();
  std::mt19937 random(head_first ? 1 : 2);
  const std::u32string middle = random_text(letters, 1900, random);
  for (const int k : {31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257,
                      511, 512, 513}) {
    std::u32string head;
    std::u32string tail;
    for (int i = 0; i < k; ++i) {
      head.push_back(letters.foreign[i % letters.foreign.size()]);
      tail.push_back(letters.foreign[(i * 7 + 3) % letters.foreign.size()]);
    }
    SCOPED_TRACE("shifted by " + std::to_string(k));
    if (head_first) {
      expect_oracle_distance(letters, head + middle, middle + tail);
    } else {
      expect_oracle_distance(letters, middle + head, tail + middle);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Directions, ShiftedAlignments,
    testing::Combine(testing::Values(kAscii, kMixed), testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_headCut" : "_tailCut");
    });

}  // namespace
