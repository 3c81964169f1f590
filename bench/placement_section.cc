// Part G of the row benchmark, its first half: long pairs whose edits lie
// anywhere. A text of n units against a copy with d edits placed evenly,
// bunched at the start, at the end, in the middle or half at each end, or
// as insertions early and deletions late (sorvane_test::kLayoutsAnywhere),
// in four kinds of text; each row against T1(n), the row of the same kind
// and size with 63 edits placed evenly (the most that one word of the
// diagonal band holds), against the same edits placed evenly, d = 64
// against d = 63, and against the baseline.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "checked_timing.h"
#include "near_equal_pairs.h"
#include "near_kinds.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "table_cells.h"

namespace row_bench {
namespace {

constexpr int kDistances[] = {63, 64, 65, 100, 127, 128, 300, 1000, 4096};
constexpr int kOneWordDistance = 63;
constexpr int kTwoWordDistance = 64;
// Targets: against T1(n), times ceil((d + 1) / 64), the words a diagonal
// band needs to hold d; against the edits placed evenly; d = 64 against
// d = 63; after / before, no slower but for the 5% by which two copies of
// one build differed here, cell by cell, in one run.
constexpr double kOneWordTarget = 2.0;
constexpr double kEvenlyTarget = 2.0;
constexpr double kStepTarget = 3.0;
constexpr double kBaselineTarget = 1.05;
// The constructions are checked against the two-row algorithm on texts of
// this many units, or 4 * d when that is more: a bunch is as tight at any
// size, and evenly placed edits lie closer than on the timed sizes.
constexpr int kLeastCheckUnits = 4096;

int words_for(int distance) { return (distance + 1 + 63) / 64; }

// A row's layout of edits, by its index in sorvane_test::kLayoutsAnywhere,
// whose first places them evenly.
using LayoutIndex = std::size_t;
constexpr LayoutIndex kEvenly = 0;

// Every layout, in the order of the tables.
std::vector<LayoutIndex> all_layouts() {
  std::vector<LayoutIndex> layouts;
  for (LayoutIndex l = 0; l < std::size(sorvane_test::kLayoutsAnywhere); ++l) {
    layouts.push_back(l);
  }
  return layouts;
}

std::string layout_name(LayoutIndex layout) {
  return sorvane_test::layout_name(sorvane_test::kLayoutsAnywhere[layout]);
}

// A copy of `text` with `distance` edits laid out as `layout` says.
CodePoints laid_out_copy(const CodePoints& text, int distance,
                         LayoutIndex layout, ForeignCharacter foreign) {
  return placed_copy(text, distance, sorvane_test::kLayoutsAnywhere[layout],
                     foreign);
}

// Whether a text of `units` units holds `edits` edits in every layout,
// with the middle of the insertions early and deletions late at least
// about twice as long as their bunches.
bool fits(int units, int edits) { return 4 * edits <= units; }

double one_word_target(int distance) {
  return kOneWordTarget * words_for(distance);
}

// µs per row, one per build, by kind (in near_kinds()), size, distance
// and layout.
using CellKey = std::tuple<std::size_t, int, int, LayoutIndex>;
using Cells = std::map<CellKey, std::vector<double>>;

std::optional<double> cell(const Cells& cells, std::size_t kind, int units,
                           int distance, LayoutIndex layout,
                           std::size_t build) {
  const auto found = cells.find({kind, units, distance, layout});
  if (found == cells.end()) return std::nullopt;
  return found->second[build];
}

// The constructions give the distances claimed, by the two-row algorithm,
// at a size small enough for it.
void check_constructions(RandomTexts& texts, CheckTally& tally) {
  std::fprintf(stderr,
               "G: checking the placed edits with the two-row "
               "algorithm\n");
  const auto& kinds = near_kinds();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k].source != k) continue;
    const TextKind& kind = *kinds[k].kind;
    for (const int distance : kDistances) {
      const CodePoints text =
          near_text(texts, kind, std::max(kLeastCheckUnits, 4 * distance));
      const std::string original = utf8_of(text);
      for (const LayoutIndex layout : all_layouts()) {
        const std::string copy =
            utf8_of(laid_out_copy(text, distance, layout, kinds[k].foreign));
        if (reference_distance(kind.encoding, original, copy) != distance) {
          throw std::logic_error(std::string(kind.name) + ", " +
                                 layout_name(layout) + ", " +
                                 std::to_string(distance) +
                                 " edits: the placed edits are not what "
                                 "they claim");
        }
        ++tally.by_two_row;
      }
    }
  }
}

// The rows of one size and source kind, by distance and layout. A map
// keeps each set where the passes find it.
using SourceSets = std::map<std::pair<int, LayoutIndex>, RowSet>;

