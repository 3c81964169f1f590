#pragma once

// The kinds of text that the row benchmark times, and pairs of them made to
// an exact size: both texts of a pair have the same number of 16-bit units
// and of UTF-8 bytes, so that a library's limits in either fall between
// two sizes the benchmark names.

#include <string>
#include <utility>
#include <vector>

#include "plugin_build.h"
#include "random_texts.h"

namespace row_bench {

struct TextKind {
  const char* name;  // as the tables name it
  Encoding encoding;
  // The characters other than a-z; nullptr for letters alone.
  Alphabet wide_alphabet;
  // How many of them a text of `units` units holds.
  int (*wide_count)(int units);
  int wide_units;  // 16-bit units of one of them
  int wide_bytes;  // UTF-8 bytes of one of them
};

// Latin letters, then UTF-8 letters (the same bytes), accented (a quarter
// of the characters two-byte), CJK (three-byte only) and emoji (a tenth of
// the characters four-byte, two units each).
const std::vector<TextKind>& text_kinds();

// The positions in text_kinds().
enum KindIndex : std::size_t {
  kLatinKind,
  kUtf8LettersKind,
  kAccentedKind,
  kCjkKind,
  kEmojiKind,
  kKindCount
};

// CJK text of 20,000 ideographs (wide_cjk_character), a kind of its own
// outside text_kinds(): a text of it holds many more distinct units than
// one of the 3,000 that the CJK kind draws.
const TextKind& wide_cjk_kind();

// A text of exactly `units` units of `kind`, its wide characters at random
// places.
CodePoints exact_text(RandomTexts& texts, const TextKind& kind, int units);

// The UTF-8 bytes of one text of `units` units of `kind`.
int text_bytes(const TextKind& kind, int units);

enum class PairShape {
  kEdited,     // a text and a copy with a fifth of its characters edited
  kUnrelated,  // two independent texts
};

const char* shape_name(PairShape shape);

using TextPair = std::pair<std::string, std::string>;

// The size of a pair: `units` units per text, and `extra_units` more in the
// second text.
struct PairSize {
  int units = 0;
  int extra_units = 0;

  // The pair one unit longer: its longer text gains the unit.
  PairSize next() const {
    return extra_units > 0 ? PairSize{units, extra_units + 1}
                           : PairSize{units + 1, 0};
  }
  bool operator<(const PairSize& other) const {
    return units != other.units ? units < other.units
                                : extra_units < other.extra_units;
  }
};

// Two texts of `kind`, as UTF-8, that differ in their first and their last
// character: exactly `size.units` units each, and the second
// `size.extra_units` more, drawn on their own after the shaped part.
TextPair exact_pair(RandomTexts& texts, const TextKind& kind, PairSize size,
                    PairShape shape);

// The UTF-8 bytes of both texts of such a pair together.
int exact_pair_bytes(const TextKind& kind, PairSize size);

}  // namespace row_bench
