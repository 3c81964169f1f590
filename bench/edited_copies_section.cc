// Parts G (its first half) and H of the row benchmark, through one driver
// (time_copies): a text of n units of each kind of near_kinds() against
// copies of it at a distance known by construction, G's edits placed
// anywhere (sorvane_test::kLayoutsAnywhere), H's in the shapes of
// edit_shapes.h, each against the same edits placed evenly and against
// the baseline; G's also against T1(n), the row with 63 edits placed
// evenly (the most that one word of the diagonal band holds), and d = 64
// against d = 63.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "checked_timing.h"
#include "edit_shapes.h"
#include "near_equal_pairs.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "table_cells.h"

namespace row_bench {
namespace {

// A way of editing a text into a copy at a known distance.
struct CopyVariant {
  std::string name;  // names the rows when a build answers wrong
  int distance;
  // The size its construction is checked on by the two-row algorithm, and
  // the least size it is timed on.
  int checked_on;
  int timed_from;
  std::function<CodePoints(const CodePoints&, ForeignCharacter)> copy;
  // Also checked within a band of d on every size timed
  // (EditShape::lacks_characters).
  bool banded_check = false;
};

// µs per row, one per build, by kind (in near_kinds()), size and variant.
using CellKey = std::tuple<std::size_t, int, std::size_t>;
using Cells = std::map<CellKey, std::vector<double>>;

std::optional<double> cell(const Cells& cells, std::size_t kind, int units,
                           std::size_t variant, std::size_t build) {
  const auto found = cells.find({kind, units, variant});
  if (found == cells.end()) return std::nullopt;
  return found->second[build];
}

// The ratio of two optional times, when both are there.
std::optional<double> over(std::optional<double> time,
                           std::optional<double> reference) {
  if (!time || !reference) return std::nullopt;
  return *time / *reference;
}

void require_construction(int found, const CopyVariant& variant,
                          const TextKind& kind, int units) {
  if (found == variant.distance) return;
  throw std::logic_error(
      std::string(kind.name) + ", " + count(units) + " units, " + variant.name +
      ": the construction comes to " + std::to_string(found));
}

// Checks every variant's construction on each source kind with the two-row
// algorithm; then, size by size and source kind by source kind, checks
// and times every variant timed at that size on every kind that takes the
// source's pairs and every build, their samples alternating.
Cells time_copies(const Builds& builds, const std::vector<int>& sizes,
                  const std::vector<CopyVariant>& variants, char section,
                  unsigned seed, CheckTally& tally) {
  RandomTexts texts(seed);
  const auto& kinds = near_kinds();
  std::fprintf(stderr,
               "%c: checking the constructions with the two-row "
               "algorithm\n",
               section);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k].source != k) continue;
    const TextKind& kind = *kinds[k].kind;
    for (const CopyVariant& variant : variants) {
      const CodePoints text = near_text(texts, kind, variant.checked_on);
      require_construction(
          reference_distance(kind.encoding, utf8_of(text),
                             utf8_of(variant.copy(text, kinds[k].foreign))),
          variant, kind, variant.checked_on);
      ++tally.by_two_row;
    }
  }
  Cells cells;
  for (const int units : sizes) {
    for (std::size_t source = 0; source < kinds.size(); ++source) {
      if (kinds[source].source != source) continue;
      const TextKind& kind = *kinds[source].kind;
      std::fprintf(stderr, "%c: %s, %s units\n", section, kind.name,
                   count(units).c_str());
      const CodePoints text = near_text(texts, kind, units);
      const std::string original = utf8_of(text);
      // A map keeps each set where the passes find it.
      std::map<std::size_t, RowSet> sets;
      for (std::size_t v = 0; v < variants.size(); ++v) {
        if (variants[v].timed_from > units) continue;
        std::string copy =
            utf8_of(variants[v].copy(text, kinds[source].foreign));
        if (variants[v].banded_check) {
          require_construction(
              banded_reference_distance(kind.encoding, original, copy,
                                        variants[v].distance),
              variants[v], kind, units);
          ++tally.by_two_row;
        }
        sets[v] = single_row(original, std::move(copy), variants[v].distance);
        ++tally.by_construction;
      }
      std::vector<std::pair<CellKey, TimedSet>> timed;
      for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (kinds[k].source != source) continue;
        for (const auto& [v, set] : sets) {
          timed.push_back({{k, units, v},
                           {&set, kinds[k].kind->encoding,
                            std::string(kinds[k].kind->name) + ", " +
                                count(units) + " units, " + variants[v].name}});
        }
      }
      check_and_time(builds, timed, cells);
      std::fflush(stdout);
    }
  }
  return cells;
}

