// The functor against the plain two-row algorithm: "latin" over the bytes,
// "utf-8" over the units of the reference decoder (support/reference_utf8.h),
// which shares no code with the library. Every check runs both ways round.
// The texts aim at what a fast UTF-8 path gets wrong: common prefixes and
// suffixes cut inside characters or next to malformed bytes, units below and
// above 256 with equal low bytes, patterns of 63 to 65 units and texts of
// 1,023 to 1,025 bytes; and at the match tables of long patterns, on both
// sides of each limit of their size.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "custom_ops/edit_distance/kernel/diagonal_band.h"
#include "gtest/gtest.h"
#include "support/distance_agreement.h"
#include "support/placed_edits.h"
#include "support/reference_utf8.h"

namespace {

using sorvane_test::agrees_in_both_encodings;
using sorvane_test::agrees_with_oracle;
using sorvane_test::Encoding;
using sorvane_test::gives_distance;
using sorvane_test::in_turn;
using sorvane_test::Mix;
using sorvane_test::oracle_distance;
using sorvane_test::Placement;
using sorvane_test::reference_utf8_units;
using sorvane_test::sites_end_to_end;
using sorvane_test::utf8_of;
using sorvane_test::with_edits;

int unit_count(std::string_view text) {
  return static_cast<int>(reference_utf8_units(text).size());
}

// The reference decoder itself, on one example of each rule.
struct DecodingCase {
  const char* name;
  std::string text;
  std::u16string units;
};

TEST(ReferenceDecoder, FollowsEachDecodingRule) {
  const std::vector<DecodingCase> cases = {
      {"empty", "", u""},
      {"ASCII and NUL", std::string("a\0z", 3), std::u16string(u"a\0z", 3)},
      {"two bytes, below 256", "\xC3\xA9", u"\x00E9"},
      {"two bytes, above 255", "\xC4\x80", u"\x0100"},
      {"three bytes", "\xE4\xB8\xAD", u"\x4E2D"},
      {"four bytes, a surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"stray continuation bytes", "a\x80\xBFz", u"az"},
      {"0xF8 to 0xFF", "\xF8\xFC" "z\xFF", u"z"},
      {"overlong NUL", "\xC0\x80", std::u16string(1, u'\0')},
      {"overlong three bytes", "\xE0\x80\x80", std::u16string(1, u'\0')},
      {"overlong four bytes", "\xF0\x80\x81\x81", u"A"},
      {"encoded surrogate", "\xED\xA0\xBD", u"\xD83D"},
      {"just above U+10FFFF", "\xF4\x90\x80\x80", u"\xDC00\xDC00"},
      {"largest four-byte value", "\xF7\xBF\xBF\xBF", u"\xDFBF\xDFFF"},
      {"lead byte taking ASCII", "\xE4" "ab", u"\x4862"},
      {"lead byte taking a lead byte", "\xC3\xE4\xB8\xAD", u"\x00E4"},
      {"cut short after two of three", "a\xE4\xB8", u"a"},
      {"cut short after three of four", "a\xF0\x9F\x98", u"a"},
      {"lone lead byte at the end", "ab\xC3", u"ab"},
  };
  for (const DecodingCase& c : cases) {
    EXPECT_EQ(reference_utf8_units(c.text), c.units) << c.name;
  }
}

// Distances worked out by hand, which also pin down the oracle.
struct HandCase {
  const char* name;
  std::string a;
  std::string b;
  int utf8;
};

TEST(Utf8Distance, HandPickedPairs) {
  const std::vector<HandCase> cases = {
      {"accent", "e", "\xC3\xA9", 1},
      {"accents sharing a lead byte", "\xC3\xA9", "\xC3\xA8", 1},
      {"one CJK character more", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
       "\xE6\x97\xA5\xE6\x9C\xAC", 1},
      {"emoji against a letter", "\xF0\x9F\x98\x80", "a", 2},
      {"emoji sharing the high surrogate", "\xF0\x9F\x98\x80",
       "\xF0\x9F\x98\x81", 1},
      {"emoji against its encoded surrogates", "\xF0\x9F\x98\x80",
       "\xED\xA0\xBD\xED\xB8\x80", 0},
      {"above U+10FFFF against encoded surrogates", "\xF4\x90\x80\x80",
       "\xED\xB0\x80\xED\xB0\x80", 0},
      {"low bytes equal to the letters", "abc", "\xC5\xA1\xC5\xA2\xC5\xA3", 3},
      {"overlong NUL against NUL", "\xC0\x80", std::string(1, '\0'), 0},
      {"overlong A against A", "\xF0\x80\x81\x81", "A", 0},
      {"lead bytes taking different letters", "\xE4" "ab", "\xE4" "ac", 1},
      {"lead byte taking letters against the letters", "\xE4" "ab", "ab", 2},
      {"skipped bytes", "a\x80\xFF" "b", "ab", 0},
      {"cut-short tail", "ab\xE4\xB8", "ab", 0},
  };
  for (const HandCase& c : cases) {
    EXPECT_EQ(oracle_distance(Encoding::kUtf8, c.a, c.b), c.utf8) << c.name;
    EXPECT_TRUE(gives_distance(Encoding::kUtf8, c.a, c.b, c.utf8)) << c.name;
    EXPECT_TRUE(sorvane_test::agrees_with_oracle(Encoding::kLatin, c.a, c.b))
        << c.name;
  }
}

// Characters and malformed pieces that each start and end on a sequence
// boundary, so that a text made of them decodes piece by piece.
struct PieceAlphabet {
  const char* name;
  std::vector<std::string> pieces;
  // One unit, for texts of an exact number of units.
  std::string single;
  // First pieces of two sides that decode differently but share their
  // leading bytes, and last pieces that share their trailing bytes.
  std::string head_a, head_b, tail_a, tail_b;
};

void PrintTo(const PieceAlphabet& alphabet, std::ostream* out) {
  *out << alphabet.name;
}

std::vector<std::string> utf8_pieces(std::u32string_view code_points) {
  std::vector<std::string> pieces;
  for (const char32_t c : code_points) pieces.push_back(utf8_of(c));
  return pieces;
}

// Units 0x100 apart, and units below 256 equal to their low bytes: keys
// that a table indexed by low bits mixes up.
std::vector<std::string> colliding_pieces() {
  std::vector<std::string> pieces;
  for (char32_t k = 1; k <= 70; ++k) pieces.push_back(utf8_of(k * 0x100));
  for (char32_t k = 1; k <= 8; ++k) pieces.push_back(utf8_of(k * 0x100 + 0x41));
  for (const char32_t low : {0x00, 0x41, 0x80, 0xC0}) {
    pieces.push_back(utf8_of(low));
  }
  return pieces;
}

std::vector<PieceAlphabet> alphabets() {
  return {
      {"ascii", utf8_pieces(U"abcdefghij"), "a", "<", ">", "[", "]"},
      {"below256", utf8_pieces(U"\u00e0\u00e4\u00e7\u00e8\u00e9\u00eb\u00f6"
                               U"\u00fc\u00df\u00ff\u0080"),
       utf8_of(0xE9), utf8_of(0xE9), utf8_of(0xE8), utf8_of(0xE9),
       utf8_of(0xA9)},
      {"twoByteAbove255",
       utf8_pieces(U"\u0100\u0101\u0151\u0161\u0163\u0416\u07ff"),
       utf8_of(0x100), utf8_of(0x100), utf8_of(0x101), utf8_of(0x161),
       utf8_of(0x121)},
      {"threeByte",
       utf8_pieces(U"\u4e2d\u65e5\u672c\u8a9e\u0800\uffff\u4e00\u4e8c"),
       utf8_of(0x4E2D), utf8_of(0x4E2D), utf8_of(0x4E00), utf8_of(0x4E2D),
       utf8_of(0x4F2D)},
      {"surrogatePairs",
       utf8_pieces(U"\U0001f600\U0001f601\U0001f602\U0001f603\U00010000"
                   U"\U0010ffff\U0001f680"),
       utf8_of(0x4E2D), utf8_of(0x1F600), utf8_of(0x1F900), utf8_of(0x1F600),
       utf8_of(0x1F680)},
      {"collidingUnits", colliding_pieces(), utf8_of(0x100), utf8_of(0x4100),
       utf8_of(0x4141), utf8_of(0x100), utf8_of(0x4100)},
      // Letters with a character above U+FFFF now and then, as emoji
      // appear in text, some of them malformed: above U+10FFFF, an
      // overlong form of one unit, a lead taking letters.
      {"lettersWithFourByteCharacters",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",
        "\xC3\xA9", "\xF0\x9F\x98\x80", "\xF0\x9F\x9A\x80",
        "\xF0\x9F\x98\x81", "\xF4\x90\x80\x80", "\xF0\x80\x81\x81",
        "\xF0" "abc"},
       "a", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", "\xF0\x9F\x98\x80",
       "\xF0\x9F\x9A\x80"},
      {"mixedAndMalformed",
       {"a", "b", "\xC3\xA9", "\xC4\x80", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
        "\x80", "\xBF", "\xF8", "\xFF", "\xC0\x80", "\xE0\x80\x80",
        "\xF0\x80\x81\x81", "\xED\xA0\xBD", "\xF4\x90\x80\x80",
        "\xF7\xBF\xBF\xBF", "\xE4" "ab"},
       "b", "\xE4" "ab", "\xE4" "ac", "\xED\xA0\xBD", "\xEE\xA0\xBD"},
  };
}

const PieceAlphabet& alphabet_named(std::string_view name) {
  static const std::vector<PieceAlphabet> kAlphabets = alphabets();
  for (const PieceAlphabet& alphabet : kAlphabets) {
    if (alphabet.name == name) return alphabet;
  }
  throw std::invalid_argument("no alphabet " + std::string(name));
}

class PieceText {
 public:
  PieceText(PieceAlphabet alphabet, std::uint32_t seed)
      : alphabet_(std::move(alphabet)), random_(seed) {}

