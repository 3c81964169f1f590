/*
 * Draws random characters from fixed ranges of code points and builds random texts and edited
 * copies of them through one seeded mt19937, so a given seed always yields the same texts. Free
 * functions of the Alphabet type draw single characters. RandomTexts strings them into texts and
 * applies edits, and same_size_edited keeps each character's class so the copy's encoded size does
 * not change.
 */
#include "random_texts.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "tests/support/reference_utf8.h"

namespace row_bench {
namespace {

int draw_below(std::mt19937& random, int bound) {
  // Uniform over 0..bound-1; bound must be at least 1.
  return std::uniform_int_distribution<int>(0, bound - 1)(random);
}

// Letters U+00C0..U+00FF but the multiplication and division signs, and
// every eighth code point of U+0100..U+017F.
std::vector<char32_t> accented_letters() {
  // 62 letters from U+00C0..U+00FF plus 16 from U+0100..U+017F, 78 in all.
  std::vector<char32_t> letters;
  for (char32_t c = 0xC0; c <= 0xFF; ++c) {
    if (c != 0xD7 && c != 0xF7) letters.push_back(c);
  }
  for (char32_t c = 0x100; c <= 0x17F; c += 8) letters.push_back(c);
  return letters;
}

}  // namespace

char32_t ascii_letter(std::mt19937& random) {
  return static_cast<char32_t>('a' + draw_below(random, 26));
}

char32_t accented_mix(std::mt19937& random) {
  // A draw of 0 out of 4 picks an accented letter, so about one character in four is accented.
  if (draw_below(random, 4) != 0) return ascii_letter(random);
  return accented_letter(random);
}

char32_t accented_letter(std::mt19937& random) {
  // Built once, on the first call.
  static const std::vector<char32_t> accented = accented_letters();
  return accented[static_cast<std::size_t>(
      draw_below(random, static_cast<int>(accented.size())))];
}

char32_t cjk_character(std::mt19937& random) {
  // U+4E00 through U+59B7.
  return static_cast<char32_t>(0x4E00 + draw_below(random, 3000));
}

char32_t wide_cjk_character(std::mt19937& random) {
  return static_cast<char32_t>(0x4E00 + draw_below(random, 20000));
}

char32_t emoji(std::mt19937& random) {
  return static_cast<char32_t>(0x1F600 + draw_below(random, 64));
}

char32_t emoji_mix(std::mt19937& random) {
  // One draw in ten gives an emoji.
  if (draw_below(random, 10) != 0) return ascii_letter(random);
  return emoji(random);
}

char32_t distinct_three_byte(int index) {
  // 0x8A00 (35,328) code points in U+4E00..U+D7FF and 0x1A00 (6,656) in U+3400..U+4DFF. Index
  // 35,327 maps to U+D7FF and 35,328 to U+3400.
  constexpr int kFromCjk = 0xD800 - 0x4E00;  // up to the surrogates
  constexpr int kBelowCjk = 0x4E00 - 0x3400;
  if (index < 0 || index >= kFromCjk + kBelowCjk) {
    throw std::out_of_range("no more distinct three-byte characters");
  }
  return static_cast<char32_t>(index < kFromCjk ? 0x4E00 + index
                                                : 0x3400 + index - kFromCjk);
}

std::string utf8_of(const CodePoints& text) {
  return sorvane_test::utf8_of(std::u32string_view(text.data(), text.size()));
}

int RandomTexts::below(int bound) { return draw_below(random_, bound); }

CodePoints RandomTexts::text(int length, Alphabet alphabet) {
  CodePoints text;
  for (int i = 0; i < length; ++i) text.push_back(alphabet(random_));
  return text;
}

CodePoints RandomTexts::edited(CodePoints text, Alphabet alphabet) {
  // A text of 12 gets 2 edits and a text of 3 gets 1.
  const int edits = std::max(1, static_cast<int>(text.size()) / 5);
  for (int e = 0; e < edits; ++e) {
    const int size = static_cast<int>(text.size());
    // Size is re-read for each edit because insertions and deletions change it. An empty text can
    // only take an insertion.
    const int kind = size == 0 ? 1 : below(3);
    if (kind == 0) {
      text[static_cast<std::size_t>(below(size))] = alphabet(random_);
    } else if (kind == 1) {
      // The position ranges over 0..size, so the character may also be appended at the end.
      text.insert(text.begin() + below(size + 1), alphabet(random_));
    } else {
      text.erase(text.begin() + below(size));
    }
  }
  return text;
}

CodePoints RandomTexts::mixed(int letters, int wide, Alphabet wide_alphabet) {
  CodePoints text;
  for (int i = 0; i < letters; ++i) text.push_back(ascii_letter(random_));
  for (int i = 0; i < wide; ++i) text.push_back(wide_alphabet(random_));
  // Shuffling with the same engine keeps the order fixed for a given seed.
  std::shuffle(text.begin(), text.end(), random_);
  return text;
}

char32_t RandomTexts::like(char32_t c, Alphabet wide_alphabet) {
  return c < 0x80 ? ascii_letter(random_) : wide_alphabet(random_);
}

CodePoints RandomTexts::same_size_edited(CodePoints text,
                                         Alphabet wide_alphabet) {
  const int size = static_cast<int>(text.size());
  // The size never changes here, since each erase is followed by an insert. The text must be
  // non-empty, because below(0) has no valid range.
  const int edits = std::max(1, size / 5);
  for (int e = 0; e < edits;) {
    const int at = below(size);
    const char32_t replacement =
        like(text[static_cast<std::size_t>(at)], wide_alphabet);
    // A paired move counts as two edits, so the last edit is always a substitution. With edits =
    // 3, a pair (e = 2) followed by a substitution (e = 3) is one possible outcome.
    if (e + 1 == edits || below(2) == 0) {
      text[static_cast<std::size_t>(at)] = replacement;
      e += 1;
    } else {
      text.erase(text.begin() + at);
      // After the erase, below(size) ranges over every position of the shorter text, including its
      // end.
      text.insert(text.begin() + below(size), replacement);
      e += 2;
    }
  }
  return text;
}

// Each end is redrawn until it differs, so a repeated draw, such as an a-z letter that comes up
// again, simply loops once more.
void RandomTexts::make_ends_differ(const CodePoints& a, CodePoints& b,
                                   Alphabet wide_alphabet) {
  while (b.front() == a.front()) b.front() = like(b.front(), wide_alphabet);
  while (b.back() == a.back()) b.back() = like(b.back(), wide_alphabet);
}

std::string RandomTexts::letters(std::size_t length) {
  std::string text(length, 'a');
  for (char& c : text) c = static_cast<char>('a' + below(26));
  return text;
}

char RandomTexts::other_letter(char letter) {
  // Adding 1..25 modulo 26 never yields the same letter: 'z' with a draw of 0 gives (25 + 1) % 26
  // = 0, which is 'a'. `letter` must be in a-z.
  return static_cast<char>('a' + (letter - 'a' + 1 + below(25)) % 26);
}

}  // namespace row_bench
