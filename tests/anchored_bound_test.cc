// The anchored bound of a long pair and the route it leaves: an upper
// bound of the distance whatever the texts hold, the distance itself where
// edits lie apart in otherwise distinct text, and a route whose every point
// bounds the distance from every cell of the matrix; passes that tighten
// their limits by the route stay exact however loose their limit.

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <random>
#include <string>
#include <vector>

#include "custom_ops/edit_distance/kernel/anchored_bound.h"
#include "custom_ops/edit_distance/kernel/path_choice.h"
#include "gtest/gtest.h"
#include "support/random_shapes.h"
#include "support/two_row_edit_distance.h"

namespace {

namespace kernel = qorv::functor::kernel;
using sorvane_test::two_row_edit_distance;

// The anchored bound of `pattern` against `text`, its gaps measured by the
// two-row algorithm without limit.
template <typename Text>
kernel::AnchoredBound anchored(const Text& pattern, const Text& text,
                               kernel::FinishingRoute& route) {
  return kernel::anchored_upper_bound(
      pattern.data(), static_cast<int>(pattern.size()), text.data(),
      static_cast<int>(text.size()), INT64_MAX,
      [&](int p, int p_size, int t, int t_size) {
        return two_row_edit_distance(pattern.substr(p, p_size), text.substr(t, t_size));
      },
      [](int, int) { return std::int64_t{1}; }, route, *std::pmr::new_delete_resource());
}

template <typename Text>
Text random_text(std::mt19937& random, int length, int first, int kinds) {
  Text text;
  for (int i = 0; i < length; ++i) {
    text.push_back(static_cast<typename Text::value_type>(
        first + static_cast<int>(random() % static_cast<unsigned>(kinds))));
  }
  return text;
}

template <typename Text>
void expect_bounds_for_random_shapes(sorvane_test::Alphabet alphabet, std::uint32_t seed) {
  sorvane_test::RandomShapes<Text> shapes(seed, alphabet);
  std::mt19937 sizes(seed);
  for (int c = 0; c < 60; ++c) {
    const int length = 100 + static_cast<int>(sizes() % 2500);
    const sorvane_test::ShapedPair<Text> pair =
        shapes.pair(length, 1 + static_cast<int>(sizes() % 300));
    SCOPED_TRACE(pair.shape);
    kernel::FinishingRoute route(*std::pmr::new_delete_resource());
    const kernel::AnchoredBound bound = anchored(pair.original, pair.edited, route);
    const int distance = two_row_edit_distance(pair.original, pair.edited);
    EXPECT_GE(bound.bound, distance);
    EXPECT_LE(bound.unmeasured, bound.bound);
    const int longer = static_cast<int>(std::max(pair.original.size(), pair.edited.size()));
    if (bound.bound < longer) {
      EXPECT_EQ(route.cost(), bound.bound);
    }
  }
}

TEST(AnchoredBound, BoundsTheDistanceOfRandomShapes) {
  expect_bounds_for_random_shapes<std::string>({'a', 26}, 31);
  expect_bounds_for_random_shapes<std::string>({'a', 2}, 32);
  expect_bounds_for_random_shapes<std::u16string>({0x4e00, 3000}, 33);
}

// Edits at least `spacing` apart in random text of letters, each bringing in
// an element the text never holds, so each costs one: windows between them
// anchor every stretch, and each gap holds few edits.
struct SpacedEdits {
  const char* name;
  int spacing;
  int edits;
};

TEST(AnchoredBound, IsTheDistanceWhereEditsLieApart) {
  const SpacedEdits cases[] = {
      {"one edit", 20000, 1},
      {"every 100 elements", 100, 180},
      {"every 70 elements", 70, 250},
      {"every 1,000 elements", 1000, 18},
      // No window of the pair's is whole over the edited stretch, one gap
      // of 16,800 elements: windows of the gap's own anchor it.
      {"every 24 elements over most of the text", 24, 700},
  };
  std::mt19937 random(7);
  const std::string original = random_text<std::string>(random, 20000, 'a', 26);
  for (const SpacedEdits& spaced : cases) {
    SCOPED_TRACE(spaced.name);
    std::string edited;
    int made = 0;
    for (int i = 0; i < static_cast<int>(original.size()); ++i) {
      const bool edit = made < spaced.edits && i % spaced.spacing == spaced.spacing / 2;
      if (!edit) {
        edited.push_back(original[static_cast<std::size_t>(i)]);
        continue;
      }
      switch (made++ % 3) {
        case 0:  // substitution
          edited.push_back('#');
          break;
        case 1:  // insertion
          edited.push_back(original[static_cast<std::size_t>(i)]);
          edited.push_back('#');
          break;
        default:  // deletion
          break;
      }
    }
    kernel::FinishingRoute route(*std::pmr::new_delete_resource());
    const kernel::AnchoredBound bound = anchored(original, edited, route);
    EXPECT_EQ(bound.bound, spaced.edits);
    EXPECT_EQ(bound.unmeasured, 0);
  }
}

// Texts with no window in common, either way round: the diagonal's
// mismatches and the length difference, or the longer length when a side
// is shorter than a window.
TEST(AnchoredBound, WithoutAWindowInCommonIsTheDiagonal) {
  std::mt19937 random(9);
  const std::string a = random_text<std::string>(random, 3000, 'a', 26);
  const std::string b = random_text<std::string>(random, 3500, 'a', 26);
  int mismatches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) mismatches += a[i] != b[i] ? 1 : 0;
  for (const auto& [first, second] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    kernel::FinishingRoute route(*std::pmr::new_delete_resource());
    const kernel::AnchoredBound bound = anchored(*first, *second, route);
    EXPECT_EQ(bound.bound, mismatches + 500);
    EXPECT_EQ(bound.unmeasured, bound.bound);
  }
  const std::string short_side = a.substr(0, kernel::kAnchorWindow - 1);
  kernel::FinishingRoute short_route(*std::pmr::new_delete_resource());
  EXPECT_EQ(anchored(short_side, b, short_route).bound, 3500);
}