// Targets: against T1(n), times ceil((d + 1) / 64), the words a diagonal
// band needs to hold d; against the edits placed evenly, no more than
// twice as slow; d = 64 against d = 63; edits bunched at the start (H),
// which leave the rest of the pair equal, at most 0.6 times as slow from
// d = 300 and n = 65,536 on; after / before, no slower but for the 5% by
// which two copies of one build differed here, cell by cell, in one run.
constexpr double kOneWordTarget = 2.0;
constexpr double kEvenlyTarget = 2.0;
constexpr double kStepTarget = 3.0;
constexpr double kStartTarget = 0.6;
constexpr int kStartTargetLeastDistance = 300;
constexpr int kStartTargetLeastUnits = 65536;
constexpr double kBaselineTarget = 1.05;

// G: placed edits.
constexpr int kDistances[] = {63, 64, 65, 100, 127, 128, 300, 1000, 4096};
constexpr int kOneWordDistance = 63;
constexpr int kTwoWordDistance = 64;
// The constructions are checked against the two-row algorithm on texts of
// this many units, or 4 * d when that is more: a bunch is as tight at any
// size, and evenly placed edits lie closer than on the timed sizes.
constexpr int kLeastCheckUnits = 4096;
constexpr std::size_t kLayouts = std::size(sorvane_test::kLayoutsAnywhere);

// A row's layout of edits, by its index in sorvane_test::kLayoutsAnywhere,
// whose first places them evenly.
using LayoutIndex = std::size_t;
constexpr LayoutIndex kEvenly = 0;

std::string layout_name(LayoutIndex layout) {
  return sorvane_test::layout_name(sorvane_test::kLayoutsAnywhere[layout]);
}

// The variant of `distance` edits in `layout`.
std::size_t placed(int distance, LayoutIndex layout) {
  const auto at =
      std::find(std::begin(kDistances), std::end(kDistances), distance) -
      std::begin(kDistances);
  return static_cast<std::size_t>(at) * kLayouts + layout;
}

// Every distance in every layout, timed where a text of n units holds
// them with the middle of the insertions early and deletions late at
// least about twice as long as their bunches: 4 × edits <= n.
std::vector<CopyVariant> placed_variants() {
  std::vector<CopyVariant> variants;
  for (const int distance : kDistances) {
    for (LayoutIndex layout = 0; layout < kLayouts; ++layout) {
      variants.push_back(
          {std::to_string(distance) + " edits " + layout_name(layout), distance,
           std::max(kLeastCheckUnits, 4 * distance), 4 * distance,
           [distance, layout](const CodePoints& text,
                              ForeignCharacter foreign) {
             return placed_copy(text, distance,
                                sorvane_test::kLayoutsAnywhere[layout],
                                foreign);
           }});
    }
  }
  return variants;
}

// A table with a row per kind, size and layout (of `layouts`) and a
// column per distance; `value` gives a cell (nullopt for none) and
// `target` its target (nullopt for none). With targets, a last column
// says whether every cell of the row holds.
template <typename Value, typename Target>
void print_distance_table(const std::vector<int>& sizes,
                          const std::vector<LayoutIndex>& layouts, Value value,
                          Target target) {
  const bool targets = target(kOneWordDistance).has_value();
  std::printf("| kind | n (units) | layout |");
  for (const int distance : kDistances) {
    const auto limit = target(distance);
    if (limit) {
      std::printf(" d = %d (<= %s) |", distance, figure(*limit).c_str());
    } else {
      std::printf(" d = %d |", distance);
    }
  }
  std::printf("%s\n%s", targets ? " holds |" : "",
              header_rule("|---|---:|---|",
                          static_cast<int>(std::size(kDistances)), targets)
                  .c_str());
  const auto& kinds = near_kinds();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (const int units : sizes) {
      for (const LayoutIndex layout : layouts) {
        std::printf("| %s | %s | %s |", kinds[k].kind->name,
                    count(units).c_str(), layout_name(layout).c_str());
        bool within = true;
        for (const int distance : kDistances) {
          const std::optional<double> shown =
              value(k, units, placed(distance, layout));
          const auto limit = target(distance);
          if (!shown) {
            std::printf(" — |");
          } else if (limit) {
            std::printf(" %s |", ratio(*shown, *limit).c_str());
            within = within && *shown <= *limit;
          } else {
            std::printf(" %s |", figure(*shown).c_str());
          }
        }
        std::printf("%s\n",
                    targets ? (" " + holds(within) + " |").c_str() : "");
      }
    }
  }
}

// print_distance_table of the after build's rows, each over the row of
// the same kind and size that `reference` names (variant, build) for its
// variant.
template <typename Reference, typename Target>
void print_ratio_table(const Cells& cells, const std::vector<int>& sizes,
                       const std::vector<LayoutIndex>& layouts,
                       Reference reference, Target target) {
  print_distance_table(
      sizes, layouts,
      [&](std::size_t k, int units, std::size_t variant) {
        const auto [by, build] = reference(variant);
        return over(cell(cells, k, units, variant, 0),
                    cell(cells, k, units, by, build));
      },
      target);
}

