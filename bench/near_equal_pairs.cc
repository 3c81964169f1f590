/*
 * Builds the long near-equal pairs: near_text draws a text with a one-unit character at each end,
 * and placed_copy then edits a copy through the sorvane_test helpers. Edits land only on one-unit
 * characters, and what they insert comes from a foreign-character function. run_of_units and
 * first_units cut a prefix of whole characters with an exact unit count. near_kinds pairs each
 * text kind with its foreign characters and with the kind whose pairs it reuses.
 */
#include "near_equal_pairs.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace row_bench {
namespace {

// Code points above U+FFFF need a surrogate pair in UTF-16, so U+1F600 counts 2 and U+4E00 counts
// 1.
int units_of(char32_t c) { return c > 0xFFFF ? 2 : 1; }

}  // namespace

bool one_unit(char32_t c) { return units_of(c) == 1; }

// Wraps every 26 indices, so index 27 gives 'B'.
char32_t capital_letter(int index) {
  return static_cast<char32_t>('A' + index % 26);
}

// Wraps every 1,024 indices and covers U+3400..U+37FF, so index 1,025 gives U+3401.
char32_t extension_a_ideograph(int index) {
  return static_cast<char32_t>(0x3400 + index % 1024);
}

sorvane_test::Editable one_unit_at(const CodePoints& text) {
  // The lambda keeps a reference to `text`, so the predicate must not outlive it; placed_copy uses
  // it only within one call.
  return [&text](std::size_t site) { return one_unit(text[site]); };
}

void one_unit_ends(CodePoints& text) {
  const auto first = std::find_if(text.begin(), text.end(), one_unit);
  if (first == text.end()) {
    throw std::invalid_argument("a text with no character of one unit");
  }
  // Swapping does not change the total unit count, so a text of exactly n units stays at n units.
  std::iter_swap(text.begin(), first);
  // This search runs on the text after the first swap, so it finds the last one-unit character of
  // the changed text.
  std::iter_swap(text.rbegin(),
                 std::find_if(text.rbegin(), text.rend(), one_unit));
}

CodePoints placed_copy(const CodePoints& text, int edits,
                       const sorvane_test::Layout& layout,
                       ForeignCharacter foreign) {
  // Both the first and the last character take an edit, so fewer than two edits cannot be placed.
  if (edits < 2) throw std::invalid_argument("placed edits need two of them");
  return sorvane_test::with_edits(
      text,
      sorvane_test::sites_end_to_end(layout, edits, text.size(), {},
                                     one_unit_at(text)),
      foreign);
}

CodePoints spread_edits(const CodePoints& text, int edits,
                        ForeignCharacter foreign) {
  return placed_copy(text, edits,
                     {sorvane_test::Placement::kEvenly,
                      sorvane_test::Mix::kInTurn},
                     foreign);
}

std::pair<std::size_t, std::size_t> run_of_units(const CodePoints& text,
                                                 std::size_t from, int units) {
  // Tries each start in turn and adds whole characters until the sum reaches `units`. If a
  // two-unit character overshoots, it moves to the next start. For units = 3 on [a, 😀, b], start 0
  // sums 1 then 3 and returns {0, 2}.
  for (std::size_t first = from; first < text.size(); ++first) {
    std::size_t end = first;
    int sum = 0;
    while (end < text.size() && sum < units) sum += units_of(text[end++]);
    // The sum can also end short when the text runs out, and then the next start is tried.
    if (sum == units) return {first, end};
  }
  throw std::invalid_argument("no run of whole characters of " +
                              std::to_string(units) + " units");
}

CodePoints first_units(const CodePoints& text, int units) {
  const auto [first, end] = run_of_units(text, 0, units);
  return CodePoints(text.begin() + static_cast<long>(first),
                    text.begin() + static_cast<long>(end));
}

const std::vector<NearKind>& near_kinds() {
  const auto& kinds = text_kinds();
  // Built once, on the first call, and it holds pointers into text_kinds() and wide_cjk_kind().
  // UTF-8 letters take source 0, so they time the Latin pairs.
  static const std::vector<NearKind> near = {
      {&kinds[kLatinKind], 0, capital_letter},
      {&kinds[kUtf8LettersKind], 0, capital_letter},
      {&wide_cjk_kind(), 2, extension_a_ideograph},
      {&kinds[kEmojiKind], 3, capital_letter},
  };
  return near;
}

CodePoints near_text(RandomTexts& texts, const TextKind& kind, int units) {
  // Swapping characters keeps the length exact.
  CodePoints text = exact_text(texts, kind, units);
  one_unit_ends(text);
  return text;
}

}  // namespace row_bench