// Runs of anchors on one diagonal, each given by its diagonal and the
// pattern ends of its first and last windows, against what is left of them
// once the runs reached only by a detour are dropped: a run whose diagonal
// lies further outside those of the runs kept on either side (the
// matrix's first and last cells' at the ends) than twice the elements it
// spans.
struct DetourCase {
  const char* name;
  std::vector<std::vector<int>> runs;  // {diagonal, first end, last end}
  std::vector<int> kept;               // indices of the runs left
};

TEST(AnchoredBound, ChainsDropRunsReachedOnlyByADetour) {
  constexpr int kWindow = kernel::kAnchorWindow;
  // A pattern of 10,000 elements against a text of 10,000, whose last
  // cell lies on diagonal 0.
  const DetourCase cases[] = {
      {"a spike of one window, 100 off", {{0, 100, 900}, {100, 2000, 2000}, {0, 3000, 9000}},
       {0, 2}},
      {"a spike of one window, 64 off, twice its span",
       {{0, 100, 900}, {64, 2000, 2000}, {0, 3000, 9000}},
       {0, 1, 2}},
      {"a spike that spans more than half its distance",
       {{0, 100, 900}, {500, 2000, 2250}, {0, 3000, 9000}},
       {0, 1, 2}},
      {"a lasting shift is no detour", {{0, 100, 900}, {500, 2000, 2000}, {500, 3000, 3000}},
       {0, 1, 2}},
      {"runs at the end, far off the last cell, one after the other",
       {{0, 100, 900}, {800, 5000, 5000}, {900, 8000, 8000}},
       {0}},
      {"a run at the start, far off the first cell", {{700, 50, 50}, {0, 3000, 9000}}, {1}},
  };
  for (const DetourCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::pmr::vector<kernel::anchors_detail::Anchor> chain;
    std::vector<kernel::anchors_detail::Anchor> expected;
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
      const std::vector<int>& run = c.runs[r];
      const bool kept =
          std::find(c.kept.begin(), c.kept.end(), static_cast<int>(r)) != c.kept.end();
      for (int end = run[1]; end <= run[2]; end += kWindow) {
        chain.push_back({end, end + run[0]});
        if (kept) expected.push_back(chain.back());
      }
    }
    const std::pmr::vector<kernel::anchors_detail::Anchor> left =
        kernel::anchors_detail::without_detours(chain, 10000, 10000, kWindow,
                                                *std::pmr::new_delete_resource());
    ASSERT_EQ(left.size(), expected.size());
    for (std::size_t a = 0; a < left.size(); ++a) {
      EXPECT_EQ(left[a].pattern_end, expected[a].pattern_end);
      EXPECT_EQ(left[a].text_end, expected[a].text_end);
    }
  }
}