  int below(int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(random_);
  }

  const std::string& piece() {
    return alphabet_.pieces[static_cast<std::size_t>(
        below(static_cast<int>(alphabet_.pieces.size())))];
  }

  // Pieces adding up to exactly `units` units.
  std::string text(int units) {
    std::string result;
    int count = 0;
    while (count < units) {
      std::string next = piece();
      if (count + unit_count(next) > units) next = alphabet_.single;
      count += unit_count(next);
      result += next;
    }
    return result;
  }

  // `head` + pieces + `tail`, `units` units in all (at least those of the
  // head and the tail).
  std::string framed(const std::string& head, int units,
                     const std::string& tail) {
    return head + text(units - unit_count(head) - unit_count(tail)) + tail;
  }

  // `edits` times, up to three bytes at a random place replaced by a piece:
  // the cuts fall inside characters as often as between them.
  std::string edited(std::string text, int edits) {
    for (int e = 0; e < edits; ++e) {
      const auto at = static_cast<std::size_t>(
          below(static_cast<int>(text.size()) + 1));
      text.replace(at, static_cast<std::size_t>(below(4)), piece());
    }
    return text;
  }

  const PieceAlphabet& alphabet() const { return alphabet_; }

 private:
  PieceAlphabet alphabet_;
  std::mt19937 random_;
};

class PieceTexts : public testing::TestWithParam<PieceAlphabet> {};

TEST_P(PieceTexts, RandomPairsAgreeWithTheOracle) {
  PieceText maker(GetParam(), 17);
  for (int units = 0; units <= 140; ++units) {
    const std::string a = maker.text(units);
    const std::string pairs_with[] = {
        a,
        maker.edited(a, 1),
        maker.edited(a, units / 5 + 1),
        maker.text(maker.below(141)),
        maker.text(maker.below(20)) + a + maker.text(maker.below(20)),
    };
    for (const std::string& b : pairs_with) {
      ASSERT_TRUE(agrees_in_both_encodings(a, b)) << units << " units";
    }
  }
}

// Lengths of 63 to 65 units on either side of 64, of whole texts and of
// what is left once a common prefix and suffix are gone. The pieces that
// start and end the middles differ in their units but share lead bytes at
// the front and trailing bytes at the back.
TEST_P(PieceTexts, PatternsAround64Units) {
  PieceText maker(GetParam(), 64);
  const PieceAlphabet& alphabet = maker.alphabet();
  for (int round = 0; round < 4; ++round) {
    for (const int a_units : {63, 64, 65}) {
      for (const int b_units : {0, 1, 10, 63, 64, 65, 130}) {
        const std::string a = maker.text(a_units);
        EXPECT_TRUE(agrees_in_both_encodings(a, maker.text(b_units)))
            << a_units << " against " << b_units << " units";
        EXPECT_TRUE(agrees_in_both_encodings(a, maker.edited(a, 1 + round)))
            << a_units << " units edited";

        const std::string prefix = maker.text(maker.below(40));
        const std::string suffix = maker.text(maker.below(40));
        const std::string middle_a =
            maker.framed(alphabet.head_a, a_units, alphabet.tail_a);
        const std::string middle_b =
            b_units < 10 ? maker.text(b_units)
                         : maker.framed(alphabet.head_b, b_units,
                                        alphabet.tail_b);
        EXPECT_TRUE(agrees_in_both_encodings(prefix + middle_a + suffix,
                                             prefix + middle_b + suffix))
            << a_units << " against " << b_units << " units between "
            << unit_count(prefix) << " and " << unit_count(suffix)
            << " common units";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Alphabets, PieceTexts, testing::ValuesIn(alphabets()),
                         [](const auto& info) { return info.param.name; });

// Short texts that start with a three-byte character are decoded whole,
// not cut at their common bytes first: such a first character followed by
// malformed pieces of every kind, from a few bytes to just past 32, against
// edited copies and other texts, in both orders.
TEST(ShortTexts, StartingWithAThreeByteCharacter) {
  PieceText lead(alphabet_named("threeByte"), 31);
  PieceText rest(alphabet_named("mixedAndMalformed"), 32);
  for (int round = 0; round < 40; ++round) {
    for (int units = 0; units <= 12; ++units) {
      const std::string a = lead.text(1) + rest.text(units);
      const std::string pairs_with[] = {
          rest.edited(a, 1), rest.edited(a, 3), lead.text(1) + rest.text(units),
          rest.text(units), a.substr(0, a.size() / 2)};
      for (const std::string& b : pairs_with) {
        ASSERT_TRUE(agrees_with_oracle(Encoding::kUtf8, a, b))
            << a.size() << " and " << b.size() << " bytes";
      }
    }
  }
}

// Unrelated texts of up to 16 bytes with four-byte pieces, whose middles
// are the whole texts: letters with one four-byte piece, well-formed or
// not, at every position, alone or beside an emoji, from 4 to 16 bytes,
// against letters, accented letters, CJK and emoji text that share no end
// with them, in both orders. A decoding that stops at the piece and takes
// the text again from its start must give the units of one pass.
TEST(ShortTexts, FourBytePiecesAtEveryPosition) {
  const std::string kEmoji = "\xF0\x9F\x98\x80";
  const std::vector<std::string> four_byte_pieces = {
      kEmoji,
      "\xF0\x80\x81\x81",  // overlong: one unit
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF7\xBF\xBF\xBF",  // the largest value
      "\xF0\x9F\x98",      // three of four bytes: takes what follows
      "\xF0" "ab",          // a lead that takes letters
      "\xF0\x9F\xC3\xA9",  // a lead that takes a two-byte character
      "\xF0\x9F\xE4\xB8",  // a lead that takes most of a three-byte one
  };
  // Each also from its fourth byte on, which may be inside a character.
  const std::vector<std::string> others = {
      "nopqrstuvw",
      "\xC3\xA9nop\xC3\xB1qr\xC3\xBC",
      "\xE4\xB8\xADnop\xE6\x97\xA5",
      "n\xF0\x9F\x9A\x80opqrs\xF0\x9F\x98\x81",
      "\xF0\x9F\x9A\x80nopqrstu"};
  const std::string letters = "abcdefghijklm";
  for (const std::string& piece : four_byte_pieces) {
    for (const std::string& beside : {std::string(), kEmoji}) {
      for (std::size_t length = 1; length + piece.size() + beside.size() <= 16;
           ++length) {
        const std::string base = letters.substr(0, length) + beside;
        for (std::size_t at = 0; at <= base.size(); ++at) {
          const std::string a = base.substr(0, at) + piece + base.substr(at);
          for (const std::string& b : others) {
            ASSERT_TRUE(agrees_with_oracle(Encoding::kUtf8, a, b));
            ASSERT_TRUE(agrees_with_oracle(Encoding::kUtf8, a, b.substr(3)));
          }
        }
      }
    }
  }
}

// Texts of three-byte sequences alone, whose common bytes are cut at
// every third byte: leads followed by bytes of any kind, which the decoding
// takes whatever they are, and sequences whose bytes differ but whose units
// are equal (the bits above a continuation byte's low six count for
// nothing), next to the cut and inside the middles.
TEST(ThreeByteTexts, CutAtWholeSequences) {
  std::mt19937 random(12);
  const auto below = [&random](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
  };
  // Two spellings of each of a few units, and sequences of any bytes.
  const std::vector<std::pair<std::string, std::string>> spellings = {
      {"\xE4\xB8\xAD", "\xE4\xF8\x2D"}, {"\xE4\xB8\xAE", "\xE4\x38\xEE"},
      {"\xE6\x97\xA5", "\xE6\xD7\x25"}, {"\xE0\x80\x80", "\xE0\xC0\x40"}};
  const auto sequence = [&] {
    if (below(2) == 0) {
      const auto& [one, other] = spellings[below(4)];
      return below(2) == 0 ? one : other;
    }
    std::string bytes(1, static_cast<char>(0xE0 + below(16)));
    bytes.push_back(static_cast<char>(below(256)));
    bytes.push_back(static_cast<char>(below(256)));
    return bytes;
  };
  for (int round = 0; round < 4000; ++round) {
    std::string a;
    const int count = below(14);
    for (int k = 0; k < count; ++k) a += sequence();
    std::string b = a;
    for (int edits = 1 + below(3); edits > 0 && !b.empty(); --edits) {
      const std::size_t at = 3 * static_cast<std::size_t>(below(
                                      static_cast<int>(b.size() / 3)));
      switch (below(3)) {
        case 0:
          b.replace(at, 3, sequence());
          break;
        case 1:
          b.insert(at, sequence());
          break;
        default:
          b.erase(at, 3);
      }
    }
    ASSERT_TRUE(agrees_in_both_encodings(a, b)) << "round " << round;
  }
}

// All-ASCII pairs, and an ASCII text against the same text with one
// non-ASCII piece, or against a text with no ASCII at all.
TEST(AsciiTexts, AgainstAsciiAndNonAsciiTexts) {
  PieceText ascii(alphabet_named("ascii"), 5);
  PieceText other(alphabet_named("mixedAndMalformed"), 6);
  PieceText cjk(alphabet_named("threeByte"), 7);
  for (int units = 0; units <= 130; ++units) {
    const std::string a = ascii.text(units);
    std::vector<std::string> pairs_with = {ascii.edited(a, 1),
                                           ascii.edited(a, 3),
                                           ascii.text(ascii.below(131)),
                                           cjk.text(units)};
    for (const std::size_t at : {std::size_t{0}, a.size() / 2, a.size()}) {
      pairs_with.push_back(std::string(a).insert(at, other.piece()));
      if (at < a.size()) {
        pairs_with.push_back(std::string(a).replace(at, 1, other.piece()));
      }
    }
    for (const std::string& b : pairs_with) {
      ASSERT_TRUE(agrees_in_both_encodings(a, b)) << units << " units";
    }
  }
}

// Pairs of up to 6 KiB together, which "utf-8" mode takes as bytes at once
// when they are all ASCII, and of more, which it looks at out of line: all
// ASCII, and with non-ASCII pieces in the middle or at the ends.
TEST(AsciiTexts, PairsAroundSixKibTogether) {
  PieceText ascii(alphabet_named("ascii"), 8);
  PieceText other(alphabet_named("mixedAndMalformed"), 9);
  const std::size_t sizes[][2] = {{3072, 3072}, {3072, 3073}, {3500, 3600}};
  for (const auto& [a_size, b_size] : sizes) {
    const std::string a = ascii.text(static_cast<int>(a_size));
    std::string b = ascii.edited(a, 40);
    b.resize(b_size, 'q');
    const std::string middle_piece =
        std::string(b).insert(b.size() / 2, other.piece());
    for (const std::string& second :
         {b, middle_piece, other.piece() + b + other.piece()}) {
      ASSERT_TRUE(agrees_in_both_encodings(a, second))
          << a_size << " and " << b_size << " bytes";
    }
  }
}

// Malformed and partial sequences at the edges of a common prefix and a
// common suffix: every text is prefix + middle + suffix, and the two middles
// differ. Prefixes end inside characters or on malformed bytes, middles
// finish those characters (or not), and suffixes start with continuation
// bytes that may belong to the character before them in one text only.
// Middles of one sequence each, as a single edit leaves, include four-byte
// sequences of one unit and of two, against sequences of either of their
// two units.
const std::vector<std::string>& affix_prefixes() {
  static const std::vector<std::string> kPrefixes = {
      "", "ab", "ab\xC3\xA9", "ab\xC3", "ab\xE4", "ab\xE4\xB8", "ab\xF0",
      "ab\xF0\x9F", "ab\xF0\x9F\x98", "ab\x80", "ab\xFF", "ab\xC0",
      "ab\xE0\x80", "ab\xED\xA0", "ab\xF4\x90\x80", "ab\xF7\xBF\xBF",
      "\xE6\x97\xA5\xE4"};
  return kPrefixes;
}

const std::vector<std::string>& affix_middles() {
  static const std::vector<std::string> kMiddles = {
      "", "c", "\xA9", "\xAD", "\xB8\xAD", "\x98\x80", "\x80\x80\x80",
      "\xC3\xA9", "\xC5\xA1", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xE4",
      "\xF0\x9F", "\xE4" "cd", "\xC0\x80", "\xE0\x80\x80", "\xF0\x80\x81\x81",
      "\xED\xA0\xBD", "\xED\xB8\x80", "\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF",
      "\xF0" "abc", "\xF8", "\xFF"};
  return kMiddles;
}

const std::vector<std::string>& affix_suffixes() {
  static const std::vector<std::string> kSuffixes = {
      "", "z", "\x80", "\xA9z", "\xAD", "\xB8\xAD", "\x98\x80",
      "\xBF\xBF\xBF", "\xE4\xB8\xAD", "\xC3", "\xE4\xB8", "\xF0\x9F\x98",
      "cd", "\xE4" "cd", "\x80" "cd"};
  return kSuffixes;
}

TEST(MalformedUtf8, AtTheEdgesOfCommonPrefixesAndSuffixes) {
  const auto& middles = affix_middles();
  for (const std::string& prefix : affix_prefixes()) {
    for (const std::string& suffix : affix_suffixes()) {
      for (std::size_t i = 0; i < middles.size(); ++i) {
        for (std::size_t j = i; j < middles.size(); ++j) {
          ASSERT_TRUE(agrees_in_both_encodings(prefix + middles[i] + suffix,
                                               prefix + middles[j] + suffix));
        }
      }
    }
  }
}

// The same edges around middles of more than 64 units, which take the
// block path: prefix + middle + filler + middle + suffix on each side.
TEST(MalformedUtf8, AtTheEdgesOfPatternsOfMoreThan64Units) {
  PieceText filler(alphabet_named("mixedAndMalformed"), 9);
  std::mt19937 random(10);
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(
        0, from.size() - 1)(random)];
  };
  for (int round = 0; round < 1500; ++round) {
    const std::string prefix = pick(affix_prefixes());
    const std::string suffix = pick(affix_suffixes());
    const std::string filler_a = filler.text(62 + filler.below(10));
    const std::string filler_b = round % 2 == 0
                                     ? filler.edited(filler_a, 3)
                                     : filler.text(62 + filler.below(10));
    const std::string a = prefix + pick(affix_middles()) + filler_a +
                          pick(affix_middles()) + suffix;
    const std::string b = prefix + pick(affix_middles()) + filler_b +
                          pick(affix_middles()) + suffix;
    ASSERT_TRUE(agrees_in_both_encodings(a, b)) << "round " << round;
  }
}

// A run of lead bytes that ends at the first difference leaves no position
// both texts start a sequence at, so the whole run stays in the middles;
// its units, equal in both, are cut after decoding. Runs of every lead
// class and of lengths around their sequence sizes, then letters that
// differ, or one text cut short inside the run.
TEST(MalformedUtf8, RunsOfLeadBytesUpToTheFirstDifference) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> letter('a', 'z');
  const auto letters = [&](int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += static_cast<char>(letter(random));
    return text;
  };
  for (const char lead : {'\xC3', '\xE6', '\xF0', '\xF4'}) {
    for (const int run : {64, 65, 66, 67, 300, 301, 302, 303}) {
      const std::string leads(static_cast<std::size_t>(run), lead);
      const std::string tail = letters(40);
      ASSERT_TRUE(agrees_with_oracle(Encoding::kUtf8, leads + letters(40),
                                     leads + letters(40)))
          << "run " << run;
      ASSERT_TRUE(agrees_with_oracle(Encoding::kUtf8, leads + tail,
                                     leads.substr(1) + tail))
          << "run " << run;
      ASSERT_TRUE(
          agrees_with_oracle(Encoding::kUtf8, leads + tail, leads + "x" + tail))
          << "run " << run;
    }
  }
}

// Middles of one to five pieces, half of them ASCII letters, from none to
// about a dozen bytes: short differing middles of several units each, of
// every kind, malformed ones included, on both sides of the size at which a
// pair's middles are decoded one sequence at a time.
TEST(MalformedUtf8, MiddlesOfSeveralShortPieces) {
  std::mt19937 random(11);
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(
        0, from.size() - 1)(random)];
  };
  const auto middle = [&] {
    std::string text;
    const int pieces = std::uniform_int_distribution<int>(1, 5)(random);
    for (int piece = 0; piece < pieces; ++piece) {
      text += random() % 2 == 0 ? pick(affix_middles()) : pick({"x", "y"});
    }
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string prefix = pick(affix_prefixes());
    const std::string suffix = pick(affix_suffixes());
    ASSERT_TRUE(agrees_in_both_encodings(prefix + middle() + suffix,
                                         prefix + middle() + suffix))
        << "round " << round;
  }
}

