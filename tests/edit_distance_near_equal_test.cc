// Long texts against copies with few edits, whose distance is first sought
// in bands of one word and wider along the diagonal, and in the block
// passes when it lies beyond them: distances from 0 to past the one-word
// band's width, and around each doubling of it, at both ends, in the middle and all over, in
// texts of up to a mebibyte, of letters, CJK and letters with emoji, in
// both encodings. The oracle is the two-row algorithm over a band wide
// enough for the edits made, which is exact there.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/foreign_edits.h"
#include "support/reference_utf8.h"
#include "support/text_kinds.h"

namespace {

using sorvane_test::EditedPair;
using sorvane_test::Encoding;
using sorvane_test::KindInEncoding;
using sorvane_test::Placement;
using sorvane_test::TextKind;

// Where the k-th of `count` edits goes in a text of `size` code points: in
// runs at both ends, evenly over the middle third, or evenly over the whole
// text with the first and last code points among them, so that no common
// end is left to cut.
int edit_place(Placement placement, int k, int count, int size) {
  switch (placement) {
    case Placement::kEnds:
      return k % 2 == 0 ? k / 2 : size - 1 - k / 2;
    case Placement::kMiddle:
      return size / 3 + static_cast<int>(std::int64_t{k} * (size / 3) / count);
    default:
      return count == 1
                 ? 0
                 : static_cast<int>(std::int64_t{k} * (size - 1) / (count - 1));
  }
}

// `length` code points of `kind` against a copy with `edits` edits, in turn
// a substitution, an insertion and a deletion; the ends of a spread
// placement are substituted.
EditedPair edited_pair(const TextKind& kind, int length, int edits,
                       Placement placement, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::u32string text = sorvane_test::random_text(kind, length, random);
  // Applied from the last place to the first, so that earlier places hold.
  std::vector<std::pair<int, int>> places;  // (place, kind of edit)
  for (int k = 0; k < edits; ++k) {
    const bool at_an_end =
        placement == Placement::kSpread && (k == 0 || k == edits - 1);
    places.emplace_back(edit_place(placement, k, edits, length),
                        at_an_end ? 0 : k % 3);
  }
  std::sort(places.rbegin(), places.rend());
  std::u32string copy = text;
  for (const auto& [place, edit] : places) {
    const auto at = static_cast<std::size_t>(place);
    if (edit == 0) {
      copy[at] = kind.brought_in(random);
    } else if (edit == 1) {
      copy.insert(at, 1, kind.brought_in(random));
    } else {
      copy.erase(at, 1);
    }
  }
  return {sorvane_test::utf8_of(text), sorvane_test::utf8_of(copy),
          edits * kind.bytes_per_edit, edits * kind.units_per_edit};
}

void expect_oracle_distance(Encoding encoding, const EditedPair& pair) {
  EXPECT_TRUE(sorvane_test::agrees_with_banded_oracle(encoding, pair));
}

class NearEqualTexts : public testing::TestWithParam<KindInEncoding> {};

// Every distance from none to past the width of the diagonal band, spread
// over texts just long enough to take it; and at the ends and in the
// middle, around that width.
TEST_P(NearEqualTexts, EveryDistanceUpToPastTheDiagonalBand) {
  const KindInEncoding& c = GetParam();
  for (int edits = 0; edits <= 70; ++edits) {
    SCOPED_TRACE(std::to_string(edits) + " edits spread");
    expect_oracle_distance(c.encoding,
                           edited_pair(c.kind, 1100, edits, Placement::kSpread,
                                       static_cast<std::uint32_t>(edits)));
  }
  for (const Placement placement : {Placement::kEnds, Placement::kMiddle}) {
    for (const int edits : {1, 2, 20, 21, 31, 32, 33, 62, 63, 64, 65, 70}) {
      SCOPED_TRACE(std::to_string(edits) + " edits at " +
                   sorvane_test::placement_name(placement));
      expect_oracle_distance(
          c.encoding, edited_pair(c.kind, 3100, edits, placement,
                                  static_cast<std::uint32_t>(edits) + 100));
    }
  }
}

// Distances around each doubling of the width, which the block passes
// find after the diagonal band has given up.
TEST_P(NearEqualTexts, DistancesAroundEachDoubling) {
  const KindInEncoding& c = GetParam();
  for (const int edits : {127, 128, 129, 255, 256, 257, 511, 512, 513}) {
    SCOPED_TRACE(std::to_string(edits) + " edits spread");
    expect_oracle_distance(c.encoding,
                           edited_pair(c.kind, 6000, edits, Placement::kSpread,
                                       static_cast<std::uint32_t>(edits)));
  }
}

// Long texts: just inside and just outside the band at 64 Ki code points,
// and a few edits and one past the band at a mebibyte.
TEST_P(NearEqualTexts, LongTexts) {
  const KindInEncoding& c = GetParam();
  const struct {
    int length;
    int edits;
    Placement placement;
  } long_cases[] = {
      {1 << 16, 2, Placement::kSpread}, {1 << 16, 31, Placement::kSpread},
      {1 << 16, 63, Placement::kEnds},  {1 << 16, 64, Placement::kSpread},
      {1 << 20, 6, Placement::kSpread}, {1 << 20, 64, Placement::kSpread},
  };
  for (const auto& [length, edits, placement] : long_cases) {
    if (!c.meant && length > (1 << 16) && edits > 6) continue;
    SCOPED_TRACE(std::to_string(length) + " code points, " +
                 std::to_string(edits) + " edits at " +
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
