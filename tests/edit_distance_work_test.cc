// How much work a long pair takes, counted in word steps (one 64-row word
// of the matrix advanced by one column), not timed: the count is the same
// on every machine, so a bound on it holds or fails deterministically.
// Every pair is measured as the search's budget measures it: d its
// distance, W = ceil((d + 1) / 64) the fewest 64-row words of a band that
// holds it, and n the longer text's length once the common prefix and
// suffix are cut, as the kernel cuts them before any search. Whatever the
// placement of its edits, a pair whose pattern has more than kTriesFrom
// elements takes at most 6 W n word steps (the budget); the tests print
// steps / (W n) of the pairs they try, the worst and the geometric mean,
// and hold them to the bounds below; one holds a pair's steps to those of
// one pass at its distance instead. One pass over the whole matrix (n /
// 64 words per column) breaks the budget for every case of edits placed
// every way, so a search that falls back to it on a wrong guess fails
// there. Shorter patterns cost at most their one try and one pass over
// their matrix.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory_resource>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "custom_ops/edit_distance/kernel/diagonal_band.h"
#include "custom_ops/edit_distance/kernel/path_choice.h"
#include "gtest/gtest.h"
#include "support/one_pass_at_distance.h"
#include "support/placed_edits.h"
#include "support/random_shapes.h"
#include "support/revision_hunks.h"
#include "support/whole_matrix_distance.h"

namespace {

namespace kernel = qorv::functor::kernel;

// The lengths of a pair's sides once their common prefix and suffix are
// cut, as sequence_distance cuts them before any search: the shorter, the
// pattern of the search, and the longer, its text, whose length is the n
// of the budget.
struct CutSides {
  int pattern;
  int text;
};

template <typename Text>
CutSides cut_sides(const Text& a, const Text& b) {
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t prefix = 0;
  while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  return {static_cast<int>(shorter - prefix - suffix),
          static_cast<int>(std::max(a.size(), b.size()) - prefix - suffix)};
}

// W: the fewest 64-row words of a band that holds `distance`.
std::int64_t words_for(int distance) { return (std::int64_t{distance} + 1 + 63) / 64; }

// The word steps of a pair per column per word of the band its distance
// needs: steps / (W n).
double steps_per_word(std::int64_t steps, int distance, int n) {
  return static_cast<double>(steps) / static_cast<double>(words_for(distance) * n);
}

// The most word steps the search may take for a pair at `distance` whose
// longer text, once the common ends are cut, has `n` elements: its budget
// of kBudgetStepsPerWord steps a column for each word the distance needs.
std::int64_t budget_steps(int distance, int n) {
  return kernel::kBudgetStepsPerWord * words_for(distance) * n;
}

// The exact distance of `a` and `b` when it is at most `band`, from the
// banded bit-parallel pass of the tests' support, which shares no code
// with the kernel (whole_matrix_distance_test holds it to the two-row
// algorithm).
template <typename Text>
int oracle_distance(sorvane_test::WholeMatrixDistance& oracle, const Text& a, const Text& b,
                    int band) {
  using View = std::basic_string_view<typename Text::value_type>;
  return oracle.banded_distance(View(a), View(b), static_cast<std::size_t>(band));
}

// steps / (W n) over many pairs: the worst, with the pair it came from,
// and the geometric mean.
class StepRatios {
 public:
  void add(double ratio, const std::string& pair) {
    if (count_ == 0 || ratio > worst_) {
      worst_ = ratio;
      worst_pair_ = pair;
    }
    log_sum_ += std::log(ratio);
    ++count_;
  }
  int count() const { return count_; }
  double worst() const { return worst_; }
  const std::string& worst_pair() const { return worst_pair_; }
  double geometric_mean() const { return count_ == 0 ? 0 : std::exp(log_sum_ / count_); }

  std::string summary() const {
    char line[96];
    std::snprintf(line, sizeof line, "%4d pairs, worst %.3f, geometric mean %.3f", count_,
                  worst_, geometric_mean());
    return line;
  }

