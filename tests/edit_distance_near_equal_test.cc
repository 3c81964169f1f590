// Long texts against copies with few edits, whose distance is sought in
// bands along the diagonal of one word and wider, and in passes over
// blocks when it lies beyond them (long_pair_search.h): distances from 0
// to past the one-word band's width, and around each doubling of it, at
// both ends, over the middle and all over, in texts of up to a mebibyte,
// of letters, CJK and letters with emoji, in both encodings. The oracle is
// the two-row algorithm over a band wide enough for the edits made, which
// is exact there.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/placed_edits.h"
#include "support/reference_utf8.h"
#include "support/text_kinds.h"

namespace {

using sorvane_test::EditedPair;
using sorvane_test::Encoding;
using sorvane_test::KindInEncoding;
using sorvane_test::Mix;
using sorvane_test::Placement;
using sorvane_test::SiteEdit;
using sorvane_test::TextKind;

// The sites of `count` edits in a text of `size` code points, in turn a
// substitution, an insertion and a deletion: in runs at both ends (an
// insertion two past a deletion), evenly over the middle three fifths, or
// evenly over the whole text with the first and last code points among
// them, substituted, so that no common end is left to cut.
std::vector<SiteEdit> edit_sites(Placement placement, int count, int size) {
  if (placement == Placement::kEvenly) {
    return sorvane_test::sites_end_to_end({placement, Mix::kInTurn}, count,
                                          static_cast<std::size_t>(size));
  }
  sorvane_test::SiteRules runs;
  runs.stride = 1;
  return sorvane_test::placed_sites(
      placement, sorvane_test::edit_kinds(Mix::kInTurn, count),
      static_cast<std::size_t>(size), runs);
}

// `length` code points of `kind` against a copy with `edits` edits placed
// as edit_sites says.
EditedPair edited_pair(const TextKind& kind, int length, int edits,
                       Placement placement, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::u32string text = sorvane_test::random_text(kind, length, random);
  const std::u32string copy = sorvane_test::with_edits(
      text, edit_sites(placement, edits, length),
      [&](int) { return kind.brought_in(random); });
  return {sorvane_test::utf8_of(text), sorvane_test::utf8_of(copy),
          edits * kind.bytes_per_edit, edits * kind.units_per_edit};
}

void expect_oracle_distance(Encoding encoding, const EditedPair& pair) {
  EXPECT_TRUE(sorvane_test::agrees_with_banded_oracle(encoding, pair));
}

class NearEqualTexts : public testing::TestWithParam<KindInEncoding> {};

// Every distance from none to past the width of the one-word diagonal
// band, spread over texts just long enough to take it; and at the ends and
// over the middle, around that width.
TEST_P(NearEqualTexts, EveryDistanceUpToPastTheDiagonalBand) {
  const KindInEncoding& c = GetParam();
  for (int edits = 0; edits <= 70; ++edits) {
    SCOPED_TRACE(std::to_string(edits) + " edits spread");
    expect_oracle_distance(c.encoding,
                           edited_pair(c.kind, 1100, edits, Placement::kEvenly,
                                       static_cast<std::uint32_t>(edits)));
  }
  for (const Placement placement :
       {Placement::kBothEnds, Placement::kOverTheMiddle}) {
    for (const int edits : {1, 2, 20, 21, 31, 32, 33, 62, 63, 64, 65, 70}) {
      SCOPED_TRACE(std::to_string(edits) + " edits " +
                   sorvane_test::placement_name(placement));
      expect_oracle_distance(
          c.encoding, edited_pair(c.kind, 3100, edits, placement,
                                  static_cast<std::uint32_t>(edits) + 100));
    }
  }
}

// Distances around each doubling of the one-word width up to eight words,
// which the wider diagonal bands find, and past them, where the passes
// over blocks take over.
TEST_P(NearEqualTexts, DistancesAroundEachDoubling) {
  const KindInEncoding& c = GetParam();
  for (const int edits : {127, 128, 129, 255, 256, 257, 511, 512, 513}) {
    SCOPED_TRACE(std::to_string(edits) + " edits spread");
    expect_oracle_distance(c.encoding,
                           edited_pair(c.kind, 6000, edits, Placement::kEvenly,
                                       static_cast<std::uint32_t>(edits)));
  }
}

// Long texts: just inside and just outside the one-word band at 64 Ki code
// points, and a few edits and one past that band at a mebibyte.
TEST_P(NearEqualTexts, LongTexts) {
  const KindInEncoding& c = GetParam();
  const struct {
    int length;
    int edits;
    Placement placement;
  } long_cases[] = {
      {1 << 16, 2, Placement::kEvenly},   {1 << 16, 31, Placement::kEvenly},
      {1 << 16, 63, Placement::kBothEnds}, {1 << 16, 64, Placement::kEvenly},
      {1 << 20, 6, Placement::kEvenly},   {1 << 20, 64, Placement::kEvenly},
  };
  for (const auto& [length, edits, placement] : long_cases) {
    if (!c.meant && length > (1 << 16) && edits > 6) continue;
    SCOPED_TRACE(std::to_string(length) + " code points, " +
                 std::to_string(edits) + " edits " +
                 sorvane_test::placement_name(placement));
    expect_oracle_distance(c.encoding,
                           edited_pair(c.kind, length, edits, placement, 7));
  }
}

INSTANTIATE_TEST_SUITE_P(KindsAndEncodings, NearEqualTexts,
                         testing::ValuesIn(sorvane_test::kKindsInEncodings),
                         [](const auto& info) {
                           return case_name(info.param);
                         });

}  // namespace
