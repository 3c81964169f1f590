// Long texts against copies with edits placed every way: spread, bunched at
// either end, in the middle or at both, and insertions early with deletions
// late (or the other way round), so that the best alignment leaves the main
// diagonal by half the edits and comes back. The distances sit at and
// around the widths of one, two and four words of band (63 to 66, 127 to
// 129, 255 to 257), and farther out; both ends of every pair
// are substituted, so no common end is cut and the whole pair reaches the
// long-pattern paths. Each kind of text in both encodings, against the
// banded two-row oracle, as wide as the edits can cost.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/distance_agreement.h"
#include "support/placed_edits.h"
#include "support/reference_utf8.h"
#include "support/text_kinds.h"

namespace {

using sorvane_test::EditedPair;
using sorvane_test::Encoding;
using sorvane_test::KindInEncoding;
using sorvane_test::Layout;
using sorvane_test::Mix;
using sorvane_test::Placement;
using sorvane_test::TextKind;

// Substitutions spread; each bunched placement with edits that keep the
// length, that grow its difference and that balance it; and insertions
// early with deletions late, which take the alignment half the edits away
// from the main diagonal and back, and the other way round.
std::vector<Layout> all_layouts() {
  std::vector<Layout> layouts{{Placement::kEvenly, Mix::kSubstitutions}};
  for (const Placement placement : {Placement::kStart, Placement::kEnd,
                                    Placement::kMiddle, Placement::kBothEnds}) {
    for (const Mix mix : {Mix::kSubstitutions, Mix::kEveryThirdInserted,
                          Mix::kInsertionsAndDeletions}) {
      layouts.push_back({placement, mix});
    }
  }
  layouts.push_back(
      {Placement::kFirstQuarterThenEnd, Mix::kInsertionsThenDeletions});
  layouts.push_back(
      {Placement::kStartThenLastQuarter, Mix::kDeletionsThenInsertions});
  return layouts;
}

const std::vector<Layout> kLayouts = all_layouts();

// Bunched edits lie next to each other or one element apart, at random.
sorvane_test::SiteRules random_steps(std::mt19937& random) {
  sorvane_test::SiteRules rules;
  rules.random_steps = &random;
  return rules;
}

// `size` code points of `kind` against a copy with `count` edits: the first
// and last code points substituted, the others laid out as `layout` says.
EditedPair placed_pair(const TextKind& kind, const Layout& layout, int count,
                       int size, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::u32string text = sorvane_test::random_text(kind, size, random);
  const std::u32string copy = sorvane_test::with_edits(
      text,
      sorvane_test::sites_end_to_end(layout, count, text.size(),
                                     random_steps(random)),
      [&](int) { return kind.brought_in(random); });
  return {sorvane_test::utf8_of(text), sorvane_test::utf8_of(copy),
          count * kind.bytes_per_edit, count * kind.units_per_edit};
}

// Edits that bring the distance near `distance` units of the encoding.
int edits_near(const KindInEncoding& c, int distance) {
  const double cost = c.encoding == Encoding::kLatin
                          ? c.kind.mean_bytes_per_edit
                          : c.kind.mean_units_per_edit;
  return static_cast<int>(std::lround(distance / cost));
}

// Each layout at each distance, in texts of `size` code points.
void expect_layouts(const KindInEncoding& c, const std::vector<int>& distances,
                    int size) {
  int previous_count = 0;
  for (const int distance : distances) {
    const int count = edits_near(c, distance);
    // Where an edit costs more than one, neighbouring distances may take
    // as many edits.
    if (count == previous_count) continue;
    previous_count = count;
    for (std::size_t k = 0; k < kLayouts.size(); ++k) {
      SCOPED_TRACE(std::to_string(count) + " edits, " +
                   sorvane_test::layout_name(kLayouts[k]) + ", in " +
                   std::to_string(size) + " code points");
      const auto seed = static_cast<std::uint32_t>(count * 100 + k);
      EXPECT_TRUE(sorvane_test::agrees_with_banded_oracle(
          c.encoding, placed_pair(c.kind, kLayouts[k], count, size, seed)));
    }
  }
}

class PlacedEdits : public testing::TestWithParam<KindInEncoding> {};

TEST_P(PlacedEdits, EveryLayoutAroundTheWidths) {
  expect_layouts(GetParam(), {63, 64, 65, 66, 127, 128, 129, 255, 256, 257},
                 3000);
}

// Around the widths of three, six and eight words, and far past them in a
// longer text.
TEST_P(PlacedEdits, EveryLayoutFartherOut) {
  expect_layouts(GetParam(), {191, 192, 300, 383, 384, 511, 512, 513}, 4000);
  expect_layouts(GetParam(), {1000}, 6000);
}

// Long texts, where every pass over the pair runs 20,000 columns: distances
// just past one word of band and just past two.
TEST_P(PlacedEdits, LongTexts) { expect_layouts(GetParam(), {64, 129}, 20000); }

int units_of(Encoding encoding, char32_t c) {
  if (encoding == Encoding::kLatin) {
    return static_cast<int>(sorvane_test::utf8_of(c).size());
  }
  return c > 0xFFFF ? 2 : 1;
}

int units_of(Encoding encoding, const std::string& text) {
  if (encoding == Encoding::kLatin) return static_cast<int>(text.size());
  return static_cast<int>(sorvane_test::reference_utf8_units(text).size());
}

// Copies that differ only by insertions, of `difference` units in all: one
// before the first code point, one after the last, and the others bunched
// at the start. The distance is the length difference, which no alignment
// can beat and the insertions make.
TEST_P(PlacedEdits, LengthDifferenceAlone) {
  const KindInEncoding& c = GetParam();
  const int size = 3000;
  for (const int difference :
       {62, 63, 64, 65, 126, 127, 128, 129, 254, 255, 256, 257}) {
    SCOPED_TRACE(std::to_string(difference) + " units inserted");
    std::mt19937 random(static_cast<std::uint32_t>(difference));
    const std::u32string text = sorvane_test::random_text(c.kind, size, random);
    std::u32string inserted;
    for (int left = difference; left > 0;) {
      char32_t brought_in = c.kind.brought_in(random);
      // A digit, one unit in either encoding, when the code point is wider
      // than what is left.
      if (units_of(c.encoding, brought_in) > left) {
        brought_in = sorvane_test::digit(random);
      }
      inserted.push_back(brought_in);
      left -= units_of(c.encoding, brought_in);
    }
    sorvane_test::SiteRules rules = random_steps(random);
    rules.at_both_ends = true;
    const auto edits = sorvane_test::placed_sites(
        Placement::kStart,
        sorvane_test::edit_kinds(Mix::kInsertions,
                                 static_cast<int>(inserted.size())),
        text.size(), rules);
    const std::string a = sorvane_test::utf8_of(text);
    const std::string b = sorvane_test::utf8_of(sorvane_test::with_edits(
        text, edits, sorvane_test::in_turn(inserted)));
    ASSERT_EQ(units_of(c.encoding, b) - units_of(c.encoding, a), difference);
    EXPECT_TRUE(sorvane_test::gives_distance(c.encoding, a, b, difference));
  }
}

// Texts with nothing in common but their kind, against the full two-row
// algorithm: a pattern just past one word, and one just past the length
// from which the diagonal bands are tried first.
TEST_P(PlacedEdits, UnrelatedTexts) {
  const KindInEncoding& c = GetParam();
  std::mt19937 random(11);
  const std::string text =
      sorvane_test::utf8_of(sorvane_test::random_text(c.kind, 1100, random));
  for (const int size : {65, 1030}) {
    SCOPED_TRACE(std::to_string(size) + " code points against 1100");
    EXPECT_TRUE(sorvane_test::agrees_with_oracle(
        c.encoding,
        sorvane_test::utf8_of(sorvane_test::random_text(c.kind, size, random)),
        text));
  }
}

INSTANTIATE_TEST_SUITE_P(KindsAndEncodings, PlacedEdits,
                         testing::ValuesIn(sorvane_test::kKindsInEncodings),
                         [](const auto& info) {
                           return case_name(info.param);
                         });

}  // namespace