// Texts of 1,023 to 1,025 bytes made of characters of one byte length (or
// of all of them), optionally ending in a sequence cut short. The related
// text differs at both ends, so nothing is stripped and the whole of both
// texts is decoded.
struct ByteClass {
  const char* name;
  std::u32string characters;
};

void PrintTo(const ByteClass& byte_class, std::ostream* out) {
  *out << byte_class.name;
}

class TextsAround1024Bytes : public testing::TestWithParam<ByteClass> {
 protected:
  char32_t character() {
    const std::u32string& from = GetParam().characters;
    return from[std::uniform_int_distribution<std::size_t>(
        0, from.size() - 1)(random_)];
  }

  char32_t letter() {
    return static_cast<char32_t>(
        std::uniform_int_distribution<int>('a', 'z')(random_));
  }

  // A character of the same byte length as `c` and different from it.
  char32_t other_than(char32_t c) {
    for (;;) {
      const char32_t candidate =
          utf8_of(c).size() == 1 ? letter() : character();
      if (candidate != c && utf8_of(candidate).size() == utf8_of(c).size()) {
        return candidate;
      }
    }
  }

  // Characters filling `bytes` bytes exactly, with ASCII letters in the
  // middle making up what the last character would overshoot.
  std::u32string characters(std::size_t bytes) {
    std::u32string text;
    std::size_t size = 0;
    for (;;) {
      const char32_t c = character();
      if (size + utf8_of(c).size() > bytes) break;
      text.push_back(c);
      size += utf8_of(c).size();
    }
    return fitted(std::move(text), bytes);
  }

