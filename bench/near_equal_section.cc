// Part E of the row benchmark: long near-equal pairs, a text of 16,384 to
// 1,048,576 units against a copy with 2 to 500 edits spread over it, each
// beside the row of a 64-unit text against a text of its pair; and
// unrelated pairs of emoji text beside Latin letters and CJK.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "checked_timing.h"
#include "near_equal_pairs.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "row_set.h"
#include "table_cells.h"
#include "text_kinds.h"

namespace row_bench {
namespace {

// With the quarter sizes merged in by all_sizes, each size from 16,384 to 262,144 has a row at
// four times its size: 16,384→65,536→262,144→1,048,576 and 131,072→524,288.
constexpr int kSizes[] = {16384, 131072, 524288, 1048576};
// Timed at the small distances only: with them every size up to 262,144
// has its row at four times the size.
constexpr int kQuarterSizes[] = {65536, 262144};
// timed_at keeps only 2 and 6 for the quarter sizes, because only those are at or below
// kSmallDistance.
constexpr int kDistances[] = {2, 6, 50, 63, 64, 500};
// Distances up to this one have the targets against the 64-unit row and
// for the step to 4n; 50 and 500 against the baseline. 63 and 64 lie on
// both sides of the widest distance the one-word diagonal band holds.
constexpr int kSmallDistance = 30;

// Only these distances carry the 0.8 target in the after/before table.
bool has_baseline_target(int distance) {
  return distance == 50 || distance == 500;
}
// Its row is stored under distance 0 in every cell key.
constexpr int kReferenceUnits = 64;
// The constructions are checked against the two-row algorithm at this size:
// 125 edits on 4,096 units lie as close together as 500 on 16,384.
constexpr int kCheckUnits = 4096;
constexpr int kCheckDistances[] = {2, 6, 50, 63, 64, 125};
// unrelated_pairs_at gives 4 pairs per cell at 8,192 units and 1 at 32,768.
constexpr int kUnrelatedSizes[] = {8192, 32768};
// These limits are handed to ratio beside: time against the 64-unit row, the 4n / n step, after /
// before at the baseline distances, and emoji against Latin.
constexpr double kReferenceTarget = 2.0;
constexpr double kStepTarget = 4.4;
constexpr double kBaselineTarget = 0.8;
constexpr double kEmojiTarget = 1.1;

// Latin letters, CJK and emoji, in the order of the unrelated table.
std::vector<const TextKind*> unrelated_kinds() {
  // print_unrelated reads the cells by position in this list: 0 is Latin, 1 is CJK and 2 is emoji.
  const auto& kinds = text_kinds();
  return {&kinds[kLatinKind], &wide_cjk_kind(), &kinds[kEmojiKind]};
}

// One pair per cell from 32,768 units on, whose check by the two-row
// algorithm takes a second or more.
int unrelated_pairs_at(int units) { return units < 32768 ? 4 : 1; }

bool is_full_size(int units) {
  return std::find(std::begin(kSizes), std::end(kSizes), units) !=
         std::end(kSizes);
}

// For example, timed_at(65536, 50) is false, while timed_at(131072, 500) and timed_at(65536, 6)
// are true.
bool timed_at(int units, int distance) {
  return distance <= kSmallDistance || is_full_size(units);
}

// Sorted, this gives 16,384, 65,536, 131,072, 262,144, 524,288 and 1,048,576, which is the order
// for both timing and the table rows.
std::vector<int> all_sizes() {
  std::vector<int> sizes(std::begin(kSizes), std::end(kSizes));
  sizes.insert(sizes.end(), std::begin(kQuarterSizes), std::end(kQuarterSizes));
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// The constructions give the distances claimed, by the two-row algorithm,
// at a size small enough for it.
void check_constructions(RandomTexts& texts, CheckTally& tally) {
  const auto& kinds = near_kinds();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    // A kind whose source is another kind, such as the UTF-8 letters, shares that kind's pairs, so
    // it is checked through them.
    if (kinds[k].source != k) continue;
    const TextKind& kind = *kinds[k].kind;
    const CodePoints text = near_text(texts, kind, kCheckUnits);
    for (const int distance : kCheckDistances) {
      const std::string copy =
          utf8_of(spread_edits(text, distance, kinds[k].foreign));
      // Any mismatch throws std::logic_error with the kind's name, which stops the section before
      // anything is timed.
      if (reference_distance(kind.encoding, utf8_of(text), copy) != distance) {
        throw std::logic_error(std::string(kind.name) +
                               ": the near-equal pairs are not what they "
                               "claim");
      }
      ++tally.by_two_row;
    }
  }
}

// Microseconds per row, one per build, by kind (in the list of its
// table), size and distance (0 for the 64-unit row).
using CellKey = std::tuple<std::size_t, int, int>;
using Cells = std::map<CellKey, std::vector<double>>;

// Rows to check and time, each with the cell it fills.
using CellSets = std::vector<std::pair<CellKey, TimedSet>>;

// The rows of one size, by source kind and distance (0 for the 64-unit
// row). A map keeps each set where the passes find it.
using SizeSets = std::map<std::pair<std::size_t, int>, RowSet>;

// For each source kind at one size, builds one set per timed distance plus the 64-unit row, keyed
// as (kind, distance).
SizeSets near_sets(RandomTexts& texts, int units, CheckTally& tally) {
  const auto& kinds = near_kinds();
  SizeSets sets;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k].source != k) continue;
    const TextKind& kind = *kinds[k].kind;
    const CodePoints text = near_text(texts, kind, units);
    const std::string original = utf8_of(text);
    std::string closest;  // the copy at the smallest distance
    for (const int distance : kDistances) {
      // Quarter sizes skip the distances above kSmallDistance, so their sets hold no key for 50,
      // 63, 64 or 500.
      if (!timed_at(units, distance)) continue;
      std::string copy =
          utf8_of(spread_edits(text, distance, kinds[k].foreign));
      // Distance 2 comes first in kDistances and passes timed_at at every size, so `closest`
      // always holds the distance-2 copy. It is copied before the move below empties `copy`.
      if (closest.empty()) closest = copy;
      sets[{k, distance}] = single_row(original, std::move(copy), distance);
      ++tally.by_construction;
    }
    // This row's distance is not known by construction, so it is computed by the two-row algorithm
    // and counted under by_two_row.
    std::string head = utf8_of(first_units(text, kReferenceUnits));
    const int distance = reference_distance(kind.encoding, head, closest);
    sets[{k, 0}] = single_row(std::move(head), std::move(closest), distance);
    ++tally.by_two_row;
  }
  return sets;
}

