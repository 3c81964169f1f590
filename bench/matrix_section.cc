// Part A of the row benchmark: rows of short and medium random pairs in
// Latin and UTF-8 mode, a text against an edited copy and two unrelated
// texts.

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "checked_timing.h"
#include "random_texts.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "row_set.h"
#include "table_cells.h"
#include "text_kinds.h"

namespace row_bench {
namespace {

constexpr int kLengths[] = {8, 16, 32, 64, 128, 256, 1024};
constexpr int kPairsPerCell = 400;
constexpr PairShape kShapes[] = {PairShape::kEdited, PairShape::kUnrelated};

constexpr double kSameBytesTarget = 1.15;
constexpr double kAfterBeforeTarget = 1.05;
// Emoji-bearing text against accented text of as many units.
constexpr double kEmojiTarget = 1.3;

// Wider characters against Latin at the same number of units.
double wide_target(int length) { return length < 32 ? 1.6 : 1.3; }

// The characters of each kind's edits, by position in text_kinds().
const Alphabet kEditAlphabets[] = {ascii_letter, ascii_letter, accented_mix,
                                   cjk_character, emoji_mix};
static_assert(std::size(kEditAlphabets) == kKindCount);

// A random text of `length` units and a copy with a fifth of its length in
// substitutions, insertions and deletions. Emoji text is made to `length`
// units; the other kinds' characters are one unit each.
TextPair edited_pair(RandomTexts& texts, std::size_t kind, int length) {
  const Alphabet alphabet = kEditAlphabets[kind];
  const CodePoints a = kind == kEmojiKind
                           ? exact_text(texts, text_kinds()[kind], length)
                           : texts.text(length, alphabet);
  return {utf8_of(a), utf8_of(texts.edited(a, alphabet))};
}

// The pairs of one cell; Latin and UTF-8 letters rows take the same ones.
std::vector<TextPair> cell_pairs(RandomTexts& texts, std::size_t kind,
                                 int length, PairShape shape) {
  std::vector<TextPair> pairs;
  for (int p = 0; p < kPairsPerCell; ++p) {
    pairs.push_back(
        shape == PairShape::kEdited
            ? edited_pair(texts, kind, length)
            : exact_pair(texts, text_kinds()[kind], {length}, shape));
  }
  return pairs;
}

// Nanoseconds per row, by build, shape, kind and length.
using Cells = std::vector<std::vector<std::vector<std::vector<double>>>>;

void print_build_table(const PluginBuild& build, PairShape shape,
                       const std::vector<std::vector<double>>& ns) {
  std::printf(
      "\n%s (`%s`), %s: ProcessWithInt32Outputs, ns per row (median); ratios "
      "against Latin at the same number of units, in bold when over the "
      "target\n\n"
      "| units | Latin letters | UTF-8 letters | UTF-8 accented | UTF-8 CJK "
      "| UTF-8 emoji | UTF-8 letters / Latin (target <= 1.15) | accented / "
      "Latin (target <= 1.3, 1.6 at 8 and 16) | CJK / Latin (target <= 1.3, "
      "1.6 at 8 and 16) | emoji / Latin | emoji / accented (target <= 1.3) "
      "|\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n",
      build.label().c_str(), build.path().c_str(), shape_name(shape));
  for (std::size_t l = 0; l < std::size(kLengths); ++l) {
    const int length = kLengths[l];
    const double latin = ns[kLatinKind][l];
    const double accented = ns[kAccentedKind][l];
    const double emoji = ns[kEmojiKind][l];
    std::printf(
        "| %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", length,
        figure(latin).c_str(), figure(ns[kUtf8LettersKind][l]).c_str(),
        figure(accented).c_str(), figure(ns[kCjkKind][l]).c_str(),
        figure(emoji).c_str(),
        ratio(ns[kUtf8LettersKind][l] / latin, kSameBytesTarget).c_str(),
        ratio(accented / latin, wide_target(length)).c_str(),
        ratio(ns[kCjkKind][l] / latin, wide_target(length)).c_str(),
        ratio(emoji / latin).c_str(),
        ratio(emoji / accented, kEmojiTarget).c_str());
  }
}

void print_comparison(const Cells& cells, std::size_t s) {
  std::printf(
      "\nAfter / before, %s, each cell of the two tables above (Latin in "
      "bold when over 1.05)\n\n"
      "| units | Latin letters (target <= 1.05) | UTF-8 letters | UTF-8 "
      "accented | UTF-8 CJK | UTF-8 emoji |\n"
      "|---:|---:|---:|---:|---:|---:|\n",
      shape_name(kShapes[s]));
  for (std::size_t l = 0; l < std::size(kLengths); ++l) {
    std::printf("| %d |", kLengths[l]);
    for (std::size_t k = 0; k < kKindCount; ++k) {
      const double after_before = cells[0][s][k][l] / cells[1][s][k][l];
      std::printf(" %s |", k == kLatinKind
                               ? ratio(after_before, kAfterBeforeTarget).c_str()
                               : ratio(after_before).c_str());
    }
    std::printf("\n");
  }
}

}  // namespace

void time_matrix(const Builds& builds, CheckTally& tally) {
  const auto all = builds.all();
  const auto& kinds = text_kinds();
  // The edited pairs of letters, accented and CJK text come from the first
  // generator alone, as they always have; the others from a second one.
  RandomTexts texts(2024);
  RandomTexts more_texts(2025);
  Cells cells(all.size(),
              std::vector<std::vector<std::vector<double>>>(
                  std::size(kShapes),
                  std::vector<std::vector<double>>(
                      kKindCount, std::vector<double>(std::size(kLengths)))));
  for (std::size_t l = 0; l < std::size(kLengths); ++l) {
    const int length = kLengths[l];
    std::fprintf(stderr, "A: %d units\n", length);
    // Shape by shape, kind by kind, each build in turn.
    std::vector<RowSet> sets;
    sets.reserve(std::size(kShapes) * kKindCount);
    for (const PairShape shape : kShapes) {
      for (std::size_t k = 0; k < kKindCount; ++k) {
        if (k == kUtf8LettersKind) {
          sets.push_back(sets.back());  // the Latin rows, the same distances
          continue;
        }
        RandomTexts& source =
            shape == PairShape::kEdited && k != kEmojiKind ? texts : more_texts;
        sets.push_back(checked_set(cell_pairs(source, k, length, shape),
                                   kinds[k].encoding));
        tally.by_two_row += kPairsPerCell;
      }
    }
    std::vector<TimedSet> timed;
    for (std::size_t s = 0; s < std::size(kShapes); ++s) {
      for (std::size_t k = 0; k < kKindCount; ++k) {
        timed.push_back({&sets[s * kKindCount + k], kinds[k].encoding,
                         std::string(kinds[k].name) + ", " +
                             shape_name(kShapes[s]) + ", " +
                             std::to_string(length) + " units"});
      }
    }
    const std::vector<std::vector<double>> micros =
        checked_micros(builds, timed);
    for (std::size_t s = 0; s < std::size(kShapes); ++s) {
      for (std::size_t k = 0; k < kKindCount; ++k) {
        for (std::size_t b = 0; b < all.size(); ++b) {
          cells[b][s][k][l] = micros[s * kKindCount + k][b] * 1e3;
        }
      }
    }
  }
  std::printf(
      "## A. Random pairs, about 20%% edits and unrelated\n\n"
      "%d pairs per cell. 20%% edits: a random text of that many units and "
      "a copy with a fifth of its length in substitutions, insertions and "
      "deletions. Unrelated: two independent random texts of that many "
      "units, with different first and last characters. Latin and UTF-8 "
      "letters: the same bytes, a-z. Accented: a-z with about a quarter "
      "two-byte letters (U+00C0..U+00FF, some U+0100..U+017F). CJK: "
      "three-byte characters, 3,000 of them from U+4E00. Emoji: a-z with "
      "about a tenth of the characters one of 64 emoji from U+1F600, which "
      "are four bytes and two units each; its sizes count units, so 32 "
      "units hold about 29 characters. Every distance checked against the "
      "two-row algorithm first.\n",
      kPairsPerCell);
  for (std::size_t s = 0; s < std::size(kShapes); ++s) {
    for (std::size_t b = 0; b < all.size(); ++b) {
      print_build_table(*all[b], kShapes[s], cells[b][s]);
    }
    if (builds.before != nullptr) print_comparison(cells, s);
  }
}

}  // namespace row_bench