  // `text` made exactly `bytes` bytes long by removing characters from its
  // middle or adding letters there.
  std::u32string fitted(std::u32string text, std::size_t bytes) {
    while (utf8_of(text).size() > bytes) text.erase(text.size() / 2, 1);
    while (utf8_of(text).size() < bytes) {
      text.insert(text.size() / 2, 1, letter());
    }
    return text;
  }

  // `text` with its first, middle and last characters changed, then fitted
  // to `bytes` bytes.
  std::u32string related(std::u32string text, std::size_t bytes) {
    for (const std::size_t at : {std::size_t{0}, text.size() / 2,
                                 text.size() - 1}) {
      text[at] = other_than(text[at]);
    }
    return fitted(std::move(text), bytes);
  }

 private:
  std::mt19937 random_{1024};
};

TEST_P(TextsAround1024Bytes, AgreeWithTheOracle) {
  // The first three bytes of a four-byte character.
  const std::string cut_tail = "\xF0\x9F\x98";
  const std::size_t sizes[] = {1023, 1024, 1025};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = i; j < 3; ++j) {
      for (const bool a_cut : {false, true}) {
        for (const bool b_cut : {false, true}) {
          const std::string a_tail = a_cut ? cut_tail : "";
          const std::string b_tail = b_cut ? cut_tail : "";
          const std::u32string a_chars = characters(sizes[i] - a_tail.size());
          const std::string a = utf8_of(a_chars) + a_tail;
          const std::string b_related =
              utf8_of(related(a_chars, sizes[j] - b_tail.size())) + b_tail;
          const std::string b_unrelated =
              utf8_of(characters(sizes[j] - b_tail.size())) + b_tail;
          ASSERT_EQ(a.size(), sizes[i]);
          ASSERT_EQ(b_related.size(), sizes[j]);
          ASSERT_EQ(b_unrelated.size(), sizes[j]);
          EXPECT_TRUE(agrees_in_both_encodings(a, b_related))
              << sizes[i] << " and " << sizes[j] << " bytes, related";
          EXPECT_TRUE(agrees_in_both_encodings(a, b_unrelated))
              << sizes[i] << " and " << sizes[j] << " bytes, unrelated";
        }
      }
    }
  }
}