void time_near_size(const Builds& builds, int units, RandomTexts& texts,
                    Cells& cells, CheckTally& tally) {
  std::fprintf(stderr, "E: near-equal pairs of %s units\n",
               count(units).c_str());
  const auto& kinds = near_kinds();
  const SizeSets sets = near_sets(texts, units, tally);
  CellSets timed;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    // Each near kind takes every set of its source kind, so the UTF-8 letters reuse the Latin rows
    // under their own cell key and encoding.
    for (const auto& [key, set] : sets) {
      if (key.first != kinds[k].source) continue;
      const int distance = key.second;
      // `timed` holds pointers into `sets`, which stays alive until check_and_time returns.
      timed.push_back(
          {{k, units, distance},
           {&set, kinds[k].kind->encoding,
            std::string(kinds[k].kind->name) + ", " + count(units) +
                " units, " +
                (distance == 0 ? "64-unit row"
                               : "distance " + std::to_string(distance))}});
    }
  }
  check_and_time(builds, timed, cells);
}

void time_unrelated_size(const Builds& builds, int units, RandomTexts& texts,
                         Cells& cells, CheckTally& tally) {
  std::fprintf(stderr, "E: unrelated pairs of %s units\n",
               count(units).c_str());
  const auto kinds = unrelated_kinds();
  // A deque's push_back leaves existing elements in place, so the &sets.back() pointers already
  // stored in `timed` stay valid as more sets are added. A vector could reallocate and leave them
  // dangling.
  std::deque<RowSet> sets;
  CellSets timed;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    std::vector<TextPair> pairs;
    for (int p = 0; p < unrelated_pairs_at(units); ++p) {
      pairs.push_back(
          exact_pair(texts, *kinds[k], PairSize{units}, PairShape::kUnrelated));
    }
    // Each pair's distance goes through checked_set, and each pair is counted once under
    // by_two_row.
    sets.push_back(checked_set(pairs, kinds[k]->encoding));
    tally.by_two_row += static_cast<long>(pairs.size());
    timed.push_back({{k, units, 0},
                     {&sets.back(), kinds[k]->encoding,
                      std::string(kinds[k]->name) + ", unrelated, " +
                          count(units) + " units"}});
  }
  check_and_time(builds, timed, cells);
}