 private:
  int count_ = 0;
  double worst_ = 0;
  double log_sum_ = 0;
  std::string worst_pair_;
};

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
  sorvane_test::WholeMatrixDistance oracle;
  for (const Case& c : kCases) {
    const Text original(text.begin(), text.begin() + c.length);
    for (const sorvane_test::Layout& layout : sorvane_test::kLayoutsAnywhere) {
      const Text copy = edited(original, c.distance, layout, foreign);
      std::int64_t steps = 0;
      const int distance =
          kernel::sequence_distance(original, copy, kernel::StepCount{&steps});
      const int n = cut_sides(original, copy).text;
      const auto bound = static_cast<std::int64_t>(
          kStepsPerWord * static_cast<double>(words_for(c.distance) * n));
      SCOPED_TRACE(std::string(kind) + ", " + std::to_string(c.length) +
                   " elements, " + std::to_string(c.distance) + " edits " +
                   sorvane_test::layout_name(layout));
      // Foreign elements make every edit cost one, as long as no two
      // edits could be undone together; the oracle says so exactly.
      EXPECT_EQ(distance, oracle_distance(oracle, original, copy, c.distance));
      EXPECT_LE(steps, bound) << steps / n << " words per column";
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

// Text added in one place, of a length that needs a first band of two
// words or more, with substitutions spread over the rest. Made first, a
// band at its own limit would fail, if at all, only late in the text, run
// on to its end and leave the exact band to follow (300 added, 40
// substituted: 1.5 a pair; 100 added, 40 substituted: 1.3, 1.7 times the
// pass at the distance), and the band of 16 words at 1,023 would keep
// nearly its whole width. The anchored bound, found first, sends the
// search to the exact band, whose limit its route tightens. What is left
// is about the pass at the distance, which holds the added rows up to
// where they were added: about 10 words a column for the 9 that the
// distance needs, at 520 added.
constexpr double kAddedTextStepsPerWord = 1.3;

// `text` with `substituted` of its elements, spread evenly, replaced by
// `foreign`, and `added` of its elements from the 100th on added again
// three fifths of the way in: a distance of added + substituted.
template <typename Text>
Text added_and_substituted(const Text& text, int added, int substituted,
                           typename Text::value_type foreign) {
  Text edited_text = text;
  const int step = static_cast<int>(text.size()) / (substituted + 1);
  for (int s = 1; s <= substituted; ++s) edited_text[s * step] = foreign;
  const int at = static_cast<int>(text.size()) * 3 / 5;
  edited_text.insert(edited_text.begin() + at, text.begin() + 100, text.begin() + 100 + added);
  return edited_text;
}

template <typename Text>
void expect_added_text_within_one_pass(const Text& text, typename Text::value_type foreign,
                                       const char* kind) {
  sorvane_test::WholeMatrixDistance oracle;
  for (const int added : {100, 200, 300, 520, 700, 960}) {
    for (const int substituted : {10, 40, 150, 400}) {
      const Text edited_text = added_and_substituted(text, added, substituted, foreign);
      SCOPED_TRACE(std::string(kind) + ", " + std::to_string(added) + " added, " +
                   std::to_string(substituted) + " substituted");
      std::int64_t steps = 0;
      const int distance =
          kernel::sequence_distance(text, edited_text, kernel::StepCount{&steps});
      ASSERT_EQ(distance, oracle_distance(oracle, text, edited_text, added + substituted));
      const double ratio = steps_per_word(steps, distance, cut_sides(text, edited_text).text);
      EXPECT_LE(ratio, kAddedTextStepsPerWord) << "distance " << distance;
    }
  }
}

TEST(LongPairWork, AddedTextBeyondAFirstBandOfOneWordTakesAboutOnePassAtTheDistance) {
  expect_added_text_within_one_pass(random_text<std::string>(20000, 'a', 26, 5), 'Z',
                                    "letters");
  expect_added_text_within_one_pass(random_text<std::u16string>(20000, 0x4e00, 20000, 6),
                                    u'\u3400', "ideographs");
}

// Text added in one place and substitutions spread over the rest, where
// the anchored bound, found first, lies within half again of the first
// band's limit and no band that holds it is tried: a pattern too short for
// its band, or a bound beyond the band of 16 words. The first band would
// only be a try below the bound; with the distance a little above its
// limit, it would fail late and cost most of its band, then the exact pass
// over blocks would follow (1.5 to 2.2 times the pass at the distance). The
// search goes to the exact pass at once, whose limit its route tightens.
struct AddedAndSubstituted {
  int length;
  int added;
  int substituted;
};

const AddedAndSubstituted kBoundNearTheFirstBand[] = {
    {2800, 300, 40},   {20000, 700, 400}, {20000, 960, 80},
    {20000, 960, 200}, {40000, 520, 600}, {40000, 700, 600},
};

constexpr double kMostOverThePassAtTheDistance = 1.4;

template <typename Text>
void expect_bound_near_the_first_band_taken_at_once(int first, int kinds,
                                                    typename Text::value_type foreign,
                                                    const char* kind) {
  sorvane_test::WholeMatrixDistance oracle;
  for (const AddedAndSubstituted& c : kBoundNearTheFirstBand) {
    const Text text = random_text<Text>(c.length, first, kinds, 5);
    const Text edited_text = added_and_substituted(text, c.added, c.substituted, foreign);
    SCOPED_TRACE(std::string(kind) + ", " + std::to_string(c.length) + " elements, " +
                 std::to_string(c.added) + " added, " + std::to_string(c.substituted) +
                 " substituted");
    std::int64_t steps = 0;
    const int distance = kernel::sequence_distance(text, edited_text, kernel::StepCount{&steps});
    ASSERT_EQ(distance, oracle_distance(oracle, text, edited_text, c.added + c.substituted));
    std::int64_t pass_steps = 0;
    using View = std::basic_string_view<typename Text::value_type>;
    sorvane_test::one_pass_at_distance(View(text), View(edited_text), distance,
                                       kernel::StepCount{&pass_steps});
    EXPECT_LE(static_cast<double>(steps), kMostOverThePassAtTheDistance * pass_steps)
        << "distance " << distance << ", the pass at it " << pass_steps;
  }
}

TEST(LongPairWork, ABoundNearTheFirstBandsLimitIsTakenAtOnce) {
  expect_bound_near_the_first_band_taken_at_once<std::string>('a', 26, 'Z', "letters");
  expect_bound_near_the_first_band_taken_at_once<std::u16string>(0x4e00, 20000, u'\u3400',
                                                                 "ideographs");
}

// Runs of one element with another every 50 or so, a block moved
// forward and elements deleted after where it was: the anchors follow the
// moved block, and the anchored bound, found before the first band of two
// words, lies five times above the distance. That band, kept below it,
// fails only in the second half of the text; stopping there would leave
// the exact band of 16 words at the bound (4.3 W n), where running on to
// its end leaves a bound a little above the distance and the band that
// holds it.
constexpr double kFirstBandBelowAFarBoundStepsPerWord = 1.5;

TEST(LongPairWork, AFirstBandFarBelowTheAnchoredBoundRunsOnToItsEnd) {
  sorvane_test::WholeMatrixDistance oracle;
  for (const std::uint32_t seed : {1, 2}) {
    std::mt19937 random(seed);
    std::u16string text;
    for (int i = 0; i < 13648; ++i) {
      text.push_back(random() % 50 == 0 ? static_cast<char16_t>(0x4e01 + random() % 20000)
                                        : u'\u4e00');
    }
    std::u16string edited_text = text;
    const std::u16string block = edited_text.substr(3903, 358);
    edited_text.erase(3903, 358);
    edited_text.insert(7565, block);
    edited_text.erase(4386, 90);
    edited_text.front() = u'\u3400';
    edited_text.back() = u'\u3400';
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::int64_t steps = 0;
    const int distance = kernel::sequence_distance(text, edited_text, kernel::StepCount{&steps});
    ASSERT_EQ(distance, oracle_distance(oracle, text, edited_text, 2 * 358 + 90 + 2));
    const double ratio = steps_per_word(steps, distance, cut_sides(text, edited_text).text);
    EXPECT_LE(ratio, kFirstBandBelowAFarBoundStepsPerWord) << "distance " << distance;
  }
}

// Hunks bunched in one tenth of a text: a pair, and the same pair with
// both sides reversed, which has its hunks in the other tenth. A pass that
// narrows keeps its width until the edits it meets have used up its
// slack, so read from the start, the pair with late hunks would keep the
// width of its distance's band over nine tenths of the text. Its anchored
// bound's route shows where the cost lies, and the passes after it read
// both sides from their end. So each of the two takes at most a fifth more
// steps than the other, beside the first band of one word, which reads the
// pair from its start before any key is made, meets late hunks only at its
// end and runs on to it (n steps); and the pair with late hunks takes
// fewer steps than one pass at its distance read from the start.
struct BunchedHunks {
  int length;
  int hunks;
  int most_hunk;
};

const BunchedHunks kBunchedHunks[] = {
    {6000, 20, 12}, {20000, 40, 20}, {20000, 120, 8}, {60000, 60, 30},
};

constexpr double kMostOverTheReversedPair = 1.2;

// `text` with `hunks` hunks, each a deletion and an insertion of 1 to
// `most_hunk` elements, in its last tenth.
template <typename Text>
Text with_late_hunks(const Text& text, const BunchedHunks& c, int first, int kinds,
                     std::uint32_t seed) {
  std::mt19937 random(seed);
  Text edited = text;
  const int tenth = c.length / 10;
  for (int h = 0; h < c.hunks; ++h) {
    const int at = c.length - tenth + static_cast<int>(random() % static_cast<unsigned>(tenth));
    const int deleted = 1 + static_cast<int>(random() % static_cast<unsigned>(c.most_hunk));
    const int inserted = 1 + static_cast<int>(random() % static_cast<unsigned>(c.most_hunk));
    edited.erase(std::min<std::size_t>(at, edited.size()), deleted);
    edited.insert(std::min<std::size_t>(at, edited.size()),
                  random_text<Text>(inserted, first, kinds, random()));
  }
  edited.front() = static_cast<typename Text::value_type>(first + kinds);
  edited.back() = static_cast<typename Text::value_type>(first + kinds);
  return edited;
}

template <typename Text>
void expect_late_hunks_read_from_the_end(int first, int kinds, const char* kind) {
  sorvane_test::WholeMatrixDistance oracle;
  for (const BunchedHunks& c : kBunchedHunks) {
    const Text text = random_text<Text>(c.length, first, kinds, 7);
    const Text late = with_late_hunks(text, c, first, kinds, 8);
    const Text reversed_text(text.rbegin(), text.rend());
    const Text early(late.rbegin(), late.rend());
    SCOPED_TRACE(std::string(kind) + ", " + std::to_string(c.length) + " elements, " +
                 std::to_string(c.hunks) + " hunks of up to " + std::to_string(c.most_hunk));
    std::int64_t late_steps = 0;
    const int distance = kernel::sequence_distance(text, late, kernel::StepCount{&late_steps});
    ASSERT_EQ(distance, oracle_distance(oracle, text, late, 2 * c.hunks * c.most_hunk + 2));
    std::int64_t early_steps = 0;
    ASSERT_EQ(kernel::sequence_distance(reversed_text, early, kernel::StepCount{&early_steps}),
              distance);
    std::int64_t pass_steps = 0;
    using View = std::basic_string_view<typename Text::value_type>;
    sorvane_test::one_pass_at_distance(View(text), View(late), distance,
                                       kernel::StepCount{&pass_steps});
    const int n = cut_sides(text, late).text;
    EXPECT_LE(static_cast<double>(late_steps), kMostOverTheReversedPair * early_steps + n)
        << "distance " << distance;
    EXPECT_LE(static_cast<double>(early_steps), kMostOverTheReversedPair * late_steps)
        << "distance " << distance;
    EXPECT_LT(late_steps, pass_steps) << "distance " << distance;
    std::printf("%s, %d elements, %d hunks: distance %d, steps %lld late, %lld early, %lld "
                "one pass at it from the start\n",
                kind, c.length, c.hunks, distance, static_cast<long long>(late_steps),
                static_cast<long long>(early_steps), static_cast<long long>(pass_steps));
  }
}

TEST(LongPairWork, HunksBunchedLateAreReadFromTheEnd) {
  expect_late_hunks_read_from_the_end<std::string>('a', 26, "letters");
  expect_late_hunks_read_from_the_end<std::u16string>(0x4e00, 20000, "ideographs");
}

// A periodic text with a block moved within its first half: no window is
// found once, so the search has no anchored route, and a pair's cost
// hangs on how the band of two words, cut off a third or more into the
// text, projects its bound's growth.
struct MovedBlock {
  int period;
  int length;
  int block;
  int from;
  int to;
};

// Pairs whose bound grows evenly from the moved block on. That growth
// projects a limit of ten words (639) where the distance needs three,
// which the widest diagonal band, of 16 words, would hold at 1.6 times its
// width and keep nearly its whole width at: 2.4 to 3.4 W n in all. Passes
// over blocks take the limit as it is and narrow to the distance as they
// go.
const MovedBlock kProjectedToTenWords[] = {
    {127, 10016, 333, 1174, 3915}, {148, 9447, 355, 686, 3252},    {126, 12125, 355, 549, 3265},
    {128, 13243, 168, 853, 3705},  {121, 18294, 274, 1122, 5288},
};

// Pairs whose bound gains half or more of what it gains by the cut in the
// first third to two fifths of the columns, the moved block's: projected
// as if evenly, the next limit took the band of 16 words, 2.2 to 3.2 W n
// in all, where the doubling's band of four words holds the distance.
const MovedBlock kGrownBeforeTheSample[] = {
    {171, 14171, 280, 436, 5987}, {141, 13075, 204, 1116, 4399}, {159, 11078, 277, 155, 2821},
    {130, 19882, 203, 874, 5492}, {143, 18177, 227, 509, 4347},
};

template <typename Text, std::size_t kCount>
void expect_moved_blocks_within(const MovedBlock (&cases)[kCount], double most_per_word,
                                int first, int kinds, typename Text::value_type foreign,
                                const char* kind) {
  sorvane_test::WholeMatrixDistance oracle;
  for (const MovedBlock& c : cases) {
    const Text word = random_text<Text>(c.period, first, kinds, 3);
    Text original;
    for (int i = 0; i < c.length; ++i) {
      original.push_back(word[static_cast<std::size_t>(i % c.period)]);
    }
    const auto from = static_cast<std::size_t>(c.from);
    const auto size = static_cast<std::size_t>(c.block);
    Text moved = original;
    const Text block = moved.substr(from, size);
    moved.erase(from, size);
    moved.insert(static_cast<std::size_t>(c.to), block);
    moved.front() = foreign;
    moved.back() = foreign;
    SCOPED_TRACE(std::string(kind) + ", period " + std::to_string(c.period) + ", " +
                 std::to_string(c.block) + " moved from " + std::to_string(c.from) + " to " +
                 std::to_string(c.to));
    std::int64_t steps = 0;
    const int distance = kernel::sequence_distance(original, moved, kernel::StepCount{&steps});
    ASSERT_EQ(distance, oracle_distance(oracle, original, moved, 2 * c.block + 2));
    const double ratio = steps_per_word(steps, distance, cut_sides(original, moved).text);
    EXPECT_LE(ratio, most_per_word) << "distance " << distance;
  }
}

TEST(LongPairWork, ALimitTheWidestBandHoldsWithRoomToSpareGoesToThePassesOverBlocks) {
  expect_moved_blocks_within<std::string>(kProjectedToTenWords, 2.3, 'a', 26, 'Z', "letters");
  expect_moved_blocks_within<std::u16string>(kProjectedToTenWords, 2.3, 0x4e00, 20000,
                                             u'\u3400', "ideographs");
}

TEST(LongPairWork, ABoundThatGrewFasterBeforeItsSampleIsNotProjected) {
  expect_moved_blocks_within<std::string>(kGrownBeforeTheSample, 1.5, 'a', 26, 'Z', "letters");
  expect_moved_blocks_within<std::u16string>(kGrownBeforeTheSample, 1.5, 0x4e00, 20000,
                                             u'\u3400', "ideographs");
}

// The next limit after a pass cut off after the first eighth of the text
// is projected from the bound's growth only when it grew evenly: by the
// pass's sample, at least half its share pro rata of what it gained by the
// cut, and no more above that share than a fifth of it or a third of a word
// (21.3), whichever is more. Else it is the doubling. Each case sits on one
// side of one of those lines.
TEST(LongPairWork, TheNextLimitIsProjectedOnlyFromABoundThatGrewEvenly) {
  struct Cut {
    std::int64_t limit;
    int length;
    int cut_at;
    int bound;
    int sample_at;
    std::int64_t sample_bound;
    std::int64_t next;
    const char* why;
  };
  // A periodic text's block moved early, 18,000 elements, cut at 6,144
  // with a bound of 241: its share at 2,048 is 80.3, half of it 40.2 and a
  // fifth of it 16.1. Random edits, 1,997 elements, cut at 384 with 67: its
  // share at 128 is 22.3, a fifth of it 4.5. Projected: 882 and 435, in
  // whole words 895 and 447. The same cut in a text of 3,072 elements is
  // at an eighth of it (projected 670, held to eight times the last
  // limit's words: 511); in one of 3,073, just before.
  const Cut kCuts[] = {
      {127, 18000, 6144, 241, 2048, 40, 255, "below half its share"},
      {127, 18000, 6144, 241, 2048, 41, 895, "just over half its share"},
      {127, 18000, 6144, 241, 2048, 80, 895, "at its share"},
      {127, 18000, 6144, 241, 2048, 101, 895, "20.7 above it"},
      {127, 18000, 6144, 241, 2048, 102, 255, "21.7 above it"},
      {127, 18000, 6144, 241, 2048, 125, 255, "the moved block's 44.7 above it"},
      {63, 1997, 384, 67, 128, 26, 447, "3.7 above it, under a fifth of it"},
      {63, 1997, 384, 67, 128, 43, 447, "20.7 above it"},
      {63, 1997, 384, 67, 128, 44, 127, "21.7 above it"},
      {63, 3072, 384, 67, 128, 26, 511, "cut at an eighth of the text"},
      {63, 3073, 384, 67, 128, 26, 127, "cut just before an eighth of the text"},
  };
  for (const Cut& c : kCuts) {
    SCOPED_TRACE(c.why);
    const kernel::BandOutcome outcome{c.bound, c.cut_at, {c.sample_at, c.sample_bound}};
    EXPECT_EQ(kernel::next_limit(c.limit, outcome, c.length, c.length), c.next);
  }
}

// The most word steps a pair whose pattern has `pattern` elements, at most
// kTriesFrom, over a text of `text` (both once the common ends are cut),
// may take with the thresholds the library ships with: its one try over
// blocks, at the length difference plus first_try_slack and made only when
// its band covers at most half of the pattern, charged as the search
// charges a pass (block_pass_steps), and one pass over the whole matrix,
// ceil(pattern / 64) blocks a column. Patterns of one word take no word
// steps.
std::int64_t short_pattern_most_steps(int pattern, int text) {
  const std::int64_t limit = std::int64_t{text} - pattern + kernel::first_try_slack(pattern);
  const bool tried = limit < text && 2 * (limit + 1) <= pattern;
  const std::int64_t try_steps =
      tried ? kernel::block_pass_steps(pattern, text, limit, text) : 0;
  return try_steps + std::int64_t{(pattern + 63) / 64} * text;
}

// Checks the steps of a pair at `distance` against what the search
// promises for its sides' lengths once the common ends are cut: the budget
// for a pattern of more than kTriesFrom elements, the try and one pass over
// the matrix for a shorter one. Whether the pair is one the budget holds,
// whose steps / (W n) the callers weigh.
bool expect_promised_steps(std::int64_t steps, int distance, const CutSides& sides) {
  if (sides.pattern > kernel::kTriesFrom) {
    EXPECT_LE(steps, budget_steps(distance, sides.text)) << "distance " << distance;
    return true;
  }
  EXPECT_LE(steps, short_pattern_most_steps(sides.pattern, sides.text))
      << "distance " << distance << ", pattern of " << sides.pattern;
  return false;
}

// Bounds on steps / (W n) over random shapes of edits
// (support/random_shapes.h) whose pattern has more than kTriesFrom
// elements: on every pair of a shape (ShapeCases::most_per_pair), and on
// the geometric mean over all the pairs of an encoding. The worst pairs
// are periodic texts, where no window is found once and the search has no
// anchored route to follow.
constexpr double kShapeMostGeometricMean = 1.5;

// How many pairs of a shape each seed makes, the longest text (lengths
// from just past kTriesFrom up to it, about evenly on a log scale), and
// the most steps / (W n) of any of its pairs.
struct ShapeCases {
  sorvane_test::ShapeKind kind;
  int pairs_per_seed;
  int longest;
  double most_per_pair;
};

const ShapeCases kShapeCases[] = {
    {sorvane_test::ShapeKind::kMixed, 120, 24000, 4},
    // Edits bunched in the first fifth cut the first passes off there, and
    // a projection from a cut past the first eighth reaches past the
    // distance.
    {sorvane_test::ShapeKind::kFrontFifthSubstitutions, 20, 24000, 2},
    // Its distance is a third of the text at most: shorter texts keep the
    // pairs' cost near the others'. Its edits lie in the second half, where
    // the passes after the anchored bound meet them first, read from the
    // end.
    {sorvane_test::ShapeKind::kStretchShiftedAfterTheMiddle, 20, 12000, 2},
};

// Random shapes of edits over long pairs, many seeds: the exact distance,
// from the oracle over the band the shape can need at most, the work
// within what the search promises on every pair, and steps / (W n) within
// the bounds above, reported per shape.
template <typename Text>
void expect_every_shape_within_the_bounds(sorvane_test::Alphabet alphabet,
                                          const std::vector<std::uint32_t>& seeds,
                                          const std::string& encoding) {
  sorvane_test::WholeMatrixDistance oracle;
  StepRatios all;
  std::vector<StepRatios> by_kind(std::size(kShapeCases));
  for (const std::uint32_t seed : seeds) {
    sorvane_test::RandomShapes<Text> shapes(seed, alphabet);
    std::mt19937 sizes(seed + 1);
    for (std::size_t k = 0; k < std::size(kShapeCases); ++k) {
      const ShapeCases& cases = kShapeCases[k];
      for (int c = 0; c < cases.pairs_per_seed; ++c) {
        const double scale = static_cast<double>(sizes() % 1000) / 1000.0;
        const int length = static_cast<int>(
            (kernel::kTriesFrom + 1) *
            std::pow(static_cast<double>(cases.longest) / (kernel::kTriesFrom + 1), scale));
        const int most_edits = 1 + static_cast<int>(sizes() % static_cast<std::uint32_t>(
                                                         std::min(1400, 30'000'000 / length)));
        const sorvane_test::ShapedPair<Text> pair = shapes.pair(length, most_edits, cases.kind);
        const std::string what = encoding + ", seed " + std::to_string(seed) + ": " + pair.shape;
        SCOPED_TRACE(what);
        std::int64_t steps = 0;
        const int distance =
            kernel::sequence_distance(pair.original, pair.edited, kernel::StepCount{&steps});
        ASSERT_EQ(distance, oracle_distance(oracle, pair.original, pair.edited,
                                            pair.most_distance));
        const CutSides sides = cut_sides(pair.original, pair.edited);
        if (!expect_promised_steps(steps, distance, sides)) continue;
        const double ratio = steps_per_word(steps, distance, sides.text);
        EXPECT_LE(ratio, cases.most_per_pair) << "distance " << distance;
        const std::string pair_name = what + ", distance " + std::to_string(distance);
        all.add(ratio, pair_name);
        by_kind[k].add(ratio, pair_name);
      }
    }
  }
  std::cout << "steps / (W n) of random shapes over " << encoding << ":\n";
  for (std::size_t k = 0; k < std::size(kShapeCases); ++k) {
    std::printf("  %-16s %s\n", sorvane_test::shape_kind_name(kShapeCases[k].kind),
                by_kind[k].summary().c_str());
    std::cout << "    worst: " << by_kind[k].worst_pair() << "\n";
  }
  std::printf("  %-16s %s\n", "all", all.summary().c_str());
  EXPECT_LE(all.geometric_mean(), kShapeMostGeometricMean);
}

TEST(LongPairWork, RandomShapesOfLettersStayWithinTheBounds) {
  expect_every_shape_within_the_bounds<std::string>({'a', 26}, {11, 12, 13}, "letters");
}

TEST(LongPairWork, RandomShapesOfIdeographsStayWithinTheBounds) {
  expect_every_shape_within_the_bounds<std::u16string>({0x4e00, 20000}, {21, 22, 23},
                                                       "ideographs");
}

// Bounds on steps / (W n) over revision pairs (support/revision_hunks.h):
// on every pair, and on the geometric mean over the pairs of an encoding.
constexpr double kRevisionMostPerPair = 1.5;
constexpr double kRevisionMostGeometricMean = 1.0;

// How many pairs of a base text's length, and the share of it their hunks
// change. Many short pairs and few long ones, and the longer a pair the
// smaller the share, so that no pair costs the search's budget and the
// oracle's band more than a few hundred million word steps.
struct RevisionCases {
  int length;
  int pairs;
  double least_change;
  double most_change;
};

const RevisionCases kRevisionCases[] = {
    {4096, 32, 0.002, 0.4},       {16384, 16, 0.002, 0.3},
    {65536, 6, 0.001, 0.06},      {262144, 2, 0.0005, 0.012},
    {1048576, 1, 0.0005, 0.003},
};

// Revisions of word-like texts by hunks, half of them with repeated lines:
// the exact distance from the oracle over the band the hunks can need at
// most, the work within the budget, and steps / (W n) within the bounds
// above. Prints a row per pair and the worst and the geometric mean.
template <typename Text>
void expect_revisions_within_the_bounds(std::uint32_t first_seed, const std::string& encoding) {
  sorvane_test::WholeMatrixDistance oracle;
  StepRatios ratios;
  std::printf("%-5s %6s %8s %8s %7s %8s %12s\n", "", "seed", "repeats", "n", "d", "d/n",
              "steps/(W n)");
  for (std::size_t c = 0; c < std::size(kRevisionCases); ++c) {
    const RevisionCases& cases = kRevisionCases[c];
    for (int p = 0; p < cases.pairs; ++p) {
      const std::uint32_t seed = first_seed + 1000 * static_cast<std::uint32_t>(c) +
                                 static_cast<std::uint32_t>(p);
      sorvane_test::RevisionHunks<Text> hunks(seed);
      const bool repeated_lines = p % 2 == 1;
      const sorvane_test::RevisionPair<Text> pair = hunks.pair(
          {cases.length, repeated_lines, cases.least_change, cases.most_change});
      const std::string what = encoding + ", seed " + std::to_string(seed) + ": " +
                               pair.description;
      SCOPED_TRACE(what);
      std::int64_t steps = 0;
      const int distance =
          kernel::sequence_distance(pair.base, pair.revision, kernel::StepCount{&steps});
      ASSERT_EQ(distance,
                oracle_distance(oracle, pair.base, pair.revision, pair.most_distance));
      const CutSides sides = cut_sides(pair.base, pair.revision);
      const bool searched = expect_promised_steps(steps, distance, sides);
      const double ratio = steps_per_word(steps, distance, sides.text);
      std::printf("%-5s %6u %8s %8d %7d %7.2f%% %12.3f%s\n", encoding.c_str(), seed,
                  repeated_lines ? "yes" : "no", sides.text, distance,
                  100.0 * distance / sides.text, ratio,
                  searched ? "" : "  (pattern of at most kTriesFrom, not counted)");
      if (!searched) continue;
      EXPECT_LE(ratio, kRevisionMostPerPair) << "distance " << distance;
      ratios.add(ratio, what + ", distance " + std::to_string(distance));
    }
  }
  std::printf("steps / (W n) of revisions over %s: %s\n  worst: %s\n", encoding.c_str(),
              ratios.summary().c_str(), ratios.worst_pair().c_str());
  EXPECT_LE(ratios.geometric_mean(), kRevisionMostGeometricMean);
}

TEST(LongPairWork, RevisionsOfBytesStayWithinTheBounds) {
  expect_revisions_within_the_bounds<std::string>(100, "bytes");
}

TEST(LongPairWork, RevisionsOf16BitUnitsStayWithinTheBounds) {
  expect_revisions_within_the_bounds<std::u16string>(200, "units");
}

// Patterns of 65 to kTriesFrom elements, with the thresholds the library
// ships with, take at most their one try and one pass over their matrix
// (short_pattern_most_steps): random shapes of every kind, and unrelated
// pairs, whose try fails and whose pass covers the whole matrix, in both
// encodings.
template <typename Text>
void expect_short_patterns_within_their_bound(sorvane_test::Alphabet alphabet,
                                              std::uint32_t seed, const std::string& encoding) {
  sorvane_test::WholeMatrixDistance oracle;
  sorvane_test::RandomShapes<Text> shapes(seed, alphabet);
  std::mt19937 sizes(seed + 1);
  const auto length_at_random = [&sizes] {
    return 65 + static_cast<int>(sizes() % static_cast<std::uint32_t>(kernel::kTriesFrom - 64));
  };
  const auto check = [&](const Text& a, const Text& b, const std::string& what) {
    SCOPED_TRACE(encoding + ", " + what);
    std::int64_t steps = 0;
    const int distance = kernel::sequence_distance(a, b, kernel::StepCount{&steps});
    using View = std::basic_string_view<typename Text::value_type>;
    ASSERT_EQ(distance, oracle.distance(View(a), View(b)));
    const CutSides sides = cut_sides(a, b);
    ASSERT_LE(sides.pattern, kernel::kTriesFrom);
    EXPECT_LE(steps, short_pattern_most_steps(sides.pattern, sides.text))
        << "distance " << distance << ", pattern of " << sides.pattern;
  };
  for (const sorvane_test::ShapeKind kind :
       {sorvane_test::ShapeKind::kMixed, sorvane_test::ShapeKind::kFrontFifthSubstitutions,
        sorvane_test::ShapeKind::kStretchShiftedAfterTheMiddle}) {
    for (int c = 0; c < 60; ++c) {
      const int length = length_at_random();
      const int most_edits = 1 + static_cast<int>(sizes() % static_cast<std::uint32_t>(length / 3));
      const sorvane_test::ShapedPair<Text> pair = shapes.pair(length, most_edits, kind);
      check(pair.original, pair.edited, pair.shape);
    }
  }
  for (int c = 0; c < 40; ++c) {
    const int length = length_at_random();
    const int longer_by = static_cast<int>(sizes() % 200);
    const std::uint32_t a_seed = sizes();
    const std::uint32_t b_seed = sizes();
    const Text a = random_text<Text>(length, alphabet.first, alphabet.kinds, a_seed);
    const Text b = random_text<Text>(length + longer_by, alphabet.first, alphabet.kinds, b_seed);
    check(a, b, "unrelated texts of " + std::to_string(a.size()) + " and " +
                    std::to_string(b.size()));
  }
}

TEST(LongPairWork, ShortPatternsTakeAtMostTheirTryAndOnePassOverTheirMatrix) {
  expect_short_patterns_within_their_bound<std::string>({'a', 26}, 31, "letters");
  expect_short_patterns_within_their_bound<std::string>({'a', 3}, 32, "three letters");
  expect_short_patterns_within_their_bound<std::u16string>({0x4e00, 20000}, 33, "ideographs");
}

// A diagonal band that narrows after a bunch of edits counts the words it
// steps in each column at the width it has there: fewer than its first
// width times the columns, and at least one word a column.
TEST(LongPairWork, ADiagonalBandThatNarrowsCountsTheWordsItSteps) {
  const std::string pattern = random_text<std::string>(16384, 'a', 26, 7);
  std::string text = pattern;
  // 400 substitutions over the first 800 elements.
  for (int i = 0; i < 400; ++i) text[static_cast<std::size_t>(2 * i + 1)] = 'Z';
  constexpr int kWords = 8;
  std::int64_t counted = 0;
  std::int64_t charged = 0;
  const kernel::BandOutcome outcome = kernel::diagonal_band_of(
      kWords, pattern.data(), static_cast<int>(pattern.size()), text.data(),
      static_cast<int>(text.size()), kernel::diagonal_band_limit(kWords),
      kernel::StepCount{&counted}, charged);
  EXPECT_EQ(outcome.distance, 400);
  EXPECT_EQ(counted, charged);
  EXPECT_GE(counted, static_cast<std::int64_t>(text.size()));
  EXPECT_LE(counted, kWords * static_cast<std::int64_t>(text.size()) / 2);
}

// A band narrows to the fewest words that hold what its alignments may
// still reach, wherever the word boundaries fall: 500 foreign elements
// inserted in the first 1,000 and 500 deleted in the last 1,000, or the
// other way round, leave the alignment 500 diagonals above or below the
// last column's for most of the text. Either way that span needs 8 words
// of the band of 16 at limit 1,000; with its top row held to a word
// boundary, the alignment below would need 9, which only 16 have.
TEST(LongPairWork, ADiagonalBandNarrowsToTheWordsItsAlignmentSpansEitherWay) {
  constexpr int kLength = 16384;
  constexpr int kMoved = 500;
  const std::string base = random_text<std::string>(kLength, 'a', 26, 9);
  std::string inserted_first;
  std::string deleted_first;
  for (int i = 0; i < kLength; ++i) {
    const bool early = i < 2 * kMoved && i % 2 == 0;
    const bool late = i >= kLength - 2 * kMoved && i % 2 == 0;
    if (early) inserted_first.push_back('Z');
    if (!late) inserted_first.push_back(base[static_cast<std::size_t>(i)]);
    if (!early) deleted_first.push_back(base[static_cast<std::size_t>(i)]);
    if (late) deleted_first.push_back('Z');
  }
  for (const std::string* text : {&inserted_first, &deleted_first}) {
    SCOPED_TRACE(text == &inserted_first ? "inserted first" : "deleted first");
    std::int64_t counted = 0;
    std::int64_t charged = 0;
    const kernel::BandOutcome outcome = kernel::diagonal_band_of(
        kernel::kWidestDiagonalBand, base.data(), kLength, text->data(),
        static_cast<int>(text->size()), 2 * kMoved, kernel::StepCount{&counted}, charged);
    EXPECT_EQ(outcome.distance, 2 * kMoved);
    EXPECT_LE(counted, 9 * static_cast<std::int64_t>(kLength));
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