// Texts of three-byte characters hold three times as many bytes as units:
// around 1,024 units each, and far past 6 KiB together, both sides of where
// the decoded units leave the stack and the allocator. Stray continuation
// bytes and lead bytes that take letters make some texts decode to fewer
// units than their sequences suggest.
TEST(TextsOfManyBytes, AroundTheUnitLimits) {
  std::mt19937 random(3072);
  const auto cjk = [&random](std::size_t count) {
    std::u32string text;
    for (std::size_t i = 0; i < count; ++i) {
      text.push_back(static_cast<char32_t>(
          std::uniform_int_distribution<int>(0x4E00, 0x4E00 + 2999)(random)));
    }
    return text;
  };
  const auto changed = [&random](std::u32string text) {
    for (const std::size_t at : {std::size_t{0}, text.size() / 2,
                                 text.size() - 1}) {
      text[at] = text[at] == 0x4E00 ? 0x4E01 : 0x4E00;
    }
    return text;
  };
  // Malformed pieces in the middle: a stray continuation byte, a lead byte
  // that takes two letters, a four-byte character. Put between two
  // characters, each decodes as named; put one byte into a character, that
  // character's lead takes the stray byte and the lead after it, the
  // letters stand alone, and the character's last two bytes are strays.
  const std::string pieces = "\x80" "\xE4" "ab" "\xF0\x9F\x98\x80";
  ASSERT_EQ(reference_utf8_units(pieces), u"\x4862\xD83D\xDE00");
  const auto roughened = [&pieces](std::string text, std::size_t into) {
    // Every character of these texts takes three bytes.
    text.insert(text.size() / 6 * 3 + into, pieces);
    return text;
  };
  const std::size_t pairs[][2] = {
      {1023, 1023}, {1024, 1024}, {1024, 1025}, {1025, 1025},
      {1000, 5000}, {1024, 5120}, {1025, 5119}, {1100, 1100}};
  for (const auto& [a_units, b_units] : pairs) {
    SCOPED_TRACE(std::to_string(a_units) + " and " + std::to_string(b_units) +
                 " units");
    const std::u32string a_chars = cjk(a_units);
    const std::string a = utf8_of(a_chars);
    std::u32string b_chars = changed(a_chars);
    b_chars.resize(b_units, U'中');
    const std::string related = utf8_of(b_chars);
    const std::string unrelated = utf8_of(cjk(b_units));
    EXPECT_TRUE(agrees_with_oracle(Encoding::kUtf8, a, related));
    EXPECT_TRUE(agrees_with_oracle(Encoding::kUtf8, a, unrelated));
    for (const std::size_t into : {std::size_t{0}, std::size_t{1}}) {
      SCOPED_TRACE("roughened " + std::to_string(into) +
                   " bytes into a character");
      const std::string a_rough = roughened(a, into);
      const std::string related_rough = roughened(related, into);
      EXPECT_TRUE(agrees_with_oracle(Encoding::kUtf8, a, related_rough));
      for (const std::string& b : {related, unrelated, related_rough}) {
        EXPECT_TRUE(agrees_with_oracle(Encoding::kUtf8, a_rough, b));
      }
    }
  }
}

