#include "near_equal_pairs.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace row_bench {
namespace {

int units_of(char32_t c) { return c > 0xFFFF ? 2 : 1; }

Edit edit_at(int e, int edits) {
  if (e == 0 || e == edits - 1) return Edit::kSubstitution;
  constexpr Edit kTurns[] = {Edit::kInsertion, Edit::kDeletion,
                             Edit::kSubstitution};
  return kTurns[(e - 1) % 3];
}

}  // namespace

bool one_unit(char32_t c) { return units_of(c) == 1; }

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

std::size_t one_unit_from(const CodePoints& text, std::size_t site) {
  while (site < text.size() && !one_unit(text[site])) ++site;
  return site;
}

std::vector<std::size_t> even_sites(const CodePoints& text, int edits) {
  const std::size_t last = text.size() - 1;
  std::vector<std::size_t> sites;
  std::size_t unused = 0;  // the first character no site has taken
  for (int e = 0; e < edits; ++e) {
    const std::size_t even = last * static_cast<std::size_t>(e) /
                             static_cast<std::size_t>(edits - 1);
    sites.push_back(one_unit_from(text, std::max(even, unused)));
    unused = sites.back() + 1;
  }
  return sites;
}

CodePoints edited_copy(const CodePoints& text,
                       const std::vector<SiteEdit>& edits,
                       ForeignCharacter foreign) {
  CodePoints copy;
  copy.reserve(text.size() + edits.size());
  std::size_t copied = 0;  // text[0, copied) is in the copy or deleted
  std::size_t unused = 0;  // the first site the next edit may take
  for (std::size_t e = 0; e < edits.size(); ++e) {
    const auto [site, edit] = edits[e];
    if (site < unused || site >= text.size() ||
        (edit != Edit::kInsertion && !one_unit(text[site]))) {
      throw std::invalid_argument(
          "edits out of order, past the text or on a character of two "
          "units");
    }
    copy.insert(copy.end(), text.begin() + static_cast<long>(copied),
                text.begin() + static_cast<long>(site));
    if (edit != Edit::kDeletion) copy.push_back(foreign(static_cast<int>(e)));
    copied = edit == Edit::kInsertion ? site : site + 1;
    unused = copied;
  }
  copy.insert(copy.end(), text.begin() + static_cast<long>(copied), text.end());
  return copy;
}

CodePoints spread_edits(const CodePoints& text, int edits,
                        ForeignCharacter foreign) {
  if (edits < 2 || text.empty() || !one_unit(text.front()) ||
      !one_unit(text.back())) {
    throw std::invalid_argument(
        "spread edits need two of them and a character of one unit at "
        "each end");
  }
  const std::vector<std::size_t> sites = even_sites(text, edits);
  std::vector<SiteEdit> placed;
  for (int e = 0; e < edits; ++e) {
    placed.push_back({sites[static_cast<std::size_t>(e)], edit_at(e, edits)});
  }
  return edited_copy(text, placed, foreign);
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