void print_placed_tables(const Builds& builds, const std::vector<int>& sizes,
                         const Cells& cells) {
  const auto all = builds.all();
  std::vector<LayoutIndex> layouts(kLayouts);
  std::iota(layouts.begin(), layouts.end(), 0);
  const auto no_target = [](int) { return std::optional<double>(); };
  for (std::size_t b = 0; b < all.size(); ++b) {
    std::printf("\n%s (`%s`): µs per row (median)\n\n", all[b]->label().c_str(),
                all[b]->path().c_str());
    print_distance_table(
        sizes, layouts,
        [&](std::size_t k, int units, std::size_t variant) {
          return cell(cells, k, units, variant, b);
        },
        no_target);
  }

  std::printf(
      "\nAgainst T1(n), after: each row over the row of the same kind and "
      "n with 63 edits placed evenly; target 2 x ceil((d + 1) / 64)\n\n");
  print_ratio_table(
      cells, sizes, layouts,
      [](std::size_t) {
        return std::pair{placed(kOneWordDistance, kEvenly), std::size_t{0}};
      },
      [](int distance) {
        return std::optional(kOneWordTarget * ((distance + 64) / 64));
      });

  std::printf(
      "\nAgainst the same edits placed evenly, after: each row over the row "
      "of the same kind, n and d with its edits placed evenly; target <= "
      "2\n\n");
  print_ratio_table(
      cells, sizes,
      std::vector<LayoutIndex>(layouts.begin() + 1, layouts.end()),
      [](std::size_t variant) {
        return std::pair{variant - variant % kLayouts, std::size_t{0}};
      },
      [](int) { return std::optional(kEvenlyTarget); });

  if (builds.before != nullptr) {
    std::printf(
        "\nAfter / before, the same rows; target <= 1.05 (no slower, but "
        "for the 5%% by which two copies of one build differ cell by cell "
        "in a run)\n\n");
    print_ratio_table(
        cells, sizes, layouts,
        [](std::size_t variant) {
          return std::pair{variant, std::size_t{1}};
        },
        [](int) { return std::optional(kBaselineTarget); });
  }

  std::printf(
      "\nd = 64 against d = 63, after: the row with 64 edits over the row "
      "with 63 placed alike, same kind and n; target <= 3\n\n"
      "| kind | n (units) |");
  for (const LayoutIndex layout : layouts) {
    std::printf(" %s |", layout_name(layout).c_str());
  }
  std::printf(" holds |\n%s",
              header_rule("|---|---:|", static_cast<int>(layouts.size()), true)
                  .c_str());
  const auto& kinds = near_kinds();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (const int units : sizes) {
      std::printf("| %s | %s |", kinds[k].kind->name, count(units).c_str());
      bool within = true;
      for (const LayoutIndex layout : layouts) {
        const auto step =
            over(cell(cells, k, units, placed(kTwoWordDistance, layout), 0),
                 cell(cells, k, units, placed(kOneWordDistance, layout), 0));
        std::printf(" %s |", step ? ratio(*step, kStepTarget).c_str() : "—");
        within = within && (!step || *step <= kStepTarget);
      }
      std::printf(" %s |\n", holds(within).c_str());
    }
  }
}

// H: shaped edits. The variant after the shapes' own that places
// `distance` edits evenly; variants.size() when there is none.
std::size_t evenly_at(const std::vector<CopyVariant>& variants, int distance) {
  return static_cast<std::size_t>(
      std::find_if(
          variants.begin() + static_cast<long>(edit_shapes().size()),
          variants.end(),
          [distance](const CopyVariant& v) { return v.distance == distance; }) -
      variants.begin());
}