// The largest distance that the diagonal bands, which build no table, can
// settle: the widest band settles up to its limit, 1,023, and one more
// when it runs to its end. Pairs further apart reach the passes over
// blocks, which build a table of the pattern.
constexpr int kBandsSettleAtMost =
    qorv::functor::kernel::diagonal_band_limit(
        qorv::functor::kernel::kWidestDiagonalBand) +
    1;

// Tables and decoded units of 64 KiB or more are mappings, which a later
// row may get back as an earlier one left them; smaller ones come from the
// allocator. A pattern of bytes of 127 values takes a dense table of 128
// ids per 64-byte block: 63 KiB for 4,032 bytes, 64 KiB for 4,033 to 4,096,
// and past its limit of 2^13 words a sparse table from 4,097 bytes on. The
// other side is the pattern with a third of its bytes changed, or all of
// them, the first and last always, and three bytes inserted: the pattern
// is the whole shorter side, and the pair lies further apart than the
// bands settle. Both pairs of a size build tables of the same size, so
// that the second gets the block of the first.
TEST(TablesAroundTheMappedBlockSize, AgreeWithTheOracle) {
  std::mt19937 random(127);
  const auto byte_text = [&random](int size) {
    std::string text;
    for (int i = 0; i < size; ++i) {
      // Every value in the first 127 bytes, then random ones.
      text.push_back(static_cast<char>(
          i < 127 ? i + 1
                  : std::uniform_int_distribution<int>(1, 127)(random)));
    }
    return text;
  };
  const auto changed = [&random](std::string text, int one_in) {
    std::bernoulli_distribution change(1.0 / one_in);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i == 0 || i + 1 == text.size() || change(random)) {
        const int offset = std::uniform_int_distribution<int>(1, 126)(random);
        text[i] = static_cast<char>(1 + (text[i] - 1 + offset) % 127);
      }
    }
    text.insert(text.size() / 2, "xyz");
    return text;
  };
  for (const int size : {4032, 4033, 4096, 4097}) {
    const std::string a = byte_text(size);
    for (const int one_in : {3, 1}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, one in " +
                   std::to_string(one_in) + " changed");
      const std::string b = changed(a, one_in);
      // Bytes below 128 decode to themselves: one oracle serves both
      // encodings.
      const int distance = oracle_distance(Encoding::kLatin, a, b);
      ASSERT_GT(distance, kBandsSettleAtMost);
      EXPECT_TRUE(gives_distance(Encoding::kLatin, a, b, distance));
      EXPECT_TRUE(gives_distance(Encoding::kUtf8, a, b, distance));
    }
  }
}

