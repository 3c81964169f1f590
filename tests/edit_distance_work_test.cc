// How much work a long pair takes, counted in word steps (one 64-row word
// of the matrix advanced by one column), not timed: the count is the same
// on every machine, so a bound on it holds or fails deterministically.
// Whatever the placement of its edits, a pair at distance d over texts of
// n elements must take at most kStepsPerWord x ceil((d + 1) / 64) x n word
// steps: in proportion to the band its distance needs. One pass over the
// whole matrix (n / 64 words per column) breaks that bound for every case
// below, so a search that falls back to it on a wrong guess fails here.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory_resource>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "custom_ops/edit_distance/kernel/path_choice.h"
#include "gtest/gtest.h"
#include "support/banded_edit_distance.h"
#include "support/placed_edits.h"
#include "support/random_shapes.h"

namespace {

namespace kernel = qorv::functor::kernel;

// The bound, per word of the band the distance needs, per column: the
// tries before the last cost at most about as much as the last one, and
// the last may be up to half as wide again as the band needed. Edits
// bunched in the middle of the text, whose growth projects a wider band
// than they need, take the most: about 1.5.
constexpr double kStepsPerWord = 2.5;

// `text` with `distance` edits laid out as `layout` says, both ends
// substituted, every edit bringing in an element the text never holds.
template <typename Text>
Text edited(const Text& text, int distance, const sorvane_test::Layout& layout,
            typename Text::value_type foreign) {
  return sorvane_test::with_edits(
      text, sorvane_test::sites_end_to_end(layout, distance, text.size()),
      [foreign](int) { return foreign; });
}

template <typename Text>
Text random_text(int n, int first, int kinds, std::uint32_t seed) {
  std::mt19937 random(seed);
  Text text;
  for (int i = 0; i < n; ++i) {
    text.push_back(static_cast<typename Text::value_type>(
        first + static_cast<int>(random() % static_cast<unsigned>(kinds))));
  }
  return text;
}

struct Case {
  int length;
  int distance;
};

const Case kCases[] = {
    {16384, 63},  {16384, 64},   {16384, 65}, {16384, 100}, {16384, 128},
    {16384, 300}, {16384, 1000}, {65536, 64}, {65536, 300}, {65536, 1000},
};

template <typename Text>
void expect_work_in_proportion_to_the_band(const Text& text,
                                           typename Text::value_type foreign,
                                           const char* kind) {
  for (const Case& c : kCases) {
    const Text original(text.begin(), text.begin() + c.length);
    for (const sorvane_test::Layout& layout : sorvane_test::kLayoutsAnywhere) {
      const Text copy = edited(original, c.distance, layout, foreign);
      std::int64_t steps = 0;
      const int distance =
          kernel::sequence_distance(original, copy, kernel::StepCount{&steps});
      const int words = (c.distance + 1 + 63) / 64;
      const auto bound = static_cast<std::int64_t>(
          kStepsPerWord * words * static_cast<double>(c.length));
      SCOPED_TRACE(std::string(kind) + ", " + std::to_string(c.length) +
                   " elements, " + std::to_string(c.distance) + " edits " +
                   sorvane_test::layout_name(layout));
      // Foreign elements make every edit cost one, as long as no two
      // edits could be undone together; the oracle says so exactly.
      EXPECT_EQ(distance, sorvane_test::banded_two_row_edit_distance(
                              original, copy, c.distance));
      EXPECT_LE(steps, bound) << steps / c.length << " words per column";
    }
  }
}

TEST(LongPairWork, InProportionToTheBandTheDistanceNeedsWhereverTheEditsLie) {
  expect_work_in_proportion_to_the_band(
      random_text<std::string>(65536, 'a', 26, 1), 'Z', "letters");
  expect_work_in_proportion_to_the_band(
      random_text<std::u16string>(65536, 0x4e00, 20000, 2), u'\u3400',
      "ideographs");
}

// The most word steps the search may take for a pair at distance
// `distance` whose longer text has `length` elements: its budget of
// kBudgetStepsPerWord steps a column for each 64-row word the distance
// needs.
std::int64_t budget_steps(int distance, int length) {
  const std::int64_t words = (std::int64_t{distance} + 1 + 63) / 64;
  return kernel::kBudgetStepsPerWord * words * length;
}

// Random shapes of edits over long pairs, in both encodings, many seeds:
// the exact distance, from an oracle over the band the shape can need at
// most, and the work within the budget on every case. Patterns of more
// than kTriesFrom elements, which search within it; shorter ones make one
// try and at most one pass over their matrix of at most 16 blocks.
template <typename Text>
void expect_every_shape_within_the_budget(sorvane_test::Alphabet alphabet, std::uint32_t seed,
                                          const char* kind) {
  sorvane_test::RandomShapes<Text> shapes(seed, alphabet);
  std::mt19937 sizes(seed + 1);
  double most_per_word = 0;
  std::string dearest;
  for (int c = 0; c < 120; ++c) {
    // Lengths from just past kTriesFrom to 24,000, about evenly on a log
    // scale; the edits within what the oracle's band can take quickly.
    const double scale = static_cast<double>(sizes() % 1000) / 1000.0;
    const int length = static_cast<int>((kernel::kTriesFrom + 1) *
                                        std::pow(24000.0 / (kernel::kTriesFrom + 1), scale));
    const int most_edits = 1 + static_cast<int>(sizes() % static_cast<std::uint32_t>(
                                                     std::min(1400, 30'000'000 / length)));
    const sorvane_test::ShapedPair<Text> pair = shapes.pair(length, most_edits);
    SCOPED_TRACE(std::string(kind) + " case " + std::to_string(c) + ": " + pair.shape);
    std::int64_t steps = 0;
    const int distance =
        kernel::sequence_distance(pair.original, pair.edited, kernel::StepCount{&steps});
    ASSERT_EQ(distance, sorvane_test::banded_two_row_edit_distance(pair.original, pair.edited,
                                                                   pair.most_distance));
    const int longer = static_cast<int>(std::max(pair.original.size(), pair.edited.size()));
    EXPECT_LE(steps, budget_steps(distance, longer)) << "distance " << distance;
    const std::int64_t words = (std::int64_t{distance} + 1 + 63) / 64;
    const double per_word = static_cast<double>(steps) / words / longer;
    if (per_word > most_per_word) {
      most_per_word = per_word;
      dearest = pair.shape + ", distance " + std::to_string(distance);
    }
  }
  std::cout << kind << ", seed " << seed << ": at most " << most_per_word
            << " word steps per column per word of the distance, for " << dearest << "\n";
}

TEST(LongPairWork, RandomShapesOfLettersStayWithinTheBudget) {
  for (const std::uint32_t seed : {11u, 12u, 13u}) {
    expect_every_shape_within_the_budget<std::string>({'a', 26}, seed, "letters");
  }
}

TEST(LongPairWork, RandomShapesOfIdeographsStayWithinTheBudget) {
  for (const std::uint32_t seed : {21u, 22u, 23u}) {
    expect_every_shape_within_the_budget<std::u16string>({0x4e00, 20000}, seed, "ideographs");
  }
}

// The search charges a pass over blocks what block_pass_steps gives: the
// steps of a pass that does not narrow, which a text equal to the pattern
// but for its added end never makes give up, and at least those of one
// that narrows. Random sizes, limits and length differences, with the band
// clipped at the top, the bottom, both or neither.
TEST(LongPairWork, APassOverBlocksTakesWhatItIsCharged) {
  std::mt19937 random(5);
  const auto heap = std::pmr::new_delete_resource();
  for (int c = 0; c < 400; ++c) {
    const int length = 65 + static_cast<int>(random() % 3000);
    const int excess = static_cast<int>(random() % 300);
    std::string pattern = random_text<std::string>(length, 'a', 3, random());
    const std::string text = pattern + std::string(static_cast<std::size_t>(excess), 'z');
    const int limit = excess + static_cast<int>(random() % (2 * text.size()));
    using Slice = kernel::SequenceSlice<std::string>;
    const Slice pattern_slice(pattern, 0, length);
    const kernel::ByteIds ids(pattern_slice);
    const kernel::DenseTable table(pattern_slice, ids, *heap);
    kernel::BlockWords words(table, [&](int j) { return ids(text[j]); });
    SCOPED_TRACE(std::to_string(length) + " and " + std::to_string(text.size()) +
                 " elements, limit " + std::to_string(limit));
    for (const kernel::PassMode mode : {kernel::PassMode::kToTheEnd, kernel::PassMode::kNarrowing}) {
      std::int64_t steps = 0;
      const kernel::BandOutcome outcome = kernel::banded_block_distance(
          length, static_cast<int>(text.size()), limit, mode, words, *heap,
          kernel::StepCount{&steps});
      const int columns =
          outcome.cut_at_column == 0 ? static_cast<int>(text.size()) : outcome.cut_at_column;
      const std::int64_t charged =
          kernel::block_pass_steps(length, static_cast<int>(text.size()), limit, columns);
      if (mode == kernel::PassMode::kToTheEnd) {
        EXPECT_EQ(steps, charged);
      } else {
        EXPECT_LE(steps, charged);
      }
    }
  }
}

// The word steps of one pass over the whole matrix of two texts of letters.
std::int64_t whole_matrix_steps(const std::string& a, const std::string& b) {
  using Slice = qorv::functor::kernel::SequenceSlice<std::string>;
  const Slice pattern(a, 0, static_cast<int>(a.size()));
  const Slice text(b, 0, static_cast<int>(b.size()));
  const qorv::functor::kernel::ByteIds ids(pattern);
  const qorv::functor::kernel::DenseTable table(
      pattern, ids, *std::pmr::new_delete_resource());
  qorv::functor::kernel::BlockWords words(
      table, [&](int j) { return ids(text[j]); });
  std::int64_t steps = 0;
  kernel::banded_block_distance(
      text.size(), text.size(), text.size(), kernel::PassMode::kNarrowing, words,
      *std::pmr::new_delete_resource(), kernel::StepCount{&steps});
  return steps;
}

// Unrelated texts, whose distance needs the whole matrix: the tries before
// the pass over it cost at most a tenth of it.
TEST(LongPairWork, UnrelatedPairsPayLittleBeforeTheWholeMatrix) {
  for (const int length :
       {65, 80, 100, 128, 200, 256, 512, 1024, 1100, 2048, 4096, 16384}) {
    const std::string a = random_text<std::string>(length, 'a', 26, 3);
    const std::string b = random_text<std::string>(length, 'a', 26, 4);
    std::int64_t steps = 0;
    kernel::sequence_distance(a, b, kernel::StepCount{&steps});
    const std::int64_t whole_matrix = whole_matrix_steps(a, b);
    SCOPED_TRACE(std::to_string(length) + " letters");
    EXPECT_LE(steps, whole_matrix + whole_matrix / 10);
  }
}

}  // namespace
