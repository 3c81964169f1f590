#pragma once

// Long pairs whose edits take shapes that the placements of
// tests/support/placed_edits.h do not: a block of insertions far ahead of a
// block of deletions, a long bunch of substitutions away from either end,
// edits bunched at the start, and a block of the text moved further on;
// each at a distance known by construction.

#include <functional>
#include <vector>

#include "near_equal_pairs.h"

namespace row_bench {

struct EditShape {
  const char* name;  // as the tables name it
  int distance;
  // A copy of a text, its first and last character substituted: texts of
  // near_text(), at least check_units(distance) units long.
  std::function<CodePoints(const CodePoints& text, ForeignCharacter foreign)>
      copy;
  // Bunched at the start, where the rest of the pair is equal.
  bool at_start;
  // The copy lacks characters of the text (deletions, or a block moved),
  // so the foreign characters alone do not bound the distance from below.
  // It still holds: an alignment that pays less for those characters has
  // to match a span of 40% of the text or more against itself shifted,
  // which costs about as much as unrelated text of that length does, far
  // more than the edits (the span and that cost grow with the text, the
  // edits do not). Such pairs are checked within a band of d as well, on
  // every size they are timed on.
  bool lacks_characters;
};

// In the order of the tables.
const std::vector<EditShape>& edit_shapes();

// The size a construction at `distance` is checked on by the two-row
// algorithm, and the least it is timed on: 8,192 units, so that the last
// 1% of an emoji text holds a block of 40 deletions of one unit, or
// 4 * distance when that is more.
int check_units(int distance);

}  // namespace row_bench
