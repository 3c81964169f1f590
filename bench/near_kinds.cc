/*
 * Lists the near-equal kinds once and makes texts with a character of one unit at each end.
 */
#include "near_kinds.h"

namespace row_bench {

const std::vector<NearKind>& near_kinds() {
  const auto& kinds = text_kinds();
  // Built on the first call; each source is the entry's own index, except the UTF-8 letters, which
  // reuse entry 0's pairs.
  static const std::vector<NearKind> near = {
      {&kinds[kLatinKind], 0, capital_letter},
      {&kinds[kUtf8LettersKind], 0, capital_letter},
      {&wide_cjk_kind(), 2, extension_a_ideograph},
      {&kinds[kEmojiKind], 3, capital_letter},
  };
  return near;
}

CodePoints near_text(RandomTexts& texts, const TextKind& kind, int units) {
  CodePoints text = exact_text(texts, kind, units);
  one_unit_ends(text);
  return text;
}

}  // namespace row_bench