// `text` with `edits` foreign edits of `mix` (support/placed_edits.h),
// evenly from its first code point to its last, both substituted: at
// distance `edits`, with no common end to cut.
std::u32string far_copy(const std::u32string& text, Mix mix, int edits,
                        std::u32string_view foreign) {
  return with_edits(
      text, sites_end_to_end({Placement::kEvenly, mix}, edits, text.size()),
      in_turn(foreign));
}

// Texts too long for the oracle, 1,100 foreign edits apart, further than
// the bands settle:
// - letters around 19,392, every third edit an insertion, so that the
//   unedited text is the shorter side and the pattern: its dense table of
//   27 ids per block takes 8,181 words (65,448 bytes, from the allocator)
//   at 19,392 letters and 8,208 words (65,664 bytes, a mapping) at 19,393;
// - characters of 215 high bytes around 17,728 units, edited likewise: the
//   pattern's table per byte of the unit (472 rows of words per 64-unit
//   block) takes 130,744 words at 17,728 units, within its limit of 2^17
//   (1 MiB), and would take 131,216 at 17,729, which takes unit ids
//   instead, some 15,000, and with them a sparse table;
// - CJK text around 32,736 units, by substitutions alone, so that both
//   texts keep their length: each text's decoded units with their padding
//   take 65,534 bytes at 32,735 units and reach 64 KiB at 32,736. Too long
//   for a table per byte of the unit, these patterns take unit ids and a
//   sparse table too.
TEST(TablesAroundTheMappedBlockSize, ConstructedDistances) {
  constexpr int kEdits = 1100;
  static_assert(kEdits > kBandsSettleAtMost);
  std::mt19937 random(19393);
  const auto random_text = [&random](std::size_t size, char32_t first,
                                     int count) {
    std::u32string text;
    for (std::size_t i = 0; i < size; ++i) {
      text.push_back(static_cast<char32_t>(
          first + std::uniform_int_distribution<int>(0, count - 1)(random)));
    }
    return text;
  };
  for (const std::size_t size : {19392, 19393}) {
    const std::u32string a = random_text(size, U'a', 26);
    const std::string a_bytes = utf8_of(a);
    const std::string b_bytes =
        utf8_of(far_copy(a, Mix::kEveryThirdInserted, kEdits, U"0"));
    EXPECT_TRUE(gives_distance(Encoding::kLatin, a_bytes, b_bytes, kEdits))
        << size;
    EXPECT_TRUE(gives_distance(Encoding::kUtf8, a_bytes, b_bytes, kEdits))
        << size;
  }
  const auto spread_text = [&random](std::size_t size) {
    // Every high byte from 0x01 to 0xD7 in the first units.
    std::u32string text;
    for (std::size_t i = 0; i < size; ++i) {
      const int high = i < 0xD7 ? static_cast<int>(i) + 1
                                : std::uniform_int_distribution<int>(
                                      1, 0xD7)(random);
      text.push_back(static_cast<char32_t>(
          high << 8 | std::uniform_int_distribution<int>(0, 255)(random)));
    }
    return text;
  };
  for (const std::size_t size : {17728, 17729}) {
    const std::u32string a = spread_text(size);
    EXPECT_TRUE(gives_distance(
        Encoding::kUtf8, utf8_of(a),
        utf8_of(far_copy(a, Mix::kEveryThirdInserted, kEdits, U"\uE000")),
        kEdits))
        << size << " units of 215 high bytes";
  }
  for (const std::size_t size : {32735, 32736, 32737}) {
    const std::u32string a = random_text(size, 0x4E00, 3000);
    EXPECT_TRUE(gives_distance(
        Encoding::kUtf8, utf8_of(a),
        utf8_of(far_copy(a, Mix::kSubstitutions, kEdits, U"\uAC00")), kEdits))
        << size << " CJK units";
  }
}

INSTANTIATE_TEST_SUITE_P(
    ByteLengths, TextsAround1024Bytes,
    testing::Values(
        ByteClass{"oneByte", U"abcdefghijklmnopqrstuvwxyz"},
        ByteClass{"twoBytes", U"\u00e9\u00e8\u00fc\u00ff\u0100\u0161\u0416"},
        ByteClass{"threeBytes", U"\u4e2d\u65e5\u672c\u8a9e\u0800\uffff"},
        ByteClass{"fourBytes", U"\U0001f600\U0001f601\U0001f680\U00010000"},
        ByteClass{"allLengths",
                  U"ab\u00e9\u0100\u4e2d\u65e5\U0001f600\U0001f680"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
