// Every build of the unit compares that this processor runs, taken from the
// same tables the library's dispatch picks from, gives the two-row
// algorithm's distance: each build compiles the compares for its own
// instruction set, and a build the dispatch would skip here is otherwise
// never run on this machine. And the last build of every table that the
// dispatch picks from runs on any processor.

#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "custom_ops/edit_distance/kernel/diagonal_band.h"
#include "custom_ops/edit_distance/kernel/padded_units.h"
#include "custom_ops/edit_distance/kernel/sequence_slice.h"
#include "custom_ops/edit_distance/kernel/single_word_paths.h"
#include "custom_ops/edit_distance/kernel/unit_compare_match.h"
#include "custom_ops/edit_distance/kernel/window_keys.h"
#include "custom_ops/edit_distance/processor/processor_builds.h"
#include "custom_ops/edit_distance/utf8/utf8_decode.h"
#include "gtest/gtest.h"
#include "support/two_row_edit_distance.h"

namespace {

namespace kernel = qorv::functor::kernel;
using sorvane_test::two_row_edit_distance;

// Decoded texts reach the compares as slices of units with padding after
// them, which the compares load past the pattern's end; other sequences
// are copied into registers.
using PaddedSlice = kernel::SequenceSlice<kernel::PaddedUnits>;
using StringSlice = kernel::SequenceSlice<std::u16string>;

// Units that differ in their low byte alone, in their high byte alone, and
// 0xFFFF, whose compare must not spill into its neighbour's.
const std::u16string kUnits = u"\u4e00\u4e01\u4f00\u0041\u0141\uffff";

std::u16string random_units(std::mt19937& random, int length) {
  std::uniform_int_distribution<std::size_t> pick(0, kUnits.size() - 1);
  std::u16string units;
  for (int i = 0; i < length; ++i) units.push_back(kUnits[pick(random)]);
  return units;
}

// The pattern and text of one pair, each followed by padding that holds
// units the pattern holds too: a compare that read it as rows of the
// pattern would find matches there.
struct PaddedPair {
  PaddedPair(const std::u16string& pattern_units, const std::u16string& text_units)
      : pattern_storage(padded(pattern_units)),
        text_storage(padded(text_units)),
        pattern_sequence(pattern_storage.data(), pattern_units.size()),
        text_sequence(text_storage.data(), text_units.size()),
        pattern(pattern_sequence, 0, static_cast<int>(pattern_units.size())),
        text(text_sequence, 0, static_cast<int>(text_units.size())) {}

  static std::u16string padded(const std::u16string& units) {
    return units + std::u16string(kernel::PaddedUnits::kPaddingUnits, kUnits[0]);
  }

