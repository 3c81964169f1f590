// Part H of the row benchmark: long pairs whose edits take the shapes of
// edit_shapes.h, in the kinds of text of near_kinds.h, each beside the
// pair of the same kind, size and distance with its edits placed evenly
// (sorvane_test::kLayoutsAnywhere), and against the baseline.

#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "checked_timing.h"
#include "edit_shapes.h"
#include "near_equal_pairs.h"
#include "near_kinds.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "table_cells.h"

namespace row_bench {
namespace {

// Targets: against the same edits placed evenly, no more than twice as
// slow; edits bunched at the start, which leave the rest of the pair
// equal, at most 0.6 times as slow from d = 300 and n = 65,536 on;
// after / before as in G.
constexpr double kEvenlyTarget = 2.0;
constexpr double kStartTarget = 0.6;
constexpr int kStartTargetLeastDistance = 300;
constexpr int kStartTargetLeastUnits = 65536;
constexpr double kBaselineTarget = 1.05;

// The shape of a row: its index in edit_shapes(), or kEvenly.
constexpr int kEvenly = -1;

// µs per row, one per build, by kind (in near_kinds()), size, shape and
// distance.
using CellKey = std::tuple<std::size_t, int, int, int>;
using Cells = std::map<CellKey, std::vector<double>>;

std::optional<double> cell(const Cells& cells, std::size_t kind, int units,
                           int shape, int distance, std::size_t build) {
  const auto found = cells.find({kind, units, shape, distance});
  if (found == cells.end()) return std::nullopt;
  return found->second[build];
}

const char* row_shape_name(int shape) {
  return shape == kEvenly ? "evenly"
                          : edit_shapes()[static_cast<std::size_t>(shape)].name;
}

// A copy of `text` in `shape` at `distance`.
CodePoints shaped_copy(const CodePoints& text, int shape, int distance,
                       ForeignCharacter foreign) {
  if (shape == kEvenly) {
    return placed_copy(text, distance, sorvane_test::kLayoutsAnywhere[0],
                       foreign);
  }
  return edit_shapes()[static_cast<std::size_t>(shape)].copy(text, foreign);
}

void require_construction(int found, int distance, const TextKind& kind,
                          int shape, int units) {
  if (found == distance) return;
  throw std::logic_error(
      std::string(kind.name) + ", " + count(units) + " units, " +
      row_shape_name(shape) + ", d = " + std::to_string(distance) +
      ": the construction comes to " + std::to_string(found));
}

// Every shape, and the same distance placed evenly, gives the distance
// claimed by the two-row algorithm at check_units(distance).
void check_constructions(RandomTexts& texts, CheckTally& tally) {
  std::fprintf(stderr,
               "H: checking the shaped edits with the two-row algorithm\n");
  const auto& kinds = near_kinds();
  const auto& shapes = edit_shapes();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k].source != k) continue;
    const TextKind& kind = *kinds[k].kind;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
      const int distance = shapes[s].distance;
      const int units = check_units(distance);
      const CodePoints text = near_text(texts, kind, units);
      const std::string original = utf8_of(text);
      for (const int shape : {static_cast<int>(s), kEvenly}) {
        const std::string copy =
            utf8_of(shaped_copy(text, shape, distance, kinds[k].foreign));
        require_construction(reference_distance(kind.encoding, original, copy),
                             distance, kind, shape, units);
        ++tally.by_two_row;
      }
    }
  }
}

// The rows of one size and source kind, by shape and distance, the pairs
// of shapes that lack characters of the text checked within a band of d.
// A map keeps each set where the passes find it.
using SourceSets = std::map<std::pair<int, int>, RowSet>;

SourceSets source_sets(RandomTexts& texts, const NearKind& source, int units,
                       CheckTally& tally) {
  const TextKind& kind = *source.kind;
  const CodePoints text = near_text(texts, kind, units);
  const std::string original = utf8_of(text);
  const auto& shapes = edit_shapes();
  SourceSets sets;
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    const int distance = shapes[s].distance;
    if (check_units(distance) > units) continue;
    for (const int shape : {static_cast<int>(s), kEvenly}) {
      if (sets.count({shape, distance}) > 0) continue;
      std::string copy =
          utf8_of(shaped_copy(text, shape, distance, source.foreign));
      if (shape != kEvenly && shapes[s].lacks_characters) {
        require_construction(
            banded_reference_distance(kind.encoding, original, copy, distance),
            distance, kind, shape, units);
        ++tally.by_two_row;
      }
      sets[{shape, distance}] = single_row(original, std::move(copy), distance);
      ++tally.by_construction;
    }
  }
  return sets;
}

