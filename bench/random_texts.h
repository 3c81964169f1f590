#pragma once

// Random texts for the row benchmark, as code points, and their UTF-8 form.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace row_bench {

using CodePoints = std::vector<char32_t>;

// Draws one character.
using Alphabet = char32_t (*)(std::mt19937& random);

// a-z.
char32_t ascii_letter(std::mt19937& random);
// a-z, with about a quarter two-byte accented letters: mostly from
// U+00C0..U+00FF, some from U+0100..U+017F.
char32_t accented_mix(std::mt19937& random);
// One of those two-byte accented letters.
char32_t accented_letter(std::mt19937& random);
// One of 3,000 three-byte CJK characters from U+4E00 on.
char32_t cjk_character(std::mt19937& random);
// One of 20,000 three-byte CJK ideographs, U+4E00..U+9C1F.
char32_t wide_cjk_character(std::mt19937& random);
// One of 64 four-byte emoji, U+1F600..U+1F63F: two 16-bit units each.
char32_t emoji(std::mt19937& random);
// a-z, with about a tenth of them emoji.
char32_t emoji_mix(std::mt19937& random);

// The `index`th of 41,984 distinct three-byte characters: U+4E00..U+D7FF,
// then U+3400..U+4DFF.
char32_t distinct_three_byte(int index);

// The UTF-8 form of `text` (sorvane_test::utf8_of).
std::string utf8_of(const CodePoints& text);

class RandomTexts {
 public:
  explicit RandomTexts(unsigned seed) : random_(seed) {}

  CodePoints text(int length, Alphabet alphabet);

  // A copy of `text` with a fifth of its length (at least one) in random
  // substitutions, insertions and deletions.
  CodePoints edited(CodePoints text, Alphabet alphabet);

  // `letters` characters a-z and `wide` from `wide_alphabet`, in random
  // order.
  CodePoints mixed(int letters, int wide, Alphabet wide_alphabet);

  // A copy of `text` with a fifth of its characters (at least one) edited:
  // substitutions, and insertions each paired with a deletion. A character
  // is replaced or inserted by one of its own class, a-z or `wide_alphabet`,
  // so the copy has as many units and bytes as `text`.
  CodePoints same_size_edited(CodePoints text, Alphabet wide_alphabet);

  // Redraws the first and the last character of `b`, each within its
  // class, until they differ from those of `a`: no common prefix or suffix
  // then shortens the pair that a library sees. Both must be non-empty.
  void make_ends_differ(const CodePoints& a, CodePoints& b,
                        Alphabet wide_alphabet);

  // `length` random bytes a-z.
  std::string letters(std::size_t length);

  // A letter other than `letter`.
  char other_letter(char letter);

 private:
  int below(int bound);
  // A character of the class of `c`: a-z when it is ASCII, else one from
  // `wide_alphabet`.
  char32_t like(char32_t c, Alphabet wide_alphabet);

  std::mt19937 random_;
};

}  // namespace row_bench
