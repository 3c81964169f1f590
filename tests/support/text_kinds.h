#pragma once

// The kinds of text that long near-equal pairs are made of, each in the
// encodings it is tried in, and the banded oracle for a text against a copy
// with edits whose cost is bounded.

#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "gtest/gtest.h"
#include "support/banded_edit_distance.h"
#include "support/distance_agreement.h"
#include "support/reference_utf8.h"

namespace sorvane_test {

// A kind of text: what its code points are drawn from, those that edits
// bring in, which differ from them, the most that one edit can cost in
// bytes and in 16-bit units, and what one costs on average, so that a
// number of edits can aim at a distance.
struct TextKind {
  const char* name;
  char32_t (*common)(std::mt19937&);
  char32_t (*brought_in)(std::mt19937&);
  int bytes_per_edit;
  int units_per_edit;
  double mean_bytes_per_edit;
  double mean_units_per_edit;
};

inline char32_t letter(std::mt19937& random) {
  const auto k = static_cast<char32_t>(random() % 52);
  return k < 26 ? U'a' + k : U'A' + (k - 26);
}

inline char32_t digit(std::mt19937& random) {
  return U'0' + static_cast<char32_t>(random() % 10);
}

// 20,000 distinct ideographs.
inline char32_t ideograph(std::mt19937& random) {
  return U'\u4e00' + static_cast<char32_t>(random() % 20000);
}

inline char32_t hangul(std::mt19937& random) {
  return U'\uac00' + static_cast<char32_t>(random() % 100);
}

// Letters with about a tenth emoji, which decode to surrogate pairs.
inline char32_t letter_or_emoji(std::mt19937& random) {
  if (random() % 10 != 0) return letter(random);
  return U'\U0001F600' + static_cast<char32_t>(random() % 64);
}

// Emoji that share their high surrogate with the text's, and digits.
inline char32_t other_emoji_or_digit(std::mt19937& random) {
  if (random() % 2 != 0) return digit(random);
  return U'\U0001F680' + static_cast<char32_t>(random() % 64);
}

inline const TextKind kLetters{"letters", letter, digit, 1, 1, 1, 1};
inline const TextKind kCjk{"cjk", ideograph, hangul, 3, 1, 3, 1};
// An emoji costs four bytes and two units against a letter or digit, less
// against another emoji: about half the edits bring one in or take one out.
inline const TextKind kEmoji{
    "emoji", letter_or_emoji, other_emoji_or_digit, 4, 2, 2, 1.4};

inline std::u32string random_text(const TextKind& kind, int length,
                                  std::mt19937& random) {
  std::u32string text;
  for (int i = 0; i < length; ++i) text.push_back(kind.common(random));
  return text;
}

struct EditedPair {
  std::string a;
  std::string b;
  // The most the edits made can cost, in bytes and in units: the distance
  // is at most that.
  int byte_bound;
  int unit_bound;
};

// The pair's distance in `encoding` by the banded oracle, as wide as the
// edits can cost.
inline int banded_oracle_distance(Encoding encoding, const EditedPair& pair) {
  if (encoding == Encoding::kLatin) {
    return banded_two_row_edit_distance(pair.a, pair.b, pair.byte_bound);
  }
  return banded_two_row_edit_distance(reference_utf8_units(pair.a),
                                      reference_utf8_units(pair.b),
                                      pair.unit_bound);
}

// The library gives the banded oracle's distance, both ways round; an
// oracle past its band means that the pair's bound is wrong.
inline testing::AssertionResult agrees_with_banded_oracle(
    Encoding encoding, const EditedPair& pair) {
  const int bound =
      encoding == Encoding::kLatin ? pair.byte_bound : pair.unit_bound;
  const int expected = banded_oracle_distance(encoding, pair);
  if (expected > bound) {
    return testing::AssertionFailure()
           << "the edits cost more than their bound of " << bound;
  }
  return gives_distance(encoding, pair.a, pair.b, expected);
}

struct KindInEncoding {
  const TextKind& kind;
  Encoding encoding;
  // Whether the kind is in the encoding it is meant for; the others skip
  // the slowest oracle runs.
  bool meant;
};

inline std::string case_name(const KindInEncoding& c) {
  return std::string(c.kind.name) + "_" +
         (c.encoding == Encoding::kLatin ? "latin" : "utf8");
}

inline void PrintTo(const KindInEncoding& c, std::ostream* out) {
  *out << case_name(c);
}

// Each kind in the encoding it is meant for, and the multi-byte kinds as
// bytes too.
inline const KindInEncoding kKindsInEncodings[] = {
    {kLetters, Encoding::kLatin, true}, {kLetters, Encoding::kUtf8, true},
    {kCjk, Encoding::kUtf8, true},      {kEmoji, Encoding::kUtf8, true},
    {kCjk, Encoding::kLatin, false},    {kEmoji, Encoding::kLatin, false},
};

}  // namespace sorvane_test
