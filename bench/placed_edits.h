#pragma once

// Long pairs whose edits lie anywhere: a text against a copy with edits
// placed evenly, bunched at one place or at both ends, or as insertions
// early and deletions late, at a distance known by construction.

#include <cstddef>
#include <vector>

#include "near_equal_pairs.h"

namespace row_bench {

enum class Placement {
  kEvenly,
  kStart,
  kEnd,
  kMiddle,
  kBothEnds,
  // Insertions bunched at the start and deletions at the end: the copy's
  // middle lies that many units off the text's, so the alignment runs far
  // off the diagonal and comes back.
  kOffDiagonal,
};

// Every placement, in the order of the tables.
const std::vector<Placement>& all_placements();

const char* placement_name(Placement placement);

// Sites of a bunch lie this many characters apart.
inline constexpr std::size_t kBunchStride = 2;

// Appends to `sites` those of a bunch of `count` edits from text[from] on,
// forward, `stride` characters apart (0 for one site taken `count` times,
// a block of insertions); a site on a character of two units moves on to
// the next one of one unit.
void bunch_forward(const CodePoints& text, std::size_t from, int count,
                   std::size_t stride, std::vector<std::size_t>& sites);

// A copy of `text` with `edits` (at least 3) edits of one unit placed as
// `placement` says, the first and the last character always substituted.
// The edits between are substitutions, every third an insertion, except
// for kOffDiagonal: insertions, then as many deletions (one more when they
// are odd). A bunch takes every kBunchStride-th character, from the first
// character on at the start and in the middle, back from the last one at
// the end; a site on a character of two units moves to the nearest one of
// one unit away from the bunch's origin.
//
// The distance is `edits`. An edit puts in a character foreign to the
// text (from `foreign`) or deletes one: each foreign unit costs one in any
// alignment, so with no deletion no alignment costs less, however close
// the edits lie. With deletions (kOffDiagonal) an alignment that pairs an
// insertion with a deletion must shift the whole middle of the copy
// against the text, which costs far more than it saves while the middle is
// several times longer than the edits; the two-row algorithm checks it at
// a small size.
//
// Throws std::invalid_argument when the text has a character of two units
// at an end or is too short for the edits (fits() says which fit).
CodePoints placed_edits(const CodePoints& text, int edits, Placement placement,
                        ForeignCharacter foreign);

// Whether a text of `units` units holds `edits` edits in every placement,
// with the middle of kOffDiagonal at least about twice as long as its
// bunches: 4 * edits <= units.
bool fits(int units, int edits);

}  // namespace row_bench