double cell(const Cells& cells, std::size_t kind, int units, int distance,
            std::size_t build) {
  // at throws std::out_of_range for a key that was never timed. Callers test has_cell first,
  // except for the 64-unit and unrelated cells, which every size has. `build` indexes the
  // per-build timings.
  return cells.at({kind, units, distance})[build];
}

bool has_cell(const Cells& cells, std::size_t kind, int units, int distance) {
  return cells.count({kind, units, distance}) > 0;
}

void print_near_table(const Cells& cells, const PluginBuild& build,
                      std::size_t b, bool targets) {
  const auto& kinds = near_kinds();
  // Only the first build's table shows the limits; the others print plain ratios.
  const auto target = [targets](double value, double limit) {
    return targets ? ratio(value, limit) : ratio(value);
  };
  std::printf(
      "\n%s (`%s`): µs per row (median); / 64-unit: against the 64-unit "
      "row of the same kind and size; 4n / n: the row at four times the "
      "size against this one\n\n"
      "| kind | n (units) | 64-unit row (µs) |",
      build.label().c_str(), build.path().c_str());
  // The first three columns are kind, n and the 64-unit row. Each distance adds two more, and each
  // small one adds a 4n / n column: 3 + 6 × 2 + 2 = 17.
  int columns = 3;
  for (const int distance : kDistances) {
    const bool small = distance <= kSmallDistance;
    std::printf(" d = %d (µs) | / 64-unit%s |", distance,
                small && targets ? " (target <= 2)" : "");
    columns += 2;
    if (small) {
      std::printf(" 4n / n%s |", targets ? " (target <= 4.4)" : "");
      ++columns;
    }
  }
  std::printf("\n|---|---:|");
  // The header already holds two separators, so columns − 2 more complete the 17.
  for (int c = 2; c < columns; ++c) std::printf("---:|");
  std::printf("\n");
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (const int units : all_sizes()) {
      // Every size has its 64-unit row, so this lookup always finds a cell.
      const double reference = cell(cells, k, units, 0, b);
      std::printf("| %s | %s | %s |", kinds[k].kind->name, count(units).c_str(),
                  figure(reference).c_str());
      for (const int distance : kDistances) {
        const bool small = distance <= kSmallDistance;
        if (!has_cell(cells, k, units, distance)) {
          // The dashes match the column count of that distance, which keeps the table aligned for
          // the quarter sizes at large distances.
          std::printf(small ? " — | — | — |" : " — | — |");
          continue;
        }
        const double time = cell(cells, k, units, distance, b);
        std::printf(" %s | %s |", figure(time).c_str(),
                    small ? target(time / reference, kReferenceTarget).c_str()
                          : ratio(time / reference).c_str());
        if (!small) continue;
        // 524,288 and 1,048,576 have no size four times larger, so they get a dash. 131,072 is
        // compared with 524,288.
        if (has_cell(cells, k, 4 * units, distance)) {
          std::printf(
              " %s |",
              target(cell(cells, k, 4 * units, distance, b) / time, kStepTarget)
                  .c_str());
        } else {
          std::printf(" — |");
        }
      }
      std::printf("\n");
    }
  }
}

void print_near_comparison(const Cells& cells) {
  const auto& kinds = near_kinds();
  std::printf(
      "\nAfter / before, the rows of the tables above\n\n"
      "| kind | n (units) | 64-unit row |");
  for (const int distance : kDistances) {
    std::printf(" d = %d%s |", distance,
                has_baseline_target(distance) ? " (target <= 0.8)" : "");
  }
  std::printf("\n|---|---:|---:|");
  for (std::size_t d = 0; d < std::size(kDistances); ++d) std::printf("---:|");
  std::printf("\n");
  // Divides build 0 by build 1, so a value below 1 means the first build took less time per row.
  const auto after_before = [&](std::size_t k, int units, int distance) {
    return cell(cells, k, units, distance, 0) /
           cell(cells, k, units, distance, 1);
  };
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (const int units : all_sizes()) {
      std::printf("| %s | %s | %s |", kinds[k].kind->name, count(units).c_str(),
                  ratio(after_before(k, units, 0)).c_str());
      for (const int distance : kDistances) {
        if (!has_cell(cells, k, units, distance)) {
          std::printf(" — |");
        } else if (has_baseline_target(distance)) {
          std::printf(
              " %s |",
              ratio(after_before(k, units, distance), kBaselineTarget).c_str());
        } else {
          std::printf(" %s |", ratio(after_before(k, units, distance)).c_str());
        }
      }
      std::printf("\n");
    }
  }
}