  const std::u16string pattern_storage;
  const std::u16string text_storage;
  const kernel::PaddedUnits pattern_sequence;
  const kernel::PaddedUnits text_sequence;
  const PaddedSlice pattern;
  const PaddedSlice text;
};

template <typename Slice>
using Builds = std::vector<kernel::SingleWordBuild<Slice>>;

template <typename Slice, std::size_t kBuilds>
Builds<Slice> running_here(const std::array<kernel::SingleWordBuild<Slice>, kBuilds>& table) {
  Builds<Slice> builds;
  for (const kernel::SingleWordBuild<Slice>& build : table) {
    if (build.runs_here) builds.push_back(build);
  }
  return builds;
}

// The builds of one compare and the pattern lengths it serves.
template <typename Slice>
struct CompareCase {
  std::string compare;
  int shortest_pattern;
  int longest_pattern;
  Builds<Slice> builds;
};

template <typename Slice>
std::vector<CompareCase<Slice>> compare_cases() {
  using HalfWord = kernel::UnitCompare<char16_t, 16>;
  using Word = kernel::UnitCompare<char16_t, 32>;
  return {
      {"UnitCompare<16>", 1, 16, running_here(kernel::unit_compare_builds<HalfWord, Slice>())},
      {"UnitCompare<32>", 1, 32, running_here(kernel::unit_compare_builds<Word, Slice>())},
      {"WideUnitCompare", 1, 64, running_here(kernel::wide_unit_compare_builds<Slice>())},
  };
}

// Every pattern length the compare serves, against texts of every length
// up to it (the compares serve texts no longer than the pattern).
template <typename Slice, typename MakeAndCheck>
void check_every_build(MakeAndCheck make_and_check) {
  std::mt19937 random(20261213);
  for (const CompareCase<Slice>& compare : compare_cases<Slice>()) {
    for (const kernel::SingleWordBuild<Slice>& build : compare.builds) {
      for (int pattern_length = compare.shortest_pattern;
           pattern_length <= compare.longest_pattern; ++pattern_length) {
        for (int text_length = 1; text_length <= pattern_length; ++text_length) {
          const std::u16string pattern = random_units(random, pattern_length);
          const std::u16string text = random_units(random, text_length);
          SCOPED_TRACE(compare.compare + ", " + build.name + " build, pattern of " +
                       std::to_string(pattern_length) + ", text of " +
                       std::to_string(text_length));
          ASSERT_EQ(make_and_check(build, pattern, text),
                    two_row_edit_distance(pattern, text));
        }
      }
    }
  }
}

TEST(SingleWordBuildsTest, EveryUnitCompareBuildOnPaddedUnitsGivesTheTwoRowDistance) {
  check_every_build<PaddedSlice>([](const kernel::SingleWordBuild<PaddedSlice>& build,
                                    const std::u16string& pattern,
                                    const std::u16string& text) {
    const PaddedPair pair(pattern, text);
    return build.function(pair.pattern, pair.text);
  });
}

TEST(SingleWordBuildsTest, EveryUnitCompareBuildOnOtherSequencesGivesTheTwoRowDistance) {
  check_every_build<StringSlice>([](const kernel::SingleWordBuild<StringSlice>& build,
                                    const std::u16string& pattern,
                                    const std::u16string& text) {
    return build.function(StringSlice(pattern, 0, static_cast<int>(pattern.size())),
                          StringSlice(text, 0, static_cast<int>(text.size())));
  });
}

// The dispatch (processor::picked_build) runs the first build of a table
// that the processor has, and so needs the last of every table to run
// everywhere, in a build that takes no instruction beyond the baseline.
// The five tables it picks from: the unit compares of half a word and of a
// word, the wide unit compares (the unit tables after them), the decoder,
// and the diagonal band of each width, for bytes and for 16-bit units.
template <typename Table>
void expect_last_runs_everywhere(const Table& table, const char* baseline) {
  EXPECT_TRUE(table.back().runs_here) << baseline;
  EXPECT_STREQ(table.back().name, baseline);
}

template <typename Unit, std::size_t... kWidth>
void expect_every_diagonal_band_ends_in_scalar(std::index_sequence<kWidth...>) {
  (expect_last_runs_everywhere(
       kernel::diagonal_band_builds<kernel::kDiagonalBandWidths[kWidth], Unit>(), "scalar"),
   ...);
}

TEST(SingleWordBuildsTest, TheLastBuildOfEachTableRunsEverywhere) {
  using HalfWord = kernel::UnitCompare<char16_t, 16>;
  using Word = kernel::UnitCompare<char16_t, 32>;
  expect_last_runs_everywhere(kernel::unit_compare_builds<HalfWord, StringSlice>(), "baseline");
  expect_last_runs_everywhere(kernel::unit_compare_builds<Word, StringSlice>(), "baseline");
  expect_last_runs_everywhere(kernel::wide_unit_compare_builds<StringSlice>(), "unit tables");
  expect_last_runs_everywhere(qorv::functor::utf8::decoder_builds(), "scalar");
  constexpr auto kWidths = std::make_index_sequence<std::size(kernel::kDiagonalBandWidths)>();
  expect_every_diagonal_band_ends_in_scalar<char>(kWidths);
  expect_every_diagonal_band_ends_in_scalar<char16_t>(kWidths);
  expect_last_runs_everywhere(kernel::window_samples_builds<char>(), "scalar");
  expect_last_runs_everywhere(kernel::window_samples_builds<char16_t>(), "scalar");
}

}  // namespace
