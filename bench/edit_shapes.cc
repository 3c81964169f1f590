#include "edit_shapes.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>


namespace row_bench {
namespace {

using sorvane_test::EditKind;
using sorvane_test::kBunchStride;
using sorvane_test::SiteEdit;

// A run of `count` edits of one kind from the character at `at` (a
// fraction of the text's length: 0.5 is the first of its second half) on,
// `stride` characters apart: 0 puts insertions in as one block, 1 deletes a
// block.
struct EditRun {
  double at;
  int count;
  EditKind kind;
  std::size_t stride;
};

// A copy of `text` with `runs`, in text order, and its first and last
// character substituted. The distance is the number of edits, 2 more than
// the runs hold, when the runs put in characters foreign to the text and
// take none out; with deletions, see EditShape::lacks_characters.
CodePoints with_runs(const CodePoints& text,
                     std::initializer_list<EditRun> runs,
                     ForeignCharacter foreign) {
  std::vector<SiteEdit> edits = {{0, EditKind::kSubstitution}};
  for (const EditRun& run : runs) {
    sorvane_test::SiteRules rules;
    rules.stride = run.stride;
    const std::vector<SiteEdit> bunch = sorvane_test::bunch_sites(
        static_cast<std::size_t>(run.at * text.size()),
        std::vector<EditKind>(static_cast<std::size_t>(run.count), run.kind),
        text.size(), rules, one_unit_at(text));
    edits.insert(edits.end(), bunch.begin(), bunch.end());
  }
  edits.push_back({text.size() - 1, EditKind::kSubstitution});
  return sorvane_test::with_edits(text, edits, foreign);
}

constexpr int kMovedUnits = 64;

// The run of whole characters of exactly `units` units that starts at
// text[from] or soonest after it, as [first, end).
std::pair<std::size_t, std::size_t> run_of_units(const CodePoints& text,
                                                 std::size_t from, int units) {
  for (std::size_t first = from; first < text.size(); ++first) {
    std::size_t end = first;
    int sum = 0;
    while (end < text.size() && sum < units) {
      sum += one_unit(text[end++]) ? 1 : 2;
    }
    if (sum == units) return {first, end};
  }
  throw std::invalid_argument("no run of whole characters of " +
                              std::to_string(units) + " units");
}

// A copy of `text` with the characters of 64 units from 30% of it moved
// to just before its character at 70%, and its first and last character
// substituted: 64 deletions, 64 insertions and 2 substitutions.
CodePoints moved_block(const CodePoints& text, ForeignCharacter foreign) {
  const auto [first, end] =
      run_of_units(text, text.size() * 3 / 10, kMovedUnits);
  const auto to = text.begin() + static_cast<long>(text.size() * 7 / 10);
  const auto begin = text.begin();
  CodePoints copy(begin, begin + static_cast<long>(first));
  copy.insert(copy.end(), begin + static_cast<long>(end), to);
  copy.insert(copy.end(), begin + static_cast<long>(first),
              begin + static_cast<long>(end));
  copy.insert(copy.end(), to, text.end());
  copy.front() = foreign(0);
  copy.back() = foreign(1);
  return copy;
}

CodePoints at_start(const CodePoints& text, int edits,
                    ForeignCharacter foreign) {
  return placed_copy(text, edits,
                     {sorvane_test::Placement::kStart,
                      sorvane_test::Mix::kEveryThirdInserted},
                     foreign);
}

}  // namespace

const std::vector<EditShape>& edit_shapes() {
  static const std::vector<EditShape> shapes = {
      {"32 inserted at 50%, 32 deleted at 99%", 66,
       [](const CodePoints& text, ForeignCharacter foreign) {
         return with_runs(text,
                          {{0.50, 32, EditKind::kInsertion, 0},
                           {0.99, 32, EditKind::kDeletion, 1}},
                          foreign);
       },
       false, true},
      {"40 inserted at 50%, 40 deleted at 99%", 82,
       [](const CodePoints& text, ForeignCharacter foreign) {
         return with_runs(text,
                          {{0.50, 40, EditKind::kInsertion, 0},
                           {0.99, 40, EditKind::kDeletion, 1}},
                          foreign);
       },
       false, true},
      {"40 inserted at 45%, 40 deleted at 99%", 82,
       [](const CodePoints& text, ForeignCharacter foreign) {
         return with_runs(text,
                          {{0.45, 40, EditKind::kInsertion, 0},
                           {0.99, 40, EditKind::kDeletion, 1}},
                          foreign);
       },
       false, true},
      {"600 substituted after the first eighth", 602,
       [](const CodePoints& text, ForeignCharacter foreign) {
         return with_runs(
             text, {{0.125, 600, EditKind::kSubstitution, kBunchStride}},
             foreign);
       },
       false, false},
      {"6,000 substituted from 13%", 6002,
       [](const CodePoints& text, ForeignCharacter foreign) {
         return with_runs(
             text, {{0.13, 6000, EditKind::kSubstitution, kBunchStride}},
             foreign);
       },
       false, false},
      {"300 bunched at the start", 300,
       [](const CodePoints& text, ForeignCharacter foreign) {
         return at_start(text, 300, foreign);
       },
       true, false},
      {"1,000 bunched at the start", 1000,
       [](const CodePoints& text, ForeignCharacter foreign) {
         return at_start(text, 1000, foreign);
       },
       true, false},
      {"64 units moved from 30% to 70%", 2 * kMovedUnits + 2, moved_block,
       false, true},
  };
  return shapes;
}

int check_units(int distance) { return std::max(8192, 4 * distance); }

}  // namespace row_bench
