#include "edit_shapes.h"

#include <algorithm>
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
CodePoints with_runs(const CodePoints& text, const std::vector<EditRun>& runs,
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

// A shape of runs of edits; it lacks characters of the text when one of
// them deletes.
EditShape runs_shape(const char* name, int distance,
                     std::vector<EditRun> runs) {
  const bool deletes = std::any_of(
      runs.begin(), runs.end(),
      [](const EditRun& run) { return run.kind == EditKind::kDeletion; });
  return {name, distance,
          [runs](const CodePoints& text, ForeignCharacter foreign) {
            return with_runs(text, runs, foreign);
          },
          false, deletes};
}

// `edits` edits bunched at the start, as G places them.
EditShape at_start(const char* name, int edits) {
  return {name, edits,
          [edits](const CodePoints& text, ForeignCharacter foreign) {
            return placed_copy(text, edits,
                               {sorvane_test::Placement::kStart,
                                sorvane_test::Mix::kEveryThirdInserted},
                               foreign);
          },
          true, false};
}

}  // namespace

const std::vector<EditShape>& edit_shapes() {
  constexpr EditKind kIn = EditKind::kInsertion;
  constexpr EditKind kOut = EditKind::kDeletion;
  constexpr EditKind kSubstituted = EditKind::kSubstitution;
  static const std::vector<EditShape> shapes = {
      runs_shape("32 inserted at 50%, 32 deleted at 99%", 66,
                 {{0.50, 32, kIn, 0}, {0.99, 32, kOut, 1}}),
      runs_shape("40 inserted at 50%, 40 deleted at 99%", 82,
                 {{0.50, 40, kIn, 0}, {0.99, 40, kOut, 1}}),
      runs_shape("40 inserted at 45%, 40 deleted at 99%", 82,
                 {{0.45, 40, kIn, 0}, {0.99, 40, kOut, 1}}),
      runs_shape("600 substituted after the first eighth", 602,
                 {{0.125, 600, kSubstituted, kBunchStride}}),
      runs_shape("6,000 substituted from 13%", 6002,
                 {{0.13, 6000, kSubstituted, kBunchStride}}),
      at_start("300 bunched at the start", 300),
      at_start("1,000 bunched at the start", 1000),
      {"64 units moved from 30% to 70%", 2 * kMovedUnits + 2, moved_block,
       false, true},
  };
  return shapes;
}

int check_units(int distance) { return std::max(8192, 4 * distance); }

}  // namespace row_bench
