// Part B of the row benchmark: long UTF-8 pairs where one side is nearly
// all one letter, the case that costs the most per unit.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "checked_timing.h"
#include "random_texts.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "row_set.h"
#include "table_cells.h"

namespace row_bench {
namespace {

constexpr int kGroups[] = {2600, 4000};
constexpr int kGroupUnits = 10;
constexpr double kSkewTarget = 2.0;

// `groups` groups of nine 'a' and a character that no other group has.
// Against as many 'a' as it has units, each group costs one substitution,
// and every one of its distinct characters needs an edit: the distance is
// `groups`.
std::string skewed_text(int groups) {
  CodePoints text;
  for (int g = 0; g < groups; ++g) {
    text.insert(text.end(), kGroupUnits - 1, U'a');
    text.push_back(distinct_three_byte(g));
  }
  return utf8_of(text);
}

// `units` distinct characters: against as many 'a', distance `units`.
std::string distinct_text(int units) {
  CodePoints text;
  for (int i = 0; i < units; ++i) text.push_back(distinct_three_byte(i));
  return utf8_of(text);
}

std::string letter_a(int units) {
  return std::string(static_cast<std::size_t>(units), 'a');
}

// The two constructions give the distances claimed, by the two-row
// algorithm, while they are small enough for it.
void check_constructions(CheckTally& tally) {
  for (int groups = 1; groups <= 40; ++groups) {
    const int units = groups * kGroupUnits;
    if (utf8_reference(skewed_text(groups), letter_a(units)) != groups ||
        utf8_reference(distinct_text(units), letter_a(units)) != units) {
      throw std::logic_error("the skewed pairs are not what they claim");
    }
    tally.by_two_row += 2;
  }
}

}  // namespace

void time_skewed_pairs(const Builds& builds, CheckTally& tally) {
  const auto all = builds.all();
  check_constructions(tally);
  std::printf(
      "\n## B. Skewed UTF-8 pairs\n\n"
      "Skewed: G groups of nine 'a' and one distinct three-byte character "
      "(10G units) against 10G 'a', distance G. All-distinct: 10G distinct "
      "three-byte characters (U+4E00..U+D7FF, then from U+3400) against 10G "
      "'a', distance 10G. Both distances checked against the two-row "
      "algorithm for G = 1..40 and against each build for the sizes timed. "
      "ms per pair; a pair that took %.1f s or more is sampled 3 times, "
      "%.0f s or more once (its checked run). With a baseline, after / "
      "before below each size.\n\n"
      "| units | build | skewed (ms) | all-distinct (ms) | skewed / "
      "all-distinct (target <= 2) | samples (skewed, all-distinct) |\n"
      "|---:|---|---:|---:|---:|---:|\n",
      kSlowSeconds, kVerySlowSeconds);
  for (const int groups : kGroups) {
    const int units = groups * kGroupUnits;
    std::fprintf(stderr, "B: %d units\n", units);
    const RowSet sets[] = {
        single_row(skewed_text(groups), letter_a(units), groups),
        single_row(distinct_text(units), letter_a(units), units),
    };
    tally.by_construction += 2;
    // Pair by pair, each build in turn: timed[p * builds + b].
    const std::string what = "skewed pairs of " + count(units) + " units";
    const std::vector<PassTiming> timed = time_alternating(
        checked_passes(builds, {{&sets[0], Encoding::kUtf8, what},
                                {&sets[1], Encoding::kUtf8, what}}));
    for (std::size_t b = 0; b < all.size(); ++b) {
      const PassTiming& skewed = timed[b];
      const PassTiming& distinct = timed[all.size() + b];
      std::printf("| %s | %s | %s | %s | %s | %d, %d |\n", count(units).c_str(),
                  all[b]->label().c_str(),
                  figure(skewed.seconds_per_item * 1e3).c_str(),
                  figure(distinct.seconds_per_item * 1e3).c_str(),
                  ratio(skewed.seconds_per_item / distinct.seconds_per_item,
                        kSkewTarget)
                      .c_str(),
                  skewed.samples, distinct.samples);
    }
    if (builds.before == nullptr) continue;
    std::printf(
        "| %s | after / before | %s | %s | — | — |\n", count(units).c_str(),
        ratio(timed[0].seconds_per_item / timed[1].seconds_per_item).c_str(),
        ratio(timed[2].seconds_per_item / timed[3].seconds_per_item).c_str());
  }
}

}  // namespace row_bench
