// Part G of the row benchmark, its second half: unrelated pairs of 65 to
// 16,384 units in four kinds of text, each row against one pass over the
// whole matrix of the same pair.
//
// The library cannot be asked for one pass alone, and the benchmark only
// loads it; nor is any pair of those lengths sure to take one pass there
// (when this was written, a pattern of up to 1,024 units made a banded try
// that ran to its end whatever the pair, so a pair with no character in
// common cost as much as an unrelated one). Time per cell against a size
// where no try is made does not serve either: a row's fixed costs (decoding,
// tables, the call) and each column's weigh about twice as much per word
// step at 65 units as at 16,384, so a library with no try at all would show
// 2 there. So the reference is a pass of this process over the same pair
// (tests/support/whole_matrix_distance.h, which the tests also take as a
// fast exact oracle): the bit-parallel method on 64-row words, no band
// and no early stop, a table of match words per pair, UTF-8 decoded first,
// its memory kept from row to row as the library keeps its own. Its costs
// grow with the size as a pass of the library's does, fixed costs and all;
// what it lacks is the library's tuning: when this was written, at 4,096 and
// 16,384 units, where the library's tries on an unrelated pair stop within
// its first columns, the library took 0.86 to 0.94 of it in every kind; and
// its decoding is plain, dearer than the library's at the smallest UTF-8
// sizes (a lenient ratio there). A row at most 1.1 times the pass makes no
// try that costs more than a tenth of a pass beyond what the library's
// faster pass saves.

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "checked_timing.h"
#include "near_equal_pairs.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "table_cells.h"
#include "tests/support/whole_matrix_distance.h"

namespace row_bench {
namespace {

constexpr int kSizes[] = {65, 100, 256, 1024, 4096, 16384};
constexpr double kPassTarget = 1.1;

// Pairs per cell: enough to even out one pair's luck at the small sizes;
// the two-row check of one pair of 16,384 units takes a second.
int pairs_at(int units) {
  if (units <= 1024) return 8;
  return units <= 4096 ? 2 : 1;
}

// µs per row by kind (in near_kinds()) and size: the whole-matrix pass,
// then each build.
using Cells = std::map<std::pair<std::size_t, int>, std::vector<double>>;

void time_size(const Builds& builds, int units, RandomTexts& texts,
               Cells& cells, CheckTally& tally) {
  std::fprintf(stderr, "G: unrelated pairs of %s units\n",
               count(units).c_str());
  const auto& kinds = near_kinds();
  // The pairs by source kind; a deque keeps them where the passes find
  // them.
  std::deque<std::vector<TextPair>> pairs;
  std::deque<RowSet> sets;
  std::vector<TimedSet> timed;
  std::vector<Pass> references;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const TextKind& kind = *kinds[k].kind;
    if (kinds[k].source == k) {
      pairs.emplace_back();
      for (int p = 0; p < pairs_at(units); ++p) {
        pairs.back().push_back(
            exact_pair(texts, kind, PairSize{units}, PairShape::kUnrelated));
      }
      tally.by_two_row += pairs_at(units);
    }
    const std::string what =
        std::string(kind.name) + ", unrelated, " + count(units) + " units";
    // The kinds of one source follow it in near_kinds().
    sets.push_back(checked_set(pairs.back(), kind.encoding));
    timed.push_back({&sets.back(), kind.encoding, what});
    // The whole-matrix pass over the same pairs, its memory kept from run
    // to run.
    auto pass = std::make_shared<sorvane_test::WholeMatrixDistance>();
    const Encoding encoding = kind.encoding;
    references.push_back(checked_pass(
        [pass, &pairs = pairs.back(), encoding] {
          std::vector<int> distances;
          for (const auto& [a, b] : pairs) {
            distances.push_back(encoding == Encoding::kLatin
                                    ? pass->latin(a, b)
                                    : pass->utf8(a, b));
          }
          return distances;
        },
        sets.back().expected, what + ": the whole-matrix pass",
        pairs_at(units)));
  }
  std::vector<Pass> passes = checked_passes(builds, timed);
  const std::size_t per_kind = builds.all().size();
  passes.insert(passes.end(), references.begin(), references.end());
  const std::vector<PassTiming> timings = time_alternating(passes);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    std::vector<double>& cell = cells[{k, units}];
    cell.push_back(timings[kinds.size() * per_kind + k].seconds_per_item * 1e6);
    for (std::size_t b = 0; b < per_kind; ++b) {
      cell.push_back(timings[k * per_kind + b].seconds_per_item * 1e6);
    }
  }
}

}  // namespace

void time_unrelated_against_one_pass(const Builds& builds, CheckTally& tally) {
  const auto all = builds.all();
  RandomTexts texts(2028);
  Cells cells;
  for (const int units : kSizes) time_size(builds, units, texts, cells, tally);

  std::printf(
      "\n### Unrelated pairs against one pass over the whole matrix\n\n"
      "Two independent texts of exactly n units of a kind, differing in "
      "their first and last character; %d pairs per cell up to 1,024 "
      "units, %d at 4,096, %d at 16,384, every distance checked against "
      "the two-row algorithm and computed again by the pass. Pass: one "
      "pass over the whole matrix of the same pair by this process (64-row "
      "words, no band, no early stop; UTF-8 decoded first), timed with the "
      "rows, their samples alternating: what a row of an unrelated pair "
      "cannot avoid (see bench/one_pass_section.cc for why this and not "
      "another size of the library). µs per row (median).\n\n"
      "| kind | n (units) | pass (µs) |",
      pairs_at(1024), pairs_at(4096), pairs_at(16384));
  for (const PluginBuild* build : all) {
    std::printf(" %s (µs) | %s / pass%s |", build->label().c_str(),
                build->label().c_str(),
                build == &builds.after ? " (target <= 1.1)" : "");
  }
  std::printf(
      " holds |\n%s",
      header_rule("|---|---:|---:|", 2 * static_cast<int>(all.size()), true)
          .c_str());
  const auto& kinds = near_kinds();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (const int units : kSizes) {
      const std::vector<double>& cell = cells.at({k, units});
      const double pass = cell[0];
      std::printf("| %s | %s | %s |", kinds[k].kind->name, count(units).c_str(),
                  figure(pass).c_str());
      for (std::size_t b = 0; b < all.size(); ++b) {
        const double row = cell[1 + b];
        std::printf(" %s | %s |", figure(row).c_str(),
                    b == 0 ? ratio(row / pass, kPassTarget).c_str()
                           : ratio(row / pass).c_str());
      }
      std::printf(" %s |\n", holds(cell[1] / pass <= kPassTarget).c_str());
    }
  }
}

}  // namespace row_bench
