/*
 * Holds the table of text kinds and builds pairs of texts of an exact size. Each kind's wide_count
 * gives how many multi-unit characters a text of n units holds. exact_text draws that mix, and
 * text_bytes predicts its UTF-8 length. exact_pair shapes and pads a pair, then checks both texts
 * against those predictions before returning it.
 */
#include "text_kinds.h"

#include <stdexcept>

#include "tests/support/reference_utf8.h"

namespace row_bench {
namespace {

int no_wide(int) { return 0; }
// Rounds to the nearest count: 10 units give (10 + 2) / 4 = 3 accented characters.
int quarter(int units) { return (units + 2) / 4; }
int all(int units) { return units; }
// e two-unit characters among n units make n - e characters, a tenth of
// them wide when e = n / 11.
int eleventh(int units) { return (units + 5) / 11; }

}  // namespace

CodePoints exact_text(RandomTexts& texts, const TextKind& kind, int units) {
  const int wide = kind.wide_count(units);
  // Asks for units - wide * wide_units one-unit characters beside the wide ones. Emoji with 22
  // units have 2 wide characters and 22 - 4 = 18 others.
  return texts.mixed(units - wide * kind.wide_units, wide, kind.wide_alphabet);
}

const std::vector<TextKind>& text_kinds() {
  static const std::vector<TextKind> kinds = {
      {"Latin letters", Encoding::kLatin, nullptr, no_wide, 1, 1},
      {"UTF-8 letters", Encoding::kUtf8, nullptr, no_wide, 1, 1},
      {"UTF-8 accented", Encoding::kUtf8, accented_letter, quarter, 1, 2},
      {"UTF-8 CJK", Encoding::kUtf8, cjk_character, all, 1, 3},
      {"UTF-8 emoji", Encoding::kUtf8, emoji, eleventh, 2, 4},
  };
  return kinds;
}

const TextKind& wide_cjk_kind() {
  static const TextKind kind = {"UTF-8 CJK of 20,000", Encoding::kUtf8,
                                wide_cjk_character, all, 1, 3};
  return kind;
}

int text_bytes(const TextKind& kind, int units) {
  // Each wide character adds its bytes beyond its units: 22 emoji units make 22 + 2 * (4 - 2) = 26
  // bytes.
  return units + kind.wide_count(units) * (kind.wide_bytes - kind.wide_units);
}

const char* shape_name(PairShape shape) {
  return shape == PairShape::kEdited ? "20% edits" : "unrelated";
}

TextPair exact_pair(RandomTexts& texts, const TextKind& kind, PairSize size,
                    PairShape shape) {
  const CodePoints a = exact_text(texts, kind, size.units);
  CodePoints b = shape == PairShape::kEdited
                     ? texts.same_size_edited(a, kind.wide_alphabet)
                     : exact_text(texts, kind, size.units);
  // The extra units are drawn as a text of their own and appended, so the shaped part does not
  // depend on them.
  if (size.extra_units > 0) {
    const CodePoints extra = exact_text(texts, kind, size.extra_units);
    b.insert(b.end(), extra.begin(), extra.end());
  }
  // This runs before the size check, so the check also covers the texts as this call leaves them.
  texts.make_ends_differ(a, b, kind.wide_alphabet);
  TextPair pair{utf8_of(a), utf8_of(b)};
  // The limits that the benchmark names lie between two sizes only if
  // every pair has exactly its size.
  const auto has_size = [](const std::string& text, int units, int bytes) {
    // Units are counted by decoding, and both the unit count and the byte count must match.
    return sorvane_test::reference_utf8_units(text).size() == static_cast<std::size_t>(units) &&
           text.size() == static_cast<std::size_t>(bytes);
  };
  const int bytes = text_bytes(kind, size.units);
  if (!has_size(pair.first, size.units, bytes) ||
      !has_size(pair.second, size.units + size.extra_units,
                bytes + text_bytes(kind, size.extra_units))) {
    throw std::logic_error(std::string(kind.name) + " pair of " +
                           std::to_string(size.units) +
                           " units is not of the size it claims");
  }
  return pair;
}

int exact_pair_bytes(const TextKind& kind, PairSize size) {
  // The first text once, plus the second, which is a text of the same size followed by the extra
  // units.
  return 2 * text_bytes(kind, size.units) + text_bytes(kind, size.extra_units);
}

}  // namespace row_bench
