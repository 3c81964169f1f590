#pragma once

// The kinds of text of the long near-equal pairs (sections E and G): Latin
// letters, UTF-8 letters (the same pairs in UTF-8 mode), CJK of 20,000
// ideographs and emoji text, each with the characters that edits put in.

#include <cstddef>
#include <vector>

#include "near_equal_pairs.h"
#include "text_kinds.h"

namespace row_bench {

// The UTF-8 letters take the Latin letters' pairs: `source` is the kind
// whose pairs a kind times.
struct NearKind {
  const TextKind* kind;
  std::size_t source;  // in near_kinds()
  ForeignCharacter foreign;
};

const std::vector<NearKind>& near_kinds();

// A text of exactly `units` units of `kind` with a character of one unit
// at each end, so that edits can substitute both.
CodePoints near_text(RandomTexts& texts, const TextKind& kind, int units);

}  // namespace row_bench