SourceSets source_sets(RandomTexts& texts, const NearKind& source, int units,
                       CheckTally& tally) {
  const CodePoints text = near_text(texts, *source.kind, units);
  const std::string original = utf8_of(text);
  SourceSets sets;
  for (const int distance : kDistances) {
    if (!fits(units, distance)) continue;
    for (const LayoutIndex layout : all_layouts()) {
      sets[{distance, layout}] = single_row(
          original,
          utf8_of(laid_out_copy(text, distance, layout, source.foreign)),
          distance);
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
  std::fprintf(stderr, "G: placed edits, %s, %s units\n",
               kinds[source].kind->name, count(units).c_str());
  const SourceSets sets = source_sets(texts, kinds[source], units, tally);
  std::vector<std::pair<CellKey, TimedSet>> timed;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k].source != source) continue;
    for (const auto& [key, set] : sets) {
      const auto [distance, layout] = key;
      timed.push_back({{k, units, distance, layout},
                       {&set, kinds[k].kind->encoding,
                        std::string(kinds[k].kind->name) + ", " + count(units) +
                            " units, " + std::to_string(distance) + " edits " +
                            layout_name(layout)}});
    }
  }
  check_and_time(builds, timed, cells);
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
              value(k, units, distance, layout);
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

// The ratio of two optional times, when both are there.
std::optional<double> over(std::optional<double> time,
                           std::optional<double> reference) {
  if (!time || !reference) return std::nullopt;
  return *time / *reference;
}

// The row that a ratio divides by, of the same kind and size.
struct CellRef {
  int distance;
  LayoutIndex layout;
  std::size_t build;
};

// print_distance_table of the after build's rows, each over the row that
// `reference` names for its distance and layout.
template <typename Reference, typename Target>
void print_ratio_table(const Cells& cells, const std::vector<int>& sizes,
                       const std::vector<LayoutIndex>& layouts,
                       Reference reference, Target target) {
  print_distance_table(
      sizes, layouts,
      [&](std::size_t k, int units, int distance, LayoutIndex layout) {
        const CellRef by = reference(distance, layout);
        return over(cell(cells, k, units, distance, layout, 0),
                    cell(cells, k, units, by.distance, by.layout, by.build));
      },
      target);
}

void print_tables(const Builds& builds, const std::vector<int>& sizes,
                  const Cells& cells) {
  const auto all = builds.all();
  const std::vector<LayoutIndex> layouts = all_layouts();
  const auto no_target = [](int) { return std::optional<double>(); };
  for (std::size_t b = 0; b < all.size(); ++b) {
    std::printf("\n%s (`%s`): µs per row (median)\n\n", all[b]->label().c_str(),
                all[b]->path().c_str());
    print_distance_table(
        sizes, layouts,
        [&](std::size_t k, int units, int distance, LayoutIndex layout) {
          return cell(cells, k, units, distance, layout, b);
        },
        no_target);
  }

  std::printf(
      "\nAgainst T1(n), after: each row over the row of the same kind and "
      "n with 63 edits placed evenly; target 2 x ceil((d + 1) / 64)\n\n");
  print_ratio_table(
      cells, sizes, layouts,
      [](int, LayoutIndex) {
        return CellRef{kOneWordDistance, kEvenly, 0};
      },
      [](int distance) { return std::optional(one_word_target(distance)); });

  std::printf(
      "\nAgainst the same edits placed evenly, after: each row over the row "
      "of the same kind, n and d with its edits placed evenly; target <= "
      "2\n\n");
  print_ratio_table(
      cells, sizes,
      std::vector<LayoutIndex>(layouts.begin() + 1, layouts.end()),
      [](int distance, LayoutIndex) {
        return CellRef{distance, kEvenly, 0};
      },
      [](int) { return std::optional(kEvenlyTarget); });

  if (builds.before != nullptr) {
    std::printf(
        "\nAfter / before, the same rows; target <= 1.05 (no slower, but "
        "for the 5%% by which two copies of one build differ cell by cell "
        "in a run)\n\n");
    print_ratio_table(
        cells, sizes, layouts,
        [](int distance, LayoutIndex layout) {
          return CellRef{distance, layout, 1};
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
  std::printf(
      " holds |\n%s",
      header_rule("|---|---:|", static_cast<int>(layouts.size()), true)
          .c_str());
  const auto& kinds = near_kinds();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (const int units : sizes) {
      std::printf("| %s | %s |", kinds[k].kind->name, count(units).c_str());
      bool within = true;
      for (const LayoutIndex layout : layouts) {
        const auto step =
            over(cell(cells, k, units, kTwoWordDistance, layout, 0),
                 cell(cells, k, units, kOneWordDistance, layout, 0));
        std::printf(" %s |", step ? ratio(*step, kStepTarget).c_str() : "—");
        within = within && (!step || *step <= kStepTarget);
      }
      std::printf(" %s |\n", holds(within).c_str());
    }
  }
}

}  // namespace

void time_placed_edits(const Builds& builds, const std::vector<int>& sizes,
                       CheckTally& tally) {
  RandomTexts texts(2027);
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
  print_tables(builds, sizes, cells);
}

}  // namespace row_bench