// Times the rows of one size and source kind, every kind that takes its
// pairs and every build alternating.
void time_source(const Builds& builds, int units, std::size_t source,
                 RandomTexts& texts, Cells& cells, CheckTally& tally) {
  const auto& kinds = near_kinds();
  std::fprintf(stderr, "H: shaped edits, %s, %s units\n",
               kinds[source].kind->name, count(units).c_str());
  const SourceSets sets = source_sets(texts, kinds[source], units, tally);
  std::vector<std::pair<CellKey, TimedSet>> timed;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k].source != source) continue;
    for (const auto& [key, set] : sets) {
      const auto [shape, distance] = key;
      timed.push_back({{k, units, shape, distance},
                       {&set, kinds[k].kind->encoding,
                        std::string(kinds[k].kind->name) + ", " + count(units) +
                            " units, " + row_shape_name(shape) +
                            ", d = " + std::to_string(distance)}});
    }
  }
  check_and_time(builds, timed, cells);
}

// A ratio cell against `target`; `within` turns false when it is over.
std::string ratio_cell(std::optional<double> time,
                       std::optional<double> reference, double target,
                       bool& within) {
  if (!time || !reference) return "—";
  const double value = *time / *reference;
  within = within && value <= target;
  return ratio(value, target);
}

void print_table(const Builds& builds, const std::vector<int>& sizes,
                 const Cells& cells) {
  const bool baseline = builds.before != nullptr;
  std::printf(
      "\n| kind | n (units) | shape | d | µs per row | evenly, µs | over "
      "evenly (<= %g) | at the start, over evenly (<= %g) |",
      kEvenlyTarget, kStartTarget);
  if (baseline) {
    std::printf(" after / before (<= %g) | evenly, after / before (<= %g) |",
                kBaselineTarget, kBaselineTarget);
  }
  std::printf(
      " holds |\n%s",
      header_rule("|---|---:|---|---:|", baseline ? 6 : 4, true).c_str());
  const auto& kinds = near_kinds();
  const auto& shapes = edit_shapes();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (const int units : sizes) {
      for (std::size_t s = 0; s < shapes.size(); ++s) {
        const int shape = static_cast<int>(s);
        const int distance = shapes[s].distance;
        const auto time = cell(cells, k, units, shape, distance, 0);
        const auto evenly = cell(cells, k, units, kEvenly, distance, 0);
        if (!time || !evenly) continue;
        bool within = true;
        std::printf("| %s | %s | %s | %s | %s | %s | %s |", kinds[k].kind->name,
                    count(units).c_str(), shapes[s].name,
                    count(distance).c_str(), figure(*time).c_str(),
                    figure(*evenly).c_str(),
                    ratio_cell(time, evenly, kEvenlyTarget, within).c_str());
        const bool start_target = shapes[s].at_start &&
                                  distance >= kStartTargetLeastDistance &&
                                  units >= kStartTargetLeastUnits;
        std::printf(" %s |",
                    start_target
                        ? ratio_cell(time, evenly, kStartTarget, within).c_str()
                        : "—");
        if (baseline) {
          std::printf(
              " %s | %s |",
              ratio_cell(time, cell(cells, k, units, shape, distance, 1),
                         kBaselineTarget, within)
                  .c_str(),
              ratio_cell(evenly, cell(cells, k, units, kEvenly, distance, 1),
                         kBaselineTarget, within)
                  .c_str());
        }
        std::printf(" %s |\n", holds(within).c_str());
      }
    }
  }
}

}  // namespace

void time_shaped_edits(const Builds& builds, const std::vector<int>& sizes,
                       CheckTally& tally) {
  RandomTexts texts(2029);
  check_constructions(texts, tally);
  Cells cells;
  for (const int units : sizes) {
    for (std::size_t k = 0; k < near_kinds().size(); ++k) {
      if (near_kinds()[k].source != k) continue;
      time_source(builds, units, k, texts, cells, tally);
      std::fflush(stdout);
    }
  }
  std::printf(
      "\n## H. Long pairs whose edits take other shapes\n\n"
      "Kinds as in E and G. A pair: a text of n units against a copy with "
      "its first and last character substituted (no common prefix or "
      "suffix) and edits of one shape: a block of insertions at 50%% or 45%% "
      "of the text and a block of as many deletions at 99%%; substitutions "
      "of every second character from just after the first eighth or from "
      "13%%; edits bunched at the start as in G; or a block of 64 units "
      "moved from 30%% to 70%%. Each beside the pair of the same kind, n and "
      "d with its edits placed evenly as in G. What the edits put in is "
      "foreign to the text, so each unit of it costs one in any alignment; "
      "an alignment that pays less for what the copy lacks (the deletions, "
      "the moved block) would have to match a span of 40%% of the text or "
      "more against itself shifted, at a far higher cost. Every "
      "construction is checked against the two-row algorithm on texts of "
      "max(8,192, 4d) units, the least size a cell is timed on; the pairs "
      "with deletions or a moved block also within a band of d on every size "
      "timed; every build's distance on every pair timed. A row that took "
      "%.1f s or more is sampled 3 times, %.0f s or more once (its checked "
      "run). The ratio over evenly has a second target for edits bunched at "
      "the start from d = %d and n = %s on, where the rest of the pair is "
      "equal.\n",
      kSlowSeconds, kVerySlowSeconds, kStartTargetLeastDistance,
      count(kStartTargetLeastUnits).c_str());
  print_table(builds, sizes, cells);
}

}  // namespace row_bench
