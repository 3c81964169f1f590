// Part A of the row benchmark: rows of short and medium random pairs in
// Latin and UTF-8 mode.

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "random_texts.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "row_set.h"
#include "table_cells.h"

namespace row_bench {
namespace {

constexpr int kLengths[] = {8, 16, 32, 64, 128, 256, 1024};
constexpr int kPairsPerCell = 400;

constexpr double kSameBytesTarget = 1.15;
constexpr double kAfterBeforeTarget = 1.05;

// Wider characters against Latin at the same number of units.
double wide_target(int length) { return length < 32 ? 1.6 : 1.3; }

struct Kind {
  const char* name;
  Encoding encoding;
};

// Kinds 0 and 1 run on the same letters.
const Kind kKinds[] = {
    {"Latin letters", Encoding::kLatin},
    {"UTF-8 letters", Encoding::kUtf8},
    {"UTF-8 accented", Encoding::kUtf8},
    {"UTF-8 CJK", Encoding::kUtf8},
};
constexpr std::size_t kKindCount = std::size(kKinds);

using TextPairs = std::vector<std::pair<std::string, std::string>>;

TextPairs random_pairs(RandomTexts& texts, int length, Alphabet alphabet) {
  TextPairs pairs;
  for (int p = 0; p < kPairsPerCell; ++p) {
    CodePoints a = texts.text(length, alphabet);
    CodePoints b = texts.edited(a, alphabet);
    pairs.emplace_back(utf8_of(a), utf8_of(b));
  }
  return pairs;
}

RowSet checked_set(const TextPairs& pairs, Encoding encoding) {
  RowSet set;
  for (const auto& [a, b] : pairs) {
    set.rows.push_back(text_row(a, b));
    set.expected.push_back(encoding == Encoding::kLatin ? latin_reference(a, b)
                                                        : utf8_reference(a, b));
  }
  return set;
}

// Nanoseconds per row, by build, kind and length.
using Cells = std::vector<std::vector<std::vector<double>>>;

void print_build_table(const PluginBuild& build,
                       const std::vector<std::vector<double>>& ns) {
  std::printf(
      "\n%s (`%s`): ProcessWithInt32Outputs, ns per row (median); ratios "
      "against Latin at the same number of units, in bold when over the "
      "target\n\n"
      "| units | Latin letters | UTF-8 letters | UTF-8 accented | UTF-8 CJK "
      "| UTF-8 letters / Latin (target <= 1.15) | accented / Latin (target "
      "<= 1.3, 1.6 at 8 and 16) | CJK / Latin (target <= 1.3, 1.6 at 8 and "
      "16) |\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|\n",
      build.label().c_str(), build.path().c_str());
  for (std::size_t l = 0; l < std::size(kLengths); ++l) {
    const int length = kLengths[l];
    const double latin = ns[0][l];
    std::printf("| %d | %s | %s | %s | %s | %s | %s | %s |\n", length,
                figure(latin).c_str(), figure(ns[1][l]).c_str(),
                figure(ns[2][l]).c_str(), figure(ns[3][l]).c_str(),
                ratio(ns[1][l] / latin, kSameBytesTarget).c_str(),
                ratio(ns[2][l] / latin, wide_target(length)).c_str(),
                ratio(ns[3][l] / latin, wide_target(length)).c_str());
  }
}

void print_comparison(const Cells& cells) {
  std::printf(
      "\nAfter / before, each cell of the two tables above (Latin in bold "
      "when over 1.05)\n\n"
      "| units | Latin before (ns) | Latin after (ns) | Latin after / before "
      "(target <= 1.05) | UTF-8 letters | UTF-8 accented | UTF-8 CJK |\n"
      "|---:|---:|---:|---:|---:|---:|---:|\n");
  const auto& after = cells[0];
  const auto& before = cells[1];
  for (std::size_t l = 0; l < std::size(kLengths); ++l) {
    std::printf("| %d | %s | %s | %s | %s | %s | %s |\n", kLengths[l],
                figure(before[0][l]).c_str(), figure(after[0][l]).c_str(),
                ratio(after[0][l] / before[0][l], kAfterBeforeTarget).c_str(),
                ratio(after[1][l] / before[1][l]).c_str(),
                ratio(after[2][l] / before[2][l]).c_str(),
                ratio(after[3][l] / before[3][l]).c_str());
  }
}

}  // namespace

void time_matrix(const Builds& builds, CheckTally& tally) {
  const auto all = builds.all();
  RandomTexts texts(2024);
  Cells cells(all.size(),
              std::vector<std::vector<double>>(
                  kKindCount, std::vector<double>(std::size(kLengths))));
  for (std::size_t l = 0; l < std::size(kLengths); ++l) {
    const int length = kLengths[l];
    std::fprintf(stderr, "A: %d units\n", length);
    const TextPairs letters = random_pairs(texts, length, ascii_letter);
    const RowSet sets[] = {
        checked_set(letters, Encoding::kLatin),
        checked_set(letters, Encoding::kUtf8),
        checked_set(random_pairs(texts, length, accented_mix), Encoding::kUtf8),
        checked_set(random_pairs(texts, length, cjk_character),
                    Encoding::kUtf8),
    };
    tally.by_two_row += static_cast<long>(kKindCount) * kPairsPerCell;
    // Kind by kind, each build in turn: passes[k * builds + b].
    std::vector<Pass> passes;
    for (std::size_t k = 0; k < kKindCount; ++k) {
      for (const PluginBuild* build : all) {
        qorv::IFeatureOP& op = build->op(kKinds[k].encoding);
        const RowResults results = run_rows(op, sets[k]);
        require_expected(results, sets[k],
                         std::string(kKinds[k].name) + ", " +
                             std::to_string(length) + " units",
                         build->label());
        passes.push_back(row_pass(op, sets[k], results.seconds));
      }
    }
    const std::vector<PassTiming> timings = time_alternating(passes);
    for (std::size_t b = 0; b < all.size(); ++b) {
      for (std::size_t k = 0; k < kKindCount; ++k) {
        cells[b][k][l] = timings[k * all.size() + b].seconds_per_item * 1e9;
      }
    }
  }
  std::printf(
      "## A. Random pairs, about 20%% edits\n\n"
      "%d pairs per cell, each a random text of that many units (characters) "
      "and a copy with a fifth of its length in substitutions, insertions and "
      "deletions. Latin and UTF-8 letters: the same bytes, a-z. Accented: "
      "a-z with about a quarter two-byte letters (U+00C0..U+00FF, some "
      "U+0100..U+017F). CJK: three-byte characters, 3,000 of them from "
      "U+4E00. Every distance checked against the two-row algorithm first.\n",
      kPairsPerCell);
  for (std::size_t b = 0; b < all.size(); ++b) {
    print_build_table(*all[b], cells[b]);
  }
  if (builds.before != nullptr) print_comparison(cells);
}

}  // namespace row_bench