void print_unrelated(const Builds& builds, const Cells& cells) {
  const auto all = builds.all();
  const auto kinds = unrelated_kinds();
  std::printf(
      "\nUnrelated pairs: two independent texts of exactly n units each, "
      "differing in their first and last character (as in D), %d pairs per "
      "cell at 8,192 units and %d at 32,768; every distance checked against "
      "the two-row algorithm first. µs per row (median).\n\n"
      "| build | n (units) |",
      unrelated_pairs_at(8192), unrelated_pairs_at(32768));
  for (const TextKind* kind : kinds) std::printf(" %s (µs) |", kind->name);
  std::printf(
      " emoji / Latin (target <= 1.1) | CJK / Latin |\n"
      "|---|---:|---:|---:|---:|---:|---:|\n");
  // Only build 0 shows the 1.1 limit on emoji against Latin.
  for (std::size_t b = 0; b < all.size(); ++b) {
    for (const int units : kUnrelatedSizes) {
      const double latin = cell(cells, 0, units, 0, b);
      const double cjk = cell(cells, 1, units, 0, b);
      const double emoji = cell(cells, 2, units, 0, b);
      std::printf("| %s | %s | %s | %s | %s | %s | %s |\n",
                  all[b]->label().c_str(), count(units).c_str(),
                  figure(latin).c_str(), figure(cjk).c_str(),
                  figure(emoji).c_str(),
                  b == 0 ? ratio(emoji / latin, kEmojiTarget).c_str()
                         : ratio(emoji / latin).c_str(),
                  ratio(cjk / latin).c_str());
    }
  }
  for (const int units : kUnrelatedSizes) {
    // Without a before build there is no second timing per cell, so no comparison rows are
    // printed.
    if (builds.before == nullptr) break;
    std::printf("| after / before | %s |", count(units).c_str());
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      std::printf(" %s |", ratio(cell(cells, k, units, 0, 0) /
                                 cell(cells, k, units, 0, 1))
                               .c_str());
    }
    // The two ratio columns have no after / before value.
    std::printf(" — | — |\n");
  }
}

}  // namespace

void time_near_equal_pairs(const Builds& builds, CheckTally& tally) {
  const auto all = builds.all();
  RandomTexts texts(2026);
  // The constructions are checked before any timing, so a pair that misses its claimed distance
  // throws before the long runs.
  check_constructions(texts, tally);
  Cells near_cells;
  // All sizes are timed before anything is printed, because each table row needs cells from other
  // sizes (4n / n).
  for (const int units : all_sizes()) {
    time_near_size(builds, units, texts, near_cells, tally);
  }
  Cells unrelated_cells;
  for (const int units : kUnrelatedSizes) {
    time_unrelated_size(builds, units, texts, unrelated_cells, tally);
  }
  std::printf(
      "\n## E. Near-equal long pairs, and unrelated emoji pairs\n\n"
      "Sizes count 16-bit units per text; an emoji counts 2. Kinds: Latin "
      "letters (a-z in Latin mode), UTF-8 letters (the same pairs in UTF-8 "
      "mode), UTF-8 CJK of 20,000 (three-byte ideographs U+4E00..U+9C1F) "
      "and UTF-8 emoji (a-z, a tenth of the characters one of 64 emoji from "
      "U+1F600). A pair: a text of n units against a copy with d edits of "
      "one unit spread evenly over it, the first and the last character "
      "substituted (so no common prefix or suffix is cut) and those between "
      "in turn an insertion, a deletion and a substitution. What the edits "
      "put in is foreign to the text (capital letters; in CJK text "
      "ideographs from U+3400), and they lie far apart: the distance is d, "
      "checked against every build for the pairs timed, and the "
      "construction against the two-row algorithm at %s units with "
      "2, 6, 50, 63, 64 and 125 edits (125 as close together as 500 on "
      "16,384). "
      "64-unit row: the first 64 units of whole characters of the pair's "
      "text against its copy at distance 2, its distance checked against "
      "the two-row algorithm. Pairs of 65,536 and 262,144 units are timed "
      "for d <= %d only, for the step to 4n. A row that took %.1f s or more "
      "is sampled 3 times, %.0f s or more once (its checked run).\n",
      count(kCheckUnits).c_str(), kSmallDistance, kSlowSeconds,
      kVerySlowSeconds);
  for (std::size_t b = 0; b < all.size(); ++b) {
    // Only the first build, b == 0, gets the targets.
    print_near_table(near_cells, *all[b], b, b == 0);
  }
  if (builds.before != nullptr) print_near_comparison(near_cells);
  print_unrelated(builds, unrelated_cells);
}

}  // namespace row_bench