// A passage that a revision moved from the middle of a text to its end,
// the text between rewritten: the passage's windows are found once in each
// side, and chained they would take the bound out to the passage and back,
// a deletion and an insertion of all of the rewritten text. Dropped, the
// bound takes the passage and the rewritten text as one gap.
TEST(AnchoredBound, APassageMovedToTheEndIsNoDetourOfTheBound) {
  std::mt19937 random(11);
  const std::string before = random_text<std::string>(random, 3000, 'a', 26);
  const std::string passage = random_text<std::string>(random, 600, 'a', 26);
  const std::string after = random_text<std::string>(random, 3000, 'a', 26);
  const std::string rewritten = random_text<std::string>(random, 3000, 'a', 26);
  const std::string original = before + passage + after;
  const std::string revised = before + rewritten + passage;
  kernel::FinishingRoute route(*std::pmr::new_delete_resource());
  const kernel::AnchoredBound bound = anchored(original, revised, route);
  EXPECT_GE(bound.bound, two_row_edit_distance(original, revised));
  // Out to the passage and back: 3,000 inserted and 3,000 deleted.
  EXPECT_LE(bound.bound, 3600);
}

// A gap of more than a block a side is walked along its own anchors before
// it is measured. Edits 24 apart over 900 elements leave no window of the
// pair's whole there, and more edits than the look for a few finds: the
// walk stands in for the gap's measure, which is never asked for. A
// passage rewritten whole has no anchor of its own, and is measured.
TEST(AnchoredBound, AGapIsWalkedAlongItsOwnAnchorsBeforeItIsMeasured) {
  std::mt19937 random(23);
  const std::string original = random_text<std::string>(random, 6000, 'a', 26);
  std::string spaced = original;
  for (int i = 2012; i < 2900; i += 24) spaced[static_cast<std::size_t>(i)] = '#';
  std::string rewritten = original;
  rewritten.replace(2000, 900, random_text<std::string>(random, 900, 'a', 26));
  for (const bool walk_stands_in : {true, false}) {
    const std::string& edited = walk_stands_in ? spaced : rewritten;
    SCOPED_TRACE(walk_stands_in ? "edits 24 apart" : "a rewritten passage");
    bool long_gap_asked = false;
    kernel::FinishingRoute route(*std::pmr::new_delete_resource());
    const kernel::AnchoredBound bound = kernel::anchored_upper_bound(
        original.data(), 6000, edited.data(), 6000, INT64_MAX,
        [&](int p, int p_size, int t, int t_size) {
          long_gap_asked = long_gap_asked || std::min(p_size, t_size) > 800;
          return two_row_edit_distance(original.substr(p, p_size), edited.substr(t, t_size));
        },
        [](int, int) { return std::int64_t{1}; }, route, *std::pmr::new_delete_resource());
    EXPECT_EQ(bound.bound, two_row_edit_distance(original, edited));
    EXPECT_EQ(long_gap_asked, !walk_stands_in);
  }
}

// The whole matrix of the two-row algorithm, row i holding the cost of the
// first i pattern elements against the first j text elements in column j.
template <typename Text>
std::vector<std::vector<int>> whole_matrix(const Text& pattern, const Text& text) {
  std::vector<std::vector<int>> cells(pattern.size() + 1,
                                      std::vector<int>(text.size() + 1));
  for (std::size_t j = 0; j <= text.size(); ++j) cells[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= pattern.size(); ++i) {
    cells[i][0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= text.size(); ++j) {
      cells[i][j] = std::min({cells[i - 1][j] + 1, cells[i][j - 1] + 1,
                              cells[i - 1][j - 1] + (pattern[i - 1] != text[j - 1])});
    }
  }
  return cells;
}

// Every cell of the matrix, through the route's points near its column,
// bounds the distance from above; where a run of an anchored route crosses
// the column, its cell there is among them, and gives the route's cost (a
// diagonal route takes its cost from a segment's start).
void expect_every_point_bounds_the_distance(const std::string& original,
                                            const std::string& edited,
                                            const kernel::FinishingRoute& route,
                                            const kernel::AnchoredBound& bound) {
  const auto cells = whole_matrix(original, edited);
  const int distance = cells.back().back();
  for (std::size_t j = 0; j <= edited.size(); ++j) {
    kernel::FinishingRoute::Point points[2];
    const int count = route.points_near(static_cast<std::int64_t>(j), points);
    ASSERT_GE(count, 1);
    std::int64_t least = INT64_MAX;
    for (std::size_t i = 0; i <= original.size(); ++i) {
      const std::int64_t through = kernel::FinishingRoute::bound_through(
          static_cast<std::int64_t>(i), static_cast<std::int64_t>(j), cells[i][j], points,
          count);
      ASSERT_GE(through, distance) << "cell " << i << ", " << j;
      least = std::min(least, through);
    }
    if (bound.unmeasured < bound.bound && count == 1 &&
        points[0].column == static_cast<std::int64_t>(j)) {
      ASSERT_LE(least, bound.bound) << "column " << j;
    }
  }
}

