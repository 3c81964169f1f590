#include "near_equal_pairs.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace row_bench {
namespace {

int units_of(char32_t c) { return c > 0xFFFF ? 2 : 1; }

bool one_unit(char32_t c) { return units_of(c) == 1; }

enum class Edit { kSubstitution, kInsertion, kDeletion };

Edit edit_at(int e, int edits) {
  if (e == 0 || e == edits - 1) return Edit::kSubstitution;
  constexpr Edit kTurns[] = {Edit::kInsertion, Edit::kDeletion,
                             Edit::kSubstitution};
  return kTurns[(e - 1) % 3];
}

}  // namespace

char32_t capital_letter(int index) {
  return static_cast<char32_t>('A' + index % 26);
}

char32_t extension_a_ideograph(int index) {
  return static_cast<char32_t>(0x3400 + index % 1024);
}

void one_unit_ends(CodePoints& text) {
  const auto first = std::find_if(text.begin(), text.end(), one_unit);
  if (first == text.end()) {
    throw std::invalid_argument("a text with no character of one unit");
  }
  std::iter_swap(text.begin(), first);
  std::iter_swap(text.rbegin(),
                 std::find_if(text.rbegin(), text.rend(), one_unit));
}

CodePoints spread_edits(const CodePoints& text, int edits,
                        ForeignCharacter foreign) {
  if (edits < 2 || text.empty() || !one_unit(text.front()) ||
      !one_unit(text.back())) {
    throw std::invalid_argument(
        "spread edits need two of them and a character of one unit at "
        "each end");
  }
  const std::size_t last = text.size() - 1;
  CodePoints copy;
  copy.reserve(text.size() + static_cast<std::size_t>(edits));
  std::size_t copied = 0;  // text[0, copied) is in the copy or deleted
  std::size_t unused = 0;  // the first character no edit has used
  for (int e = 0; e < edits; ++e) {
    std::size_t site = last * static_cast<std::size_t>(e) /
                       static_cast<std::size_t>(edits - 1);
    while (!one_unit(text[site])) ++site;
    if (site < unused) {
      throw std::invalid_argument("too many edits for the text's length");
    }
    copy.insert(copy.end(), text.begin() + static_cast<long>(copied),
                text.begin() + static_cast<long>(site));
    const Edit edit = edit_at(e, edits);
    if (edit != Edit::kDeletion) copy.push_back(foreign(e));
    copied = edit == Edit::kInsertion ? site : site + 1;
    unused = site + 1;
  }
  copy.insert(copy.end(), text.begin() + static_cast<long>(copied), text.end());
  return copy;
}

CodePoints first_units(const CodePoints& text, int units) {
  for (std::size_t start = 0; start < text.size(); ++start) {
    int sum = 0;
    std::size_t end = start;
    while (end < text.size() && sum < units) sum += units_of(text[end++]);
    if (sum == units) {
      return CodePoints(text.begin() + static_cast<long>(start),
                        text.begin() + static_cast<long>(end));
    }
  }
  throw std::invalid_argument("no run of whole characters of " +
                              std::to_string(units) + " units");
}

}  // namespace row_bench
