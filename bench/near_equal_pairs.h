#pragma once

// Long near-equal pairs for the row benchmark: a text against a copy of it
// with a few edits spread evenly over it, at a distance known by
// construction.

#include <cstddef>
#include <vector>

#include "random_texts.h"

namespace row_bench {

// The `index`th of the characters that edits put into a copy: one 16-bit
// unit each, and none of them in the texts they are put into.
using ForeignCharacter = char32_t (*)(int index);

// 'A'..'Z', foreign to texts of a-z and emoji.
char32_t capital_letter(int index);
// One of 1,024 CJK ideographs from U+3400 (Extension A), foreign to the
// ideographs from U+4E00 on.
char32_t extension_a_ideograph(int index);

enum class Edit { kSubstitution, kInsertion, kDeletion };

// An edit of one unit at the character text[site]: an insertion goes in
// before it.
struct SiteEdit {
  std::size_t site;
  Edit edit;
};

// Whether `c` takes one 16-bit unit.
bool one_unit(char32_t c);

// The first character of one unit at or after text[site]; text.size() when
// there is none.
std::size_t one_unit_from(const CodePoints& text, std::size_t site);

// `edits` (at least 2) sites spread evenly over `text` from its first
// character to its last, each moved on to a character of one unit after
// the site before it.
std::vector<std::size_t> even_sites(const CodePoints& text, int edits);

// A copy of `text` with `edits`, in order of their sites: each site after
// the one before it, or at it when the one before is an insertion (a run of
// insertions at one site goes in as a block), substitutions and deletions
// only on characters of one unit. An edit that puts a character in puts
// foreign(e), e its index in `edits`. Throws std::invalid_argument on
// edits out of order or off such characters.
CodePoints edited_copy(const CodePoints& text,
                       const std::vector<SiteEdit>& edits,
                       ForeignCharacter foreign);

// Swaps a character of two units at either end of `text` with the nearest
// character of one unit, so that spread_edits can substitute both ends.
void one_unit_ends(CodePoints& text);

// A copy of `text` with `edits` (at least 2) edits spread evenly over its
// characters: the first and the last substituted, those between in turn an
// insertion, a deletion and a substitution. Each edit takes out or puts in
// one unit: only characters of one unit are deleted or substituted (a site
// on a character of two units moves on to the next one), and what goes in
// comes from `foreign`. Substitutions at both ends leave the pair no common
// prefix or suffix. As long as the edits lie far apart, no alignment costs
// less than one per edit: the distance is `edits`. Throws
// std::invalid_argument when `text` has a two-unit character at an end or
// too few characters for the edits to fall on distinct ones.
CodePoints spread_edits(const CodePoints& text, int edits,
                        ForeignCharacter foreign);

// The first run of whole characters of `text` that has exactly `units`
// 16-bit units: from its first character, or from the next when a
// character of two units would straddle the end. Throws
// std::invalid_argument when there is none.
CodePoints first_units(const CodePoints& text, int units);

}  // namespace row_bench