template <typename Text>
Text reversed(const Text& text) {
  return Text(text.rbegin(), text.rend());
}

// A point off by one in its row, column or cost breaks the above somewhere
// over these shapes; and so does a mirrored route (the same alignment read
// from the end, in the matrix of both sides reversed) that took a point's
// cost from before the run that holds it, or a diagonal route's segment
// as free: unrelated texts have no window in common, and their route is
// the diagonal, which pays within its segments.
TEST(FinishingRoute, EveryPointBoundsTheDistanceFromEveryCell) {
  sorvane_test::RandomShapes<std::string> shapes(41, {'a', 26});
  std::mt19937 sizes(41);
  int routes = 0;
  for (int c = 0; c < 40; ++c) {
    const int length = 150 + static_cast<int>(sizes() % 350);
    const sorvane_test::ShapedPair<std::string> pair =
        shapes.pair(length, 1 + static_cast<int>(sizes() % 40));
    SCOPED_TRACE(pair.shape);
    kernel::FinishingRoute route(*std::pmr::new_delete_resource());
    const kernel::AnchoredBound bound = anchored(pair.original, pair.edited, route);
    if (route.empty()) continue;
    ++routes;
    expect_every_point_bounds_the_distance(pair.original, pair.edited, route, bound);
    route.mirror();
    expect_every_point_bounds_the_distance(reversed(pair.original), reversed(pair.edited),
                                           route, bound);
  }
  EXPECT_GT(routes, 30);
  std::mt19937 random(42);
  for (int c = 0; c < 5; ++c) {
    const std::string original = random_text<std::string>(random, 200, 'a', 4);
    const std::string edited = random_text<std::string>(random, 230, 'e', 4);
    kernel::FinishingRoute route(*std::pmr::new_delete_resource());
    const kernel::AnchoredBound bound = anchored(original, edited, route);
    ASSERT_EQ(bound.unmeasured, bound.bound);
    route.mirror();
    expect_every_point_bounds_the_distance(reversed(original), reversed(edited), route, bound);
  }
}

// Whether a route pays most of its cost late, from where its edits lie:
// substitutions bunched in one tenth of a text, or spread over two.
TEST(FinishingRoute, PaysMostOfItsCostLateWhereItsEditsLieLate) {
  struct Case {
    std::vector<std::pair<int, int>> bunches;  // first element, elements
    bool late;
  };
  const Case cases[] = {
      {{{100, 300}}, false},
      {{{2600, 300}}, true},
      {{{1300, 300}}, false},
      {{{1600, 300}}, true},
      {{{100, 300}, {2600, 200}}, false},
      {{{100, 200}, {2600, 300}}, true},
  };
  std::mt19937 random(7);
  const std::string original = random_text<std::string>(random, 3000, 'a', 26);
  for (const Case& c : cases) {
    std::string edited = original;
    for (const auto& [first, elements] : c.bunches) {
      for (int i = first; i < first + elements; i += 3) edited[static_cast<std::size_t>(i)] = 'Z';
    }
    kernel::FinishingRoute route(*std::pmr::new_delete_resource());
    anchored(original, edited, route);
    ASSERT_FALSE(route.empty());
    EXPECT_EQ(route.costs_mostly_late(), c.late) << "bunch from " << c.bunches[0].first;
  }
}

// A gap whose walk crossed a passage mostly rewritten is measured too, and
// the route drops the walk's runs: a passage of 64 elements that a revision
// moved past 100 others, rewritten, is a chance window of the gap's own
// that the walk would follow, deleting the 100 and inserting 100 others
// (200), where substituting them costs fewer. The bound is then the
// distance, the route crosses the gap without a run down the passage (the
// runs a walk leaves carry its costs, above the measured gap's), and it
// still bounds the distance from every cell.
TEST(FinishingRoute, AWalkLedAstrayByAChanceWindowIsMeasuredAndLeavesNoRuns) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string before = random_text<std::string>(random, 600, 'a', 26);
    const std::string after = random_text<std::string>(random, 600, 'a', 26);
    const std::string passage = random_text<std::string>(random, 64, 'a', 26);
    const std::string removed = random_text<std::string>(random, 100, 'a', 26);
    const std::string added = random_text<std::string>(random, 100, 'a', 26);
    const std::string original = before + passage + removed + after;
    const std::string edited = before + added + passage + after;
    kernel::FinishingRoute route(*std::pmr::new_delete_resource());
    const kernel::AnchoredBound bound = anchored(original, edited, route);
    EXPECT_EQ(bound.bound, two_row_edit_distance(original, edited));
    EXPECT_LT(bound.bound, 200);
    EXPECT_EQ(route.cost(), bound.bound);
    const std::size_t passage_from = before.size() + added.size();
    for (std::size_t j = passage_from + 8; j + 8 < passage_from + passage.size(); ++j) {
      kernel::FinishingRoute::Point points[2];
      const int count = route.points_near(static_cast<std::int64_t>(j), points);
      EXPECT_FALSE(count == 1 && points[0].column == static_cast<std::int64_t>(j))
          << "a run crosses column " << j;
    }
    expect_every_point_bounds_the_distance(original, edited, route, bound);
  }
}

