// Long texts against copies with edits placed every way: spread, bunched at
// either end, in the middle or at both, and insertions early with deletions
// late (or the other way round), so that the best alignment leaves the main
// diagonal by half the edits and comes back. The distances sit at and
// around the widths of one, two and four words of band (63 to 66, 127 to
// 129, 255 to 257), and farther out; both ends of every pair
// are substituted, so no common end is cut and the whole pair reaches the
// long-pattern paths. Each kind of text in both encodings, against the
// banded two-row oracle, as wide as the edits can cost.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "support/distance_agreement.h"
#include "support/reference_utf8.h"
#include "support/text_kinds.h"

namespace {

using sorvane_test::EditedPair;
using sorvane_test::Encoding;
using sorvane_test::KindInEncoding;
using sorvane_test::TextKind;

enum class EditKind { kSubstitution, kInsertion, kDeletion };

struct Edit {
  int at;  // index into the text; an insertion goes before it
  EditKind kind;
};

// Where the edits go, besides the substitutions at both ends.
enum class Where {
  kSpread,                // evenly over the whole text
  kStart,                 // bunched from the second code point on
  kEnd,                   // bunched up to the last but one
  kMiddle,                // bunched around the middle
  kBothEnds,              // half bunched at each end
  kEarlyThenLate,         // the first half over the first quarter, the second
                          // bunched at the end
  kStartThenLastQuarter,  // the first half bunched at the start, the second
                          // over the last quarter
};

// In the order of Where.
const char* const kWhereNames[] = {"spread",
                                   "start",
                                   "end",
                                   "middle",
                                   "both ends",
                                   "first quarter, then end",
                                   "start, then last quarter"};

// What the placed edits are, in turn along the text.
enum class Mix {
  kSubstitutions,
  kEveryThirdInserted,  // the length difference grows with the edits
  kInsertionsAndDeletions,
  kInsertionsThenDeletions,  // the first half, then the second
  kDeletionsThenInsertions,
};

// In the order of Mix.
const char* const kMixNames[] = {
    "substituted", "a third inserted", "inserted and deleted",
    "inserted, then deleted", "deleted, then inserted"};

struct Layout {
  Where where;
  Mix mix;
};

std::string layout_name(const Layout& layout) {
  return std::string(kWhereNames[static_cast<int>(layout.where)]) + ", " +
         kMixNames[static_cast<int>(layout.mix)];
}

// Substitutions spread; each bunched placement with edits that keep the
// length, that grow its difference and that balance it; and insertions
// early with deletions late, which take the alignment half the edits away
// from the main diagonal and back, and the other way round.
std::vector<Layout> all_layouts() {
  std::vector<Layout> layouts{{Where::kSpread, Mix::kSubstitutions}};
  for (const Where where :
       {Where::kStart, Where::kEnd, Where::kMiddle, Where::kBothEnds}) {
    for (const Mix mix : {Mix::kSubstitutions, Mix::kEveryThirdInserted,
                          Mix::kInsertionsAndDeletions}) {
      layouts.push_back({where, mix});
    }
  }
  layouts.push_back({Where::kEarlyThenLate, Mix::kInsertionsThenDeletions});
  layouts.push_back(
      {Where::kStartThenLastQuarter, Mix::kDeletionsThenInsertions});
  return layouts;
}

const std::vector<Layout> kLayouts = all_layouts();

using Kinds = std::vector<EditKind>;

// The kinds of `count` edits along the text.
Kinds kinds_of(Mix mix, int count) {
  Kinds kinds;
  for (int k = 0; k < count; ++k) {
    const bool early = k < count / 2;
    switch (mix) {
      case Mix::kSubstitutions:
        kinds.push_back(EditKind::kSubstitution);
        break;
      case Mix::kEveryThirdInserted:
        kinds.push_back(k % 3 == 2 ? EditKind::kInsertion
                                   : EditKind::kSubstitution);
        break;
      case Mix::kInsertionsAndDeletions:
        kinds.push_back(k % 2 == 0 ? EditKind::kInsertion
                                   : EditKind::kDeletion);
        break;
      case Mix::kInsertionsThenDeletions:
        kinds.push_back(early ? EditKind::kInsertion : EditKind::kDeletion);
        break;
      case Mix::kDeletionsThenInsertions:
        kinds.push_back(early ? EditKind::kDeletion : EditKind::kInsertion);
        break;
    }
  }
  return kinds;
}

std::vector<Edit> shifted(std::vector<Edit> edits, int by) {
  for (Edit& edit : edits) edit.at += by;
  return edits;
}

// Edits of `kinds` from place 0 on, each one or two past the last: adjacent
// or nearly so. An insertion goes two past a deletion: right after it, the
// two would make one substitution.
std::vector<Edit> bunch(const Kinds& kinds, std::mt19937& random) {
  std::vector<Edit> edits;
  int at = 0;
  for (const EditKind kind : kinds) {
    if (!edits.empty()) {
      const bool merges = edits.back().kind == EditKind::kDeletion &&
                          kind == EditKind::kInsertion;
      at += merges ? 2 : static_cast<int>(1 + random() % 2);
    }
    edits.push_back({at, kind});
  }
  return edits;
}

// The bunch moved so that it ends at `last`.
std::vector<Edit> ending_at(std::vector<Edit> edits, int last) {
  return edits.empty() ? edits : shifted(edits, last - edits.back().at);
}

// The bunch moved to the middle of a text of `size` code points.
std::vector<Edit> centred(std::vector<Edit> edits, int size) {
  return edits.empty() ? edits : shifted(edits, (size - edits.back().at) / 2);
}

// Edits of `kinds` evenly from `first` to `last`.
std::vector<Edit> spread(const Kinds& kinds, int first, int last) {
  const auto count = static_cast<std::int64_t>(kinds.size());
  std::vector<Edit> edits;
  for (std::int64_t k = 0; k < count; ++k) {
    edits.push_back(
        {first + static_cast<int>(k * (last - first) /
                                  std::max<std::int64_t>(1, count - 1)),
         kinds[static_cast<std::size_t>(k)]});
  }
  return edits;
}

std::vector<Edit> joined(std::vector<Edit> first,
                         const std::vector<Edit>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Edits of `kinds`, in text order, placed strictly inside a text of `size`
// code points; `size` must be at least four times their number.
std::vector<Edit> placed(Where where, const Kinds& kinds, int size,
                         std::mt19937& random) {
  const int last = size - 2;
  const auto half =
      kinds.begin() + static_cast<std::ptrdiff_t>(kinds.size() / 2);
  const Kinds early(kinds.begin(), half);
  const Kinds late(half, kinds.end());
  switch (where) {
    case Where::kSpread:
      return spread(kinds, 1, last);
    case Where::kStart:
      return shifted(bunch(kinds, random), 1);
    case Where::kEnd:
      return ending_at(bunch(kinds, random), last);
    case Where::kMiddle:
      return centred(bunch(kinds, random), size);
    case Where::kBothEnds:
      return joined(shifted(bunch(early, random), 1),
                    ending_at(bunch(late, random), last));
    case Where::kEarlyThenLate:
      return joined(spread(early, 1, size / 4),
                    ending_at(bunch(late, random), last));
    case Where::kStartThenLastQuarter:
      return joined(shifted(bunch(early, random), 1),
                    spread(late, size - size / 4, last));
  }
  return {};
}

// The text with the edits made, taking the code points that substitutions
// and insertions bring in from `brought_in` in turn; the edits are at
// distinct places.
std::u32string with_edits(std::u32string text, std::vector<Edit> edits,
                          std::u32string_view brought_in) {
  // From the last place to the first, so that earlier places hold.
  std::sort(edits.begin(), edits.end(),
            [](const Edit& x, const Edit& y) { return x.at > y.at; });
  std::size_t next = 0;
  for (const Edit& edit : edits) {
    const auto at = static_cast<std::size_t>(edit.at);
    switch (edit.kind) {
      case EditKind::kSubstitution:
        text[at] = brought_in[next++];
        break;
      case EditKind::kInsertion:
        text.insert(at, 1, brought_in[next++]);
        break;
      case EditKind::kDeletion:
        text.erase(at, 1);
        break;
    }
  }
  return text;
}

// `size` code points of `kind` against a copy with `count` edits: the first
// and last code points substituted, the others laid out as `layout` says.
EditedPair placed_pair(const TextKind& kind, const Layout& layout, int count,
                       int size, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::u32string text = sorvane_test::random_text(kind, size, random);
  const std::vector<Edit> edits = joined(
      {{0, EditKind::kSubstitution}, {size - 1, EditKind::kSubstitution}},
      placed(layout.where, kinds_of(layout.mix, count - 2), size, random));
  std::u32string brought_in;
  for (int k = 0; k < count; ++k) brought_in.push_back(kind.brought_in(random));
  return {sorvane_test::utf8_of(text),
          sorvane_test::utf8_of(with_edits(text, edits, brought_in)),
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
                   layout_name(kLayouts[k]) + ", in " + std::to_string(size) +
                   " code points");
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
    const std::vector<Edit> edits = joined(
        {{0, EditKind::kInsertion}, {size, EditKind::kInsertion}},
        shifted(bunch(Kinds(inserted.size() - 2, EditKind::kInsertion), random),
                1));
    const std::string a = sorvane_test::utf8_of(text);
    const std::string b =
        sorvane_test::utf8_of(with_edits(text, edits, inserted));
    ASSERT_EQ(units_of(c.encoding, b) - units_of(c.encoding, a), difference);
    EXPECT_TRUE(sorvane_test::gives_distance(c.encoding, a, b, difference));
  }
}

// Texts with nothing in common but their kind, against the full two-row
// algorithm: a pattern just past one word, and one just past the length
// where the diagonal band is tried first.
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