// The variants: each shape of edit_shapes(), in its
// order, then its distance placed evenly, once per distance.
std::vector<CopyVariant> shaped_variants() {
  std::vector<CopyVariant> variants;
  for (const EditShape& shape : edit_shapes()) {
    const int d = shape.distance;
    variants.push_back({std::string(shape.name) + ", d = " + std::to_string(d),
                        d, check_units(d), check_units(d), shape.copy,
                        shape.lacks_characters});
  }
  for (const EditShape& shape : edit_shapes()) {
    const int d = shape.distance;
    if (evenly_at(variants, d) == variants.size()) {
      variants.push_back(
          {"evenly, d = " + std::to_string(d), d, check_units(d),
           check_units(d),
           [d](const CodePoints& text, ForeignCharacter foreign) {
             return placed_copy(text, d, sorvane_test::kLayoutsAnywhere[0],
                                foreign);
           }});
    }
  }
  return variants;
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

void print_shaped_table(const Builds& builds, const std::vector<int>& sizes,
                        const std::vector<CopyVariant>& variants,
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
        const int distance = shapes[s].distance;
        const std::size_t evenly = evenly_at(variants, distance);
        const auto time = cell(cells, k, units, s, 0);
        const auto even = cell(cells, k, units, evenly, 0);
        if (!time || !even) continue;
        bool within = true;
        std::printf("| %s | %s | %s | %s | %s | %s | %s |", kinds[k].kind->name,
                    count(units).c_str(), shapes[s].name,
                    count(distance).c_str(), figure(*time).c_str(),
                    figure(*even).c_str(),
                    ratio_cell(time, even, kEvenlyTarget, within).c_str());
        const bool start_target = shapes[s].at_start &&
                                  distance >= kStartTargetLeastDistance &&
                                  units >= kStartTargetLeastUnits;
        std::printf(" %s |",
                    start_target
                        ? ratio_cell(time, even, kStartTarget, within).c_str()
                        : "—");
        if (baseline) {
          std::printf(" %s | %s |",
                      ratio_cell(time, cell(cells, k, units, s, 1),
                                 kBaselineTarget, within)
                          .c_str(),
                      ratio_cell(even, cell(cells, k, units, evenly, 1),
                                 kBaselineTarget, within)
                          .c_str());
        }
        std::printf(" %s |\n", holds(within).c_str());
      }
    }
  }
}

}  // namespace

void time_placed_edits(const Builds& builds, const std::vector<int>& sizes,
                       CheckTally& tally) {
  const Cells cells =
      time_copies(builds, sizes, placed_variants(), 'G', 2027, tally);
  std::printf(
      "\n## G. Long pairs whose edits lie anywhere, and unrelated pairs "
      "against one pass\n\n"
      "Kinds as in E (Latin letters, the same pairs in UTF-8 mode, CJK of "
      "20,000, emoji text). A pair: a text of n units against a copy with d "
      "edits of one unit, the first and the last character substituted "
      "(no common prefix or suffix), those between substitutions with "
      "every third an insertion: placed evenly; bunched (sites %zu "
      "characters apart) at the start, at the end, in the middle, or half "
      "at each end; or, with the same sites as half at each end, "
      "insertions early and deletions late, so that the copy's middle lies "
      "about d / 2 units off the text's (tests/support/placed_edits.h). What "
      "the edits put in is foreign to the text: each such unit costs one in "
      "any alignment, so with no deletion the distance is d however close "
      "the edits lie, and with them, while the copy's middle is several "
      "times longer than the edits, pairing an insertion with a deletion "
      "costs far more than it saves. The distance is checked on every build "
      "for the pairs timed, and every construction against the two-row "
      "algorithm on texts of max(4,096, 4d) units. A cell is timed where 4d "
      "<= n. A row that took %.1f s or more is sampled 3 times, %.0f s or "
      "more once (its checked run).\n",
      sorvane_test::kBunchStride, kSlowSeconds, kVerySlowSeconds);
  print_placed_tables(builds, sizes, cells);
}

void time_shaped_edits(const Builds& builds, const std::vector<int>& sizes,
                       CheckTally& tally) {
  const std::vector<CopyVariant> variants = shaped_variants();
  const Cells cells = time_copies(builds, sizes, variants, 'H', 2029, tally);
  std::printf(
      "\n## H. Long pairs whose edits take other shapes\n\n"
      "Kinds, substituted ends and foreign edits as in G, in one shape: a "
      "block of insertions at 50%% or 45%% of the text and as many deletions "
      "at 99%%; substitutions of every second character from just after the "
      "first eighth or from 13%%; edits bunched at the start as in G; or a "
      "block of 64 units moved from 30%% to 70%%. Each beside the pair of the "
      "same kind, n and d with its edits placed evenly as in G. An alignment "
      "that pays less for what the copy lacks (the deletions, the moved "
      "block) would have to match a span of 40%% of the text or more against "
      "itself shifted, at a far higher cost. Every construction is checked "
      "against the two-row algorithm on texts of max(8,192, 4d) units, the "
      "least size a cell is timed on; the pairs with deletions or a moved "
      "block also within a band of d on every size timed; every build's "
      "distance on every pair timed. A row that took %.1f s or more is "
      "sampled 3 times, %.0f s or more once (its checked run). The ratio "
      "over evenly has a second target for edits bunched at the start from "
      "d = %d and n = %s on, where the rest of the pair is equal.\n",
      kSlowSeconds, kVerySlowSeconds, kStartTargetLeastDistance,
      count(kStartTargetLeastUnits).c_str());
  print_shaped_table(builds, sizes, variants, cells);
}

}  // namespace row_bench