// Passes over blocks and diagonal bands at a limit far above the distance,
// following the route: exact, and a pass over blocks so tightened takes no
// more steps than without the route, and over random letters much fewer.
TEST(FinishingRoute, PassesThatFollowItStayExactAtLooseLimits) {
  sorvane_test::RandomShapes<std::string> shapes(51, {'a', 26});
  std::mt19937 sizes(51);
  const auto heap = std::pmr::new_delete_resource();
  for (int c = 0; c < 40; ++c) {
    const int length = 1200 + static_cast<int>(sizes() % 3000);
    const sorvane_test::ShapedPair<std::string> pair =
        shapes.pair(length, 1 + static_cast<int>(sizes() % 500));
    const bool original_shorter = pair.original.size() <= pair.edited.size();
    const std::string& pattern = original_shorter ? pair.original : pair.edited;
    const std::string& text = original_shorter ? pair.edited : pair.original;
    SCOPED_TRACE(pair.shape);
    kernel::FinishingRoute route(*heap);
    const kernel::AnchoredBound bound = anchored(pattern, text, route);
    if (route.empty()) continue;
    const int distance = two_row_edit_distance(pattern, text);
    const int m = static_cast<int>(pattern.size());
    const int n = static_cast<int>(text.size());
    // Below the text's length: a limit of it admits every alignment, and
    // its pass has nothing to narrow.
    const int loose = static_cast<int>(std::min<std::int64_t>(3 * bound.bound + 64, n - 1));

    using Slice = kernel::SequenceSlice<std::string>;
    const Slice pattern_slice(pattern, 0, m);
    const kernel::ByteIds ids(pattern_slice);
    const kernel::DenseTable table(pattern_slice, ids, *heap);
    kernel::BlockWords words(table, [&](int j) { return ids(text[j]); });
    std::int64_t loose_steps = 0;
    EXPECT_EQ(kernel::banded_block_distance(m, n, loose, kernel::PassMode::kNarrowing, words,
                                            *heap, kernel::StepCount{&loose_steps}, &route)
                  .distance,
              distance);
    std::int64_t untightened_steps = 0;
    kernel::banded_block_distance(m, n, loose, kernel::PassMode::kNarrowing, words, *heap,
                                  kernel::StepCount{&untightened_steps});
    EXPECT_LE(loose_steps, untightened_steps);
    // Over random letters, whose cells off the alignment cost what their
    // distance from it says, the route saves at least half of what the
    // loose limit costs beyond a pass at the route's own cost, once that
    // is a word or more (the first tightening comes 64 columns in).
    if (pair.shape.rfind("random", 0) == 0 && bound.bound >= 64) {
      std::int64_t bound_steps = 0;
      kernel::banded_block_distance(m, n, static_cast<int>(bound.bound),
                                    kernel::PassMode::kNarrowing, words, *heap,
                                    kernel::StepCount{&bound_steps});
      EXPECT_LE(loose_steps, bound_steps + (untightened_steps - bound_steps) / 2)
          << "bound " << bound.bound << " loose " << loose << " steps at the bound " << bound_steps
          << ", without the route " << untightened_steps;
    }

    if (bound.bound <= kernel::diagonal_band_limit(kernel::kWidestDiagonalBand)) {
      const int band = kernel::diagonal_words_holding(bound.bound, 1);
      std::int64_t steps = 0;
      EXPECT_EQ(kernel::diagonal_band_of(band, pattern.data(), m, text.data(), n,
                                         kernel::diagonal_band_limit(band), kernel::Uncounted{},
                                         steps, &route)
                    .distance,
                distance);
    }
  }
}

}  // namespace
