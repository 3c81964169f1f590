// The generator of placed edits that the long-pair tests and the row
// benchmark draw their pairs from (support/placed_edits.h): the distance
// it promises, against the two-row algorithm on small texts, for every
// placement, mix and way of bunching; sites kept off elements that an edit
// may not take; and the room of each placement, which decides the cases
// the band tests make.

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/placed_edits.h"
#include "support/two_row_edit_distance.h"

namespace {

using sorvane_test::EditKind;
using sorvane_test::Layout;
using sorvane_test::Mix;
using sorvane_test::Placement;
using sorvane_test::SiteEdit;

constexpr Placement kPlacements[] = {
    Placement::kEvenly,
    Placement::kStart,
    Placement::kEnd,
    Placement::kMiddle,
    Placement::kBothEnds,
    Placement::kOverTheMiddle,
    Placement::kFirstQuarterThenEnd,
    Placement::kStartThenLastQuarter,
};

// `n` letters a-z.
std::string letters(int n, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  for (int i = 0; i < n; ++i) {
    text.push_back(static_cast<char>('a' + random() % 26));
  }
  return text;
}

// Capitals, never in letters().
char capital(int n) { return static_cast<char>('A' + n % 26); }

std::string name_of(const Layout& layout, int count, std::size_t stride,
                    bool ends) {
  return sorvane_test::layout_name(layout) + ", " + std::to_string(count) +
         " edits, stride " + std::to_string(stride) +
         (ends ? ", ends substituted" : "");
}

// Substitutions and insertions only: however they are placed and bunched,
// with the ends substituted or not, each foreign element costs one.
TEST(EditPlacements, ForeignSubstitutionsAndInsertionsCostOneEach) {
  const std::string text = letters(240, 1);
  std::mt19937 steps(2);
  for (const Placement placement : kPlacements) {
    for (const Mix mix : {Mix::kSubstitutions, Mix::kInsertions,
                          Mix::kEveryThirdInserted}) {
      for (const int count : {1, 2, 7, 40}) {
        for (const std::size_t stride : {0, 1, 2, 3}) {
          for (const bool ends : {false, true}) {
            sorvane_test::SiteRules rules;
            rules.stride = stride;
            rules.random_steps = stride == 3 ? &steps : nullptr;
            const Layout layout{placement, mix};
            const std::vector<SiteEdit> sites =
                ends ? sorvane_test::sites_end_to_end(layout, count,
                                                      text.size(), rules)
                     : sorvane_test::placed_sites(
                           placement, sorvane_test::edit_kinds(mix, count),
                           text.size(), rules);
            const std::string copy =
                sorvane_test::with_edits(text, sites, capital);
            EXPECT_EQ(sorvane_test::two_row_edit_distance(text, copy), count)
                << name_of(layout, count, stride, ends);
          }
        }
      }
    }
  }
}

// With deletions, where the count is promised as the distance: the layouts
// that lie anywhere (insertions at the start, deletions at the end among
// them) in a text four times as long as the edits, and substitutions,
// insertions and deletions in turn spread far apart.
TEST(EditPlacements, DeletionsFarFromInsertionsKeepTheCount) {
  for (const int count : {3, 10, 63, 64, 101}) {
    const std::string text =
        letters(4 * count, static_cast<std::uint32_t>(count));
    for (const Layout& layout : sorvane_test::kLayoutsAnywhere) {
      const std::string copy = sorvane_test::with_edits(
          text, sorvane_test::sites_end_to_end(layout, count, text.size()),
          capital);
      EXPECT_EQ(sorvane_test::two_row_edit_distance(text, copy), count)
          << name_of(layout, count, sorvane_test::kBunchStride, true);
    }
    const std::string long_text = letters(32 * count, 3);
    const Layout in_turn{Placement::kEvenly, Mix::kInTurn};
    const std::string copy = sorvane_test::with_edits(
        long_text,
        sorvane_test::sites_end_to_end(in_turn, count, long_text.size()),
        capital);
    EXPECT_EQ(sorvane_test::two_row_edit_distance(long_text, copy), count)
        << name_of(in_turn, count, sorvane_test::kBunchStride, true);
  }
}

// Bunches of insertions and deletions next to each other in a text of
// distinct elements: no insertion comes right after a deletion, where the
// two would make one substitution, so each edit costs one.
TEST(EditPlacements, NoInsertionRightAfterADeletion) {
  std::u32string text;
  for (char32_t c = U'\u4e00'; c < U'\u4e00' + 300; ++c) text.push_back(c);
  sorvane_test::SiteRules next_to_each_other;
  next_to_each_other.stride = 1;
  for (const Placement placement :
       {Placement::kStart, Placement::kEnd, Placement::kMiddle,
        Placement::kBothEnds}) {
    for (const Mix mix :
         {Mix::kInsertionsAndDeletions, Mix::kInsertionsThenDeletions,
          Mix::kDeletionsThenInsertions}) {
      for (const int count : {2, 9, 40}) {
        const std::u32string copy = sorvane_test::with_edits(
            text,
            sorvane_test::placed_sites(placement,
                                       sorvane_test::edit_kinds(mix, count),
                                       text.size(), next_to_each_other),
            [](int n) { return static_cast<char32_t>('A' + n % 26); });
        EXPECT_EQ(sorvane_test::two_row_edit_distance(text, copy), count)
            << name_of({placement, mix}, count, 1, false);
      }
    }
  }
}

// Elements an edit may not take (every third, say characters of two
// units) are never substituted or deleted, in bunches going either way and
// evenly spread; ends that may not be taken are refused.
TEST(EditPlacements, SitesMoveOffElementsThatMayNotBeTaken) {
  const std::size_t size = 600;
  const sorvane_test::Editable editable = [](std::size_t site) {
    return site % 3 != 1;
  };
  for (const Layout& layout : sorvane_test::kLayoutsAnywhere) {
    for (const Mix mix : {layout.mix, Mix::kInTurn}) {
      const Layout laid_out{layout.placement, mix};
      const std::vector<SiteEdit> sites = sorvane_test::sites_end_to_end(
          laid_out, 100, size, {}, editable);
      ASSERT_EQ(sites.size(), 100u);
      EXPECT_EQ(sites.front().site, 0u);
      EXPECT_EQ(sites.back().site, size - 1);
      for (const SiteEdit& edit : sites) {
        if (edit.kind == EditKind::kInsertion) continue;
        EXPECT_TRUE(editable(edit.site))
            << sorvane_test::layout_name(laid_out) << ": site " << edit.site;
      }
    }
  }
  // The last of 599 elements may not be taken.
  EXPECT_THROW(sorvane_test::sites_end_to_end(
                   sorvane_test::kLayoutsAnywhere[0], 10, 599, {}, editable),
               std::invalid_argument);
}

// The most substitutions each separate placement takes: the whole text,
// but the middle three fifths over the middle; one more does not fit.
TEST(EditPlacements, RoomOfEachSeparatePlacement) {
  for (const int size : {128, 1900}) {
    const struct {
      const sorvane_test::SeparatePlacements& placements;
      int room;
    } rooms[] = {
        {sorvane_test::kSeparateAtTheEnds, size},
        {sorvane_test::kSeparateInTheMiddle, size - 2 * (size / 5)},
        {sorvane_test::kSeparateSpread, size},
    };
    for (const auto& [placements, room] : rooms) {
      const auto s = static_cast<std::size_t>(size);
      EXPECT_TRUE(
          sorvane_test::separate_sites(placements, room, 1100, s).has_value())
          << placements.name << ", " << size;
      EXPECT_FALSE(
          sorvane_test::separate_sites(placements, room + 1, 0, s).has_value())
          << placements.name << ", " << size;
    }
  }
}

}  // namespace
