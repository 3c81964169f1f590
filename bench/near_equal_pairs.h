#pragma once

// Long near-equal pairs for the row benchmark (sections E, G and H): a
// text against a copy of it with edits of one 16-bit unit each, spread
// evenly or placed anywhere, at a distance known by construction
// (tests/support/placed_edits.h), in the kinds of text of near_kinds().

#include <cstddef>
#include <utility>
#include <vector>

#include "random_texts.h"
#include "tests/support/placed_edits.h"
#include "text_kinds.h"

namespace row_bench {

// The `index`th of the characters that edits put into a copy: one 16-bit
// unit each, and none of them in the texts they are put into.
using ForeignCharacter = char32_t (*)(int index);

// 'A'..'Z', foreign to texts of a-z and emoji.
char32_t capital_letter(int index);
// One of 1,024 CJK ideographs from U+3400 (Extension A), foreign to the
// ideographs from U+4E00 on.
char32_t extension_a_ideograph(int index);

// Whether `c` takes one 16-bit unit.
bool one_unit(char32_t c);

// Whether an edit of one unit may take text[site]: a character of one
// unit, for placed_sites, which moves a site off one of two units.
sorvane_test::Editable one_unit_at(const CodePoints& text);

// Swaps a character of two units at either end of `text` with the nearest
// character of one unit, so that placed_copy can substitute both ends.
void one_unit_ends(CodePoints& text);

// A copy of `text` with `edits` (at least 2) edits laid out as `layout`
// says, sites of a bunch sorvane_test::kBunchStride characters apart, the
// first and the last character substituted: no common prefix or suffix.
// Each edit takes out or puts in one unit: only characters of one unit are
// deleted or substituted (a site on a character of two units moves to the
// nearest one of one unit, away from where its bunch or spread begins),
// and what goes in comes from `foreign`, so the distance is `edits` as
// tests/support/placed_edits.h argues. Throws std::invalid_argument when
// `text` has a two-unit character at an end or is too short for the edits.
CodePoints placed_copy(const CodePoints& text, int edits,
                       const sorvane_test::Layout& layout,
                       ForeignCharacter foreign);

// placed_copy with the edits spread evenly, in turn a substitution, an
// insertion and a deletion: as long as the edits lie far apart, no
// alignment costs less than one per edit.
CodePoints spread_edits(const CodePoints& text, int edits,
                        ForeignCharacter foreign);

// The run of whole characters of `text` of exactly `units` 16-bit units
// that starts at text[from] or soonest after it (a character of two units
// may straddle its end), as [first, end); throws std::invalid_argument when
// there is none.
std::pair<std::size_t, std::size_t> run_of_units(const CodePoints& text,
                                                 std::size_t from, int units);

// That run from the first character on, copied.
CodePoints first_units(const CodePoints& text, int units);

// A kind of text of the long near-equal pairs, with the characters that
// edits put in. The UTF-8 letters take the Latin letters' pairs: `source`
// is the kind whose pairs a kind times.
struct NearKind {
  const TextKind* kind;
  std::size_t source;  // in near_kinds()
  ForeignCharacter foreign;
};

// Latin letters, UTF-8 letters, CJK of 20,000 ideographs and emoji text.
const std::vector<NearKind>& near_kinds();

// A text of exactly `units` units of `kind` with a character of one unit
// at each end, so that edits can substitute both.
CodePoints near_text(RandomTexts& texts, const TextKind& kind, int units);

}  // namespace row_bench
