// The bit-parallel distance against the plain two-row algorithm: every
// result must be the same, for bytes, for 16-bit units, for wider units and
// for decoded UTF-8.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory_resource>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "custom_ops/edit_distance/edit_distance_functor.h"
#include "custom_ops/edit_distance/kernel/bit_parallel_blocks.h"
#include "custom_ops/edit_distance/kernel/block_match_table.h"
#include "custom_ops/edit_distance/kernel/diagonal_band.h"
#include "custom_ops/edit_distance/kernel/padded_units.h"
#include "custom_ops/edit_distance/kernel/pattern_ids.h"
#include "custom_ops/edit_distance/kernel/reversed_sides.h"
#include "custom_ops/edit_distance/kernel/sequence_slice.h"
#include "custom_ops/edit_distance/sequence_edit_distance.h"
#include "custom_ops/edit_distance/utf8/utf8_decode.h"
#include "gtest/gtest.h"
#include "support/decode_utf8.h"
#include "support/two_row_edit_distance.h"

namespace {

using qorv::functor::edit_distance;
using sorvane_test::two_row_edit_distance;

constexpr int kMaxLength = 300;

// Random texts over an alphabet, and the pair relations drawn from them.
class TextMaker {
 public:
  TextMaker(std::string alphabet, std::uint32_t seed)
      : alphabet_(std::move(alphabet)), random_(seed) {}

  int below(int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(random_);
  }

  char letter() {
    return alphabet_[static_cast<std::size_t>(
        below(static_cast<int>(alphabet_.size())))];
  }

  std::string text(int length) {
    std::string result;
    for (int i = 0; i < length; ++i) result.push_back(letter());
    return result;
  }

  // `edits` substitutions, insertions and deletions at random places.
  std::string edited(std::string text, int edits) {
    for (int e = 0; e < edits; ++e) {
      const int size = static_cast<int>(text.size());
      const int kind = size == 0 ? 1 : below(3);
      if (kind == 0) {
        text[static_cast<std::size_t>(below(size))] = letter();
      } else if (kind == 1) {
        text.insert(static_cast<std::size_t>(below(size + 1)), 1, letter());
      } else {
        text.erase(static_cast<std::size_t>(below(size)), 1);
      }
    }
    return text;
  }

 private:
  std::string alphabet_;
  std::mt19937 random_;
};

// How the second text of a pair is made from the first one, of length n.
struct Relation {
  const char* name;
  std::function<std::string(TextMaker&, const std::string&)> second;
};

// Same length, no letter in common.
std::string disjoint_text(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = static_cast<char>(c - 'a' + 'A');
  return result;
}

const std::vector<Relation>& relations() {
  static const std::vector<Relation> kRelations = {
      {"equal", [](TextMaker&, const std::string& a) { return a; }},
      {"one edit",
       [](TextMaker& m, const std::string& a) { return m.edited(a, 1); }},
      {"a fifth edited",
       [](TextMaker& m, const std::string& a) {
         return m.edited(a, static_cast<int>(a.size()) / 5 + 1);
       }},
      {"disjoint",
       [](TextMaker&, const std::string& a) { return disjoint_text(a); }},
      {"disjoint, shorter",
       [](TextMaker& m, const std::string& a) {
         return disjoint_text(
             a.substr(0, m.below(static_cast<int>(a.size()) + 1)));
       }},
      {"unrelated",
       [](TextMaker& m, const std::string&) {
         return m.text(m.below(kMaxLength + 1));
       }},
      {"inside a longer text",
       [](TextMaker& m, const std::string& a) {
         return m.text(m.below(40)) + a + m.text(m.below(40));
       }},
      // Alignments that run far off the main diagonal.
      {"head cut, tail added",
       [](TextMaker& m, const std::string& a) {
         const auto cut = std::min<std::size_t>(a.size(), m.below(80));
         return a.substr(cut) + m.text(m.below(80));
       }},
      {"head added, tail cut",
       [](TextMaker& m, const std::string& a) {
         const auto cut = std::min<std::size_t>(a.size(), m.below(80));
         return m.text(m.below(80)) + a.substr(0, a.size() - cut);
       }},
  };
  return kRelations;
}

// The letters as units, one-to-one, so that distances do not change.
std::wstring as_units(const std::string& text,
                      const std::function<wchar_t(char)>& unit_of) {
  std::wstring units;
  for (const char c : text) units.push_back(unit_of(c));
  return units;
}

wchar_t ascii_unit(char c) { return static_cast<wchar_t>(c); }

// Above 0x7FF, surrogates and the top of the 16-bit range.
wchar_t high_unit(char c) {
  return static_cast<wchar_t>(c < 'a' ? 0xD800 + c : 0xFFFF - (c - 'a'));
}

// Some letters become units outside the 16-bit range: above it, far above
// it, and negative.
wchar_t wide_unit(char c) {
  switch (c) {
    case 'a': return static_cast<wchar_t>(0x10000);
    case 'c': return static_cast<wchar_t>(0x7FFFFFFF);
    case 'e': return static_cast<wchar_t>(-1);
    case 'A': return static_cast<wchar_t>(0x1F600);
    default: return static_cast<wchar_t>(0x4E00 + c);
  }
}

// Fills the stack below the caller with a non-zero pattern, so that a table
// on the stack that is read before it is written shows up as wrong results
// instead of passing by luck on zeroed memory.
[[gnu::noinline]] void dirty_the_stack() {
  volatile unsigned char bytes[16384];
  for (auto& byte : bytes) byte = 0xA5;
}

// Checks every instance on one pair, both ways round; false on a mismatch.
bool agrees_everywhere(const std::string& a, const std::string& b) {
  const int expected = two_row_edit_distance(a, b);
  dirty_the_stack();
  bool agrees = true;
  const auto expect = [&](int actual, const char* instance) {
    EXPECT_EQ(actual, expected) << instance << "\n a=" << a << "\n b=" << b;
    agrees = agrees && actual == expected;
  };
  expect(edit_distance<std::string_view>(a, b), "bytes");
  expect(edit_distance<std::string_view>(b, a), "bytes, swapped");
  for (const auto& unit_of : {ascii_unit, high_unit, wide_unit}) {
    const std::wstring wa = as_units(a, unit_of);
    const std::wstring wb = as_units(b, unit_of);
    expect(edit_distance<std::wstring>(wa, wb), "units");
    expect(edit_distance<std::wstring>(wb, wa), "units, swapped");
  }
  return agrees;
}

struct Alphabet {
  const char* name;
  const char* letters;
  std::uint32_t seed;
};

void PrintTo(const Alphabet& alphabet, std::ostream* out) {
  *out << alphabet.name;
}

class RandomPairs : public testing::TestWithParam<Alphabet> {};

TEST_P(RandomPairs, AgreeWithTheTwoRowAlgorithmAtEveryLength) {
  TextMaker maker(GetParam().letters, GetParam().seed);
  for (const Relation& relation : relations()) {
    for (int length = 0; length <= kMaxLength; ++length) {
      const std::string a = maker.text(length);
      const std::string b = relation.second(maker, a);
      ASSERT_TRUE(agrees_everywhere(a, b))
          << relation.name << ", length " << length;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Alphabets, RandomPairs,
    testing::Values(Alphabet{"two", "ab", 11},
                    Alphabet{"twentysix", "abcdefghijklmnopqrstuvwxyz", 26}),
    [](const auto& info) { return info.param.name; });

// Units above 0xFFFF and negative ones whose low 16 bits equal units of a
// pattern that lies in the 16-bit range: they must match nothing.
wchar_t colliding_unit(char c) {
  switch (c) {
    case 'a': return static_cast<wchar_t>(0x0041);
    case 'b': return static_cast<wchar_t>(0x4E00);
    case 'c': return static_cast<wchar_t>(0xFFFF);
    case 'd': return static_cast<wchar_t>(0x0000);
    case 'e': return static_cast<wchar_t>(0x10041);
    case 'f': return static_cast<wchar_t>(0x7FFF4E00);
    case 'g': return static_cast<wchar_t>(-1);
    default: return static_cast<wchar_t>(0x10000);
  }
}

TEST(WideUnits, NeverMatchTheUnitsOfAPatternInThe16BitRange) {
  TextMaker pattern_maker("abcd", 31);
  TextMaker text_maker("abcdefgh", 32);
  for (const int length : {1, 5, 40, 64, 65, 100, 200}) {
    const std::string pattern = pattern_maker.text(length);
    const std::string text = text_maker.edited(pattern, length / 2 + 1) +
                             text_maker.text(length / 2 + 1);
    const std::wstring units = as_units(pattern, colliding_unit);
    const std::wstring other = as_units(text, colliding_unit);
    const int expected = two_row_edit_distance(units, other);
    EXPECT_EQ(edit_distance<std::wstring>(units, other), expected) << length;
    EXPECT_EQ(edit_distance<std::wstring>(other, units), expected) << length;
  }
}

// Short patterns of 16-bit and 32-bit units, whose match vectors come from
// comparisons or from tables of one plane per byte: every pattern length
// from 1 to 70, against texts no longer than the pattern and texts longer
// than 64 units, both ways round. The alphabets mix units that agree in
// their low byte and differ above it, units that share their high bytes
// with most others (or with none), and 0, which pads the compared
// registers past a pattern's end.
struct UnitAlphabet {
  const char* name;
  std::vector<char32_t> units;
};

const std::vector<UnitAlphabet>& unit_alphabets() {
  static const std::vector<UnitAlphabet> kAlphabets = {
      {"below 256", {0x00, 0x41, 0x42, 0xC1, 0xE9, 0xFF}},
      {"low bytes shared", {0x0041, 0x0141, 0x4E41, 0xFF41, 0x4E42, 0x0042}},
      // Mostly one high byte, as in accented Latin text, a few others.
      {"one high byte mostly",
       {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0xE9, 0x0161, 0x4E61}},
      {"many high bytes",
       {0x4E00, 0x4F01, 0x5002, 0x5103, 0x5204, 0x5305, 0x5406, 0x5507,
        0xAC00, 0xD83D, 0xFFFF, 0x0000}},
      {"zero among others", {0x0000, 0x0000, 0x0100, 0x4E00, 0x0001}},
  };
  return kAlphabets;
}

// Units that differ from 16-bit ones only above bit 15.
const std::vector<UnitAlphabet>& wide_unit_alphabets() {
  static const std::vector<UnitAlphabet> kAlphabets = {
      {"above 16 bits", {0x41, 0x10041, 0x1000041, 0x42, 0x4E41, 0x14E41}},
      {"one high byte mostly, above 16 bits",
       {0x61, 0x62, 0x63, 0x64, 0x65, 0x10061, 0x1000062}},
  };
  return kAlphabets;
}

template <typename Units>
class UnitMaker {
 public:
  UnitMaker(const std::vector<char32_t>& alphabet, std::uint32_t seed)
      : alphabet_(alphabet), random_(seed) {}

  int below(int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(random_);
  }

  Units text(int length) {
    Units units;
    for (int i = 0; i < length; ++i) {
      units.push_back(static_cast<typename Units::value_type>(
          alphabet_[static_cast<std::size_t>(
              below(static_cast<int>(alphabet_.size())))]));
    }
    return units;
  }

  // Substitutions, insertions and deletions at random places.
  Units edited(Units units, int edits) {
    for (int e = 0; e < edits; ++e) {
      const int size = static_cast<int>(units.size());
      const int kind = size == 0 ? 1 : below(3);
      const auto at = static_cast<std::size_t>(below(size + (kind == 1)));
      if (kind == 0) {
        units[at] = text(1)[0];
      } else if (kind == 1) {
        units.insert(at, text(1));
      } else {
        units.erase(at, 1);
      }
    }
    return units;
  }

 private:
  const std::vector<char32_t>& alphabet_;
  std::mt19937 random_;
};

template <typename Units, typename Distance>
void check_short_patterns(const std::vector<UnitAlphabet>& alphabets,
                          Distance distance) {
  for (const UnitAlphabet& alphabet : alphabets) {
    UnitMaker<Units> maker(alphabet.units, 40);
    for (int length = 1; length <= 70; ++length) {
      const Units pattern = maker.text(length);
      const Units others[] = {
          maker.text(maker.below(length) + 1),
          maker.edited(pattern, length / 5 + 1),
          maker.text(65 + maker.below(40)),
          maker.edited(pattern, 2) + maker.text(65),
          maker.text(length),
      };
      for (const Units& other : others) {
        const int expected = two_row_edit_distance(pattern, other);
        dirty_the_stack();
        ASSERT_EQ(distance(pattern, other), expected)
            << alphabet.name << ", " << length << " against " << other.size();
        ASSERT_EQ(distance(other, pattern), expected)
            << alphabet.name << ", " << other.size() << " against " << length;
      }
    }
  }
}

TEST(ShortUnitPatterns, AgreeWithTheTwoRowAlgorithm) {
  check_short_patterns<std::u16string>(
      unit_alphabets(), [](const std::u16string& a, const std::u16string& b) {
        return qorv::functor::kernel::sequence_distance(
            std::u16string_view(a), std::u16string_view(b));
      });
  std::vector<UnitAlphabet> wide = unit_alphabets();
  wide.insert(wide.end(), wide_unit_alphabets().begin(),
              wide_unit_alphabets().end());
  check_short_patterns<std::wstring>(wide, [](const std::wstring& a,
                                              const std::wstring& b) {
    return edit_distance<std::wstring>(a, b);
  });
}

// Units of decoded texts are loaded together with the units that follow
// them in memory (PaddedUnits). Padding that repeats the other text's units,
// which would match its rows if they were read as the pattern's, must
// change no distance; the buffers end with the padding, so that a read past
// it shows under AddressSanitizer.
TEST(ShortUnitPatterns, IgnoreTheUnitsThatFollowThem) {
  using qorv::functor::kernel::PaddedUnits;
  const auto padded = [](const std::u16string& units,
                         const std::u16string& other) {
    std::u16string buffer = units;
    for (int i = 0; i < PaddedUnits::kPaddingUnits; ++i) {
      buffer.push_back(other[static_cast<std::size_t>(i) % other.size()]);
    }
    return buffer;
  };
  check_short_patterns<std::u16string>(
      unit_alphabets(),
      [&padded](const std::u16string& a, const std::u16string& b) {
        const std::u16string a_buffer = padded(a, b);
        const std::u16string b_buffer = padded(b, a);
        return qorv::functor::kernel::sequence_distance(
            PaddedUnits(a_buffer.data(), a.size()),
            PaddedUnits(b_buffer.data(), b.size()));
      });
}

// Sequences of whole characters and malformed pieces: ASCII, two-byte,
// three-byte (surrogates as well), four-byte characters that decode to
// surrogate pairs, overlong forms, stray continuation bytes and 0xF8-0xFF.
class Utf8Maker {
 public:
  explicit Utf8Maker(std::uint32_t seed) : random_(seed) {}

  int below(int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(random_);
  }

  std::string piece() {
    static const char* const kPieces[] = {"a",
                                          "b",
                                          "z",
                                          "\xC3\xA9",
                                          "\xD0\x96",
                                          "\xE0\xA0\x80",
                                          "\xE4\xB8\xAD",
                                          "\xE6\x97\xA5",
                                          "\xED\xA0\xBD",
                                          "\xEF\xBF\xBF",
                                          "\xF0\x9F\x98\x80",
                                          "\xF0\x9F\x98\x81",
                                          "\xF4\x8F\xBF\xBF",
                                          "\xF0\x80\x81\x81",
                                          "\x80",
                                          "\xBF",
                                          "\xF8",
                                          "\xFF"};
    return kPieces[below(static_cast<int>(std::size(kPieces)))];
  }

  std::string text(int pieces) {
    std::string result;
    for (int i = 0; i < pieces; ++i) result += piece();
    // Now and then a sequence cut short by the end of the text.
    if (below(4) == 0) result += "\xE4\xB8";
    return result;
  }

  std::string edited(const std::string& text, int edits) {
    std::string result = text;
    for (int e = 0; e < edits && !result.empty(); ++e) {
      const auto at =
          static_cast<std::size_t>(below(static_cast<int>(result.size())));
      result.replace(at, static_cast<std::size_t>(below(4)), piece());
    }
    return result;
  }

 private:
  std::mt19937 random_;
};

TEST(DecodedUtf8, AgreesWithTheTwoRowAlgorithmOnDecodedUnits) {
  qorv::functor::EditDistanceFunctor utf8("utf-8");
  qorv::functor::EditDistanceFunctor latin("latin");
  Utf8Maker maker(8);
  for (int pieces = 0; pieces <= kMaxLength; ++pieces) {
    const std::string a = maker.text(pieces);
    for (const std::string& b :
         {a, maker.edited(a, 1), maker.edited(a, pieces / 5 + 1),
          maker.text(maker.below(kMaxLength + 1))}) {
      const std::wstring ua = qorv::functor::decode_utf8(a);
      const std::wstring ub = qorv::functor::decode_utf8(b);
      ASSERT_EQ(utf8(a, b), two_row_edit_distance(ua, ub)) << pieces;
      ASSERT_EQ(utf8(b, a), two_row_edit_distance(ua, ub)) << pieces;
      ASSERT_EQ(latin(a, b), two_row_edit_distance(a, b)) << pieces;
    }
  }
}

// The band of the block kernel, tried with every limit, narrowing or run
// to its end: exact whenever the limit reaches the true distance; otherwise
// above the limit, and never below the true distance when the pass ran to
// its end.
// Besides random pairs, pairs whose only best alignment runs along an edge
// of the band: a head of `cut` letters deleted from one side and a tail of
// `added` letters inserted on the other, with letters the rest never uses.
std::pmr::memory_resource& heap() { return *std::pmr::new_delete_resource(); }

struct BandCase {
  std::string pattern;
  std::string text;
};

std::vector<BandCase> band_cases() {
  std::vector<BandCase> cases;
  TextMaker maker("abcd", 5);
  for (const int length : {65, 100, 129, 200}) {
    const std::string pattern = maker.text(length);
    cases.push_back(
        {pattern, maker.edited(pattern, length / 4) + maker.text(length / 4)});
  }
  TextMaker head_maker("xy", 6);
  for (const int common : {70, 130}) {
    const std::string middle = maker.text(common);
    for (const int cut : {1, 62, 63, 64, 65, 66}) {
      for (const int added : {cut, cut + 1, cut + 3}) {
        const std::string head = head_maker.text(cut);
        const std::string tail = head_maker.text(added);
        // Deletions first, then insertions; and the other way round.
        cases.push_back({head + middle, middle + tail});
        cases.push_back({middle + head, tail + middle});
      }
    }
  }
  return cases;
}

// A try (PassMode::kNarrowingTry, or a diagonal band that does not run on
// past its limit) against the same pass made in full, `whole`: the same
// outcome wherever the pass settled or stopped; where the pass found its
// limit passed in the second half and ran on to its end, the try stops
// there, after half the text, unless it only found out at the last column.
// Counts in `stopped` the tries that stopped where the pass ran on.
void expect_try_stops_where_the_pass_ran_on(const qorv::functor::kernel::BandOutcome& whole,
                                            const qorv::functor::kernel::BandOutcome& tried,
                                            int limit, int text_length,
                                            const std::string& where, int& stopped) {
  const bool ran_on = whole.cut_at_column == 0 && whole.distance > limit;
  if (!ran_on || tried.cut_at_column == 0) {
    ASSERT_EQ(tried.distance, whole.distance) << where;
    ASSERT_EQ(tried.cut_at_column, whole.cut_at_column) << where;
    return;
  }
  ASSERT_GT(tried.distance, limit) << where;
  ASSERT_GE(2 * tried.cut_at_column, text_length) << where;
  ++stopped;
}

// Both sides reversed, each followed by its padding of zeros, at every
// length around the sixteen bytes that the copy moves at a time, for bytes
// and for decoded units.
template <typename Sequence, typename Text>
void expect_sides_reversed(const Text& a, const Text& b) {
  namespace kernel = qorv::functor::kernel;
  using Slice = kernel::SequenceSlice<Sequence>;
  const Sequence a_sequence(a.data(), a.size());
  const Sequence b_sequence(b.data(), b.size());
  const kernel::ReversedSides<Slice> reversed(Slice(a_sequence, 0, static_cast<int>(a.size())),
                                              Slice(b_sequence, 0, static_cast<int>(b.size())));
  const auto expect_reversed = [](const auto& slice, const Text& side) {
    ASSERT_EQ(slice.size(), static_cast<int>(side.size()));
    for (int i = 0; i < slice.size(); ++i) {
      ASSERT_EQ(slice[i], side[side.size() - 1 - static_cast<std::size_t>(i)]) << i;
    }
    for (int i = 0; i < kernel::PaddedUnits::kPaddingUnits; ++i) {
      ASSERT_EQ((&slice[0])[slice.size() + i], 0) << "padding " << i;
    }
  };
  expect_reversed(reversed.pattern(), a);
  expect_reversed(reversed.text(), b);
}

TEST(ReversedSides, HoldBothSidesReversedAndPadded) {
  for (std::size_t length = 1; length <= 40; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    std::string bytes;
    std::u16string units;
    for (std::size_t i = 0; i < length; ++i) {
      bytes.push_back(static_cast<char>('a' + i % 26));
      units.push_back(static_cast<char16_t>(0x4e00 + 257 * i));
    }
    expect_sides_reversed<std::string_view>(bytes, bytes.substr(0, length / 2 + 1));
    expect_sides_reversed<qorv::functor::kernel::PaddedUnits>(units, units.substr(length / 3));
  }
}

TEST(BlockKernel, BandedResultIsAnUpperBoundAndExactWithinTheLimit) {
  namespace kernel = qorv::functor::kernel;
  using Slice = qorv::functor::kernel::SequenceSlice<std::string>;
  int tries_stopped = 0;
  for (const BandCase& c : band_cases()) {
    ASSERT_LE(c.pattern.size(), c.text.size());
    const Slice pattern(c.pattern, 0, static_cast<int>(c.pattern.size()));
    const Slice text(c.text, 0, static_cast<int>(c.text.size()));
    const kernel::ByteIds byte_ids(pattern);
    const kernel::DenseTable table(pattern, byte_ids, heap());
    kernel::BlockWords words(table, [&](int j) { return byte_ids(text[j]); });
    const int expected = two_row_edit_distance(c.pattern, c.text);
    for (int limit = text.size() - pattern.size(); limit <= text.size();
         ++limit) {
     for (const kernel::PassMode mode :
          {kernel::PassMode::kNarrowing, kernel::PassMode::kToTheEnd}) {
      const kernel::BandOutcome banded = kernel::banded_block_distance(
          pattern.size(), text.size(), limit, mode, words, heap());
      const auto where = [&] {
        return c.pattern + "\n" + c.text + "\nlimit " + std::to_string(limit) +
               (mode == kernel::PassMode::kNarrowing ? ", narrowing"
                                                 : ", to the end");
      };
      // A pass run to its end may give up at its first test only, on a
      // guess; a narrowing one stops only when it has proved the limit
      // passed.
      const int first_test = kernel::blocks_detail::to_the_end_test_column(
          static_cast<int>(c.text.size()));
      const bool gave_up = mode == kernel::PassMode::kToTheEnd &&
                           banded.cut_at_column == first_test;
      if (limit >= expected && !gave_up) {
        ASSERT_EQ(banded.distance, expected) << where();
        ASSERT_EQ(banded.cut_at_column, 0) << where();
      } else {
        ASSERT_GT(banded.distance, limit) << where();
        if (banded.cut_at_column == 0) {
          ASSERT_GE(banded.distance, expected) << where();
        } else if (mode == kernel::PassMode::kToTheEnd) {
          ASSERT_TRUE(gave_up) << where();
        }
      }
      if (mode == kernel::PassMode::kNarrowing) {
        const kernel::BandOutcome tried = kernel::banded_block_distance(
            pattern.size(), text.size(), limit, kernel::PassMode::kNarrowingTry, words, heap());
        expect_try_stops_where_the_pass_ran_on(banded, tried, limit, text.size(),
                                               where() + ", as a try", tries_stopped);
      }
     }
    }
  }
  // Some passes found their limit passed in the second half.
  EXPECT_GT(tries_stopped, 0);
}

// The sparse table, which only very long patterns with large alphabets
// reach, gives the same distances as the two-row algorithm: for ids in few
// blocks, whose words it copies into a column, for ids in every block of a
// band, whose words it hands out where they lie, and for both in one
// pattern, over whole matrices and over the bands of longer patterns.
TEST(BlockKernel, SparseTableGivesTheTrueDistances) {
  namespace kernel = qorv::functor::kernel;
  using Slice = qorv::functor::kernel::SequenceSlice<std::string>;
  const std::string letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const struct {
    const char* name;
    std::string alphabet;
  } alphabets[] = {
      // Most blocks hold a letter once or not at all.
      {"many letters", letters},
      // Every block holds each letter.
      {"two letters", "ab"},
      // 'a' and 'b' in nearly every block, the other letters seldom.
      {"two common letters among many", std::string(60, 'a') +
                                            std::string(60, 'b') + letters},
  };
  for (const auto& [name, alphabet] : alphabets) {
    TextMaker maker(alphabet, 7);
    for (const int length : {65, 100, 128, 129, 250, 300, 1500, 3000}) {
      const std::string pattern_text = maker.text(length);
      const std::string text_text =
          maker.edited(pattern_text, length / 4) + maker.text(length / 4);
      const Slice pattern(pattern_text, 0, length);
      const Slice text(text_text, 0, static_cast<int>(text_text.size()));
      const kernel::ByteIds byte_ids(pattern);
      kernel::SparseTable table(pattern, byte_ids, heap());
      kernel::BlockWords words(table, [&](int j) { return byte_ids(text[j]); });
      EXPECT_EQ(kernel::block_distance(length, text.size(), words, heap()),
                two_row_edit_distance(pattern_text, text_text))
          << name << ", " << length;
    }
  }
}

// Each build of the diagonal band that this processor runs, the one picked
// at run time and those it would pick elsewhere, on bytes and on 16-bit
// units, of every width it has (1 to 8 and 16 words): exact within its limit and above it
// beyond, at every limit it takes, for patterns shorter than its band, as
// long, and long enough that most windows lie inside the pattern; and
// pairs whose best alignment runs along the band's edges.
template <typename Unit>
struct DiagonalBuild {
  std::string name;
  int words;
  qorv::functor::kernel::DiagonalBandBuild<Unit> build;
};

// The picked build, and every build of the band's table that this
// processor runs.
template <int kWords, typename Unit>
void add_diagonal_builds(std::vector<DiagonalBuild<Unit>>& builds) {
  namespace kernel = qorv::functor::kernel;
  const std::string width = " x" + std::to_string(kWords);
  builds.push_back(
      {"picked" + width, kWords, {"picked", true, &kernel::diagonal_band<kWords, Unit>}});
  for (const kernel::DiagonalBandBuild<Unit>& build :
       kernel::diagonal_band_builds<kWords, Unit>()) {
    if (build.runs_here) builds.push_back({build.name + width, kWords, build});
  }
}

template <typename Unit>
std::vector<DiagonalBuild<Unit>> diagonal_builds() {
  std::vector<DiagonalBuild<Unit>> builds;
  add_diagonal_builds<1, Unit>(builds);
  add_diagonal_builds<2, Unit>(builds);
  add_diagonal_builds<3, Unit>(builds);
  add_diagonal_builds<4, Unit>(builds);
  add_diagonal_builds<5, Unit>(builds);
  add_diagonal_builds<6, Unit>(builds);
  add_diagonal_builds<7, Unit>(builds);
  add_diagonal_builds<8, Unit>(builds);
  add_diagonal_builds<16, Unit>(builds);
  return builds;
}

// The limits a band of `words` words is checked at: every one up to 70
// past the length difference, then around each multiple of 64 it holds.
std::vector<int> limits_to_check(int excess, int words) {
  const int widest = 64 * words - 1;
  std::vector<int> limits;
  for (int limit = excess; limit <= widest; ++limit) {
    const bool near_a_word_edge = limit % 64 <= 1 || limit % 64 >= 62;
    if (limit - excess <= 70 || near_a_word_edge || limit == widest) {
      limits.push_back(limit);
    }
  }
  return limits;
}

template <typename Unit>
void expect_diagonal_band_outcomes(const std::string& a_text,
                                   const std::string& b_text,
                                   const std::string& where, int& tries_stopped) {
  const bool a_is_pattern = a_text.size() <= b_text.size();
  const std::string& pattern_text = a_is_pattern ? a_text : b_text;
  const std::string& text_text = a_is_pattern ? b_text : a_text;
  if (pattern_text.empty()) return;
  // 16-bit units from bytes, set apart in their high byte so that a unit
  // matches only its own byte, and no match shows through the low bytes.
  std::basic_string<Unit> pattern;
  std::basic_string<Unit> text;
  for (const char c : pattern_text) {
    pattern.push_back(static_cast<Unit>(static_cast<unsigned char>(c) |
                                        (sizeof(Unit) > 1 ? 0x4e00 : 0)));
  }
  for (const char c : text_text) {
    text.push_back(static_cast<Unit>(static_cast<unsigned char>(c) |
                                     (sizeof(Unit) > 1 ? 0x4e00 : 0)));
  }
  const int m = static_cast<int>(pattern.size());
  const int n = static_cast<int>(text.size());
  const int expected = two_row_edit_distance(pattern_text, text_text);
  // Exact copies, so that AddressSanitizer sees a read past either end.
  const std::vector<Unit> p(pattern.begin(), pattern.end());
  const std::vector<Unit> t(text.begin(), text.end());
  for (const auto& build : diagonal_builds<Unit>()) {
    if (n - m > 64 * build.words - 1) continue;
    for (const int limit : limits_to_check(n - m, build.words)) {
      // A build called alone keeps its width to the end.
      qorv::functor::kernel::DiagonalResume alone;
      const qorv::functor::kernel::BandOutcome outcome =
          build.build.function(p.data(), m, t.data(), n, limit, alone);
      const std::string context = where + " " + build.name + ", " +
                                  std::to_string(sizeof(Unit) * 8) +
                                  "-bit, limit " + std::to_string(limit);
      if (expected <= limit) {
        ASSERT_EQ(outcome.distance, expected) << context;
        ASSERT_EQ(outcome.cut_at_column, 0) << context;
      } else {
        ASSERT_GT(outcome.distance, limit) << context;
        if (outcome.cut_at_column == 0) {
          ASSERT_GE(outcome.distance, expected) << context;
        }
      }
      qorv::functor::kernel::DiagonalResume as_try;
      as_try.runs_on_past_its_limit = false;
      expect_try_stops_where_the_pass_ran_on(
          outcome, build.build.function(p.data(), m, t.data(), n, limit, as_try), limit, n,
          context + ", as a try", tries_stopped);
    }
  }
}

TEST(DiagonalBand, EveryBuildIsExactWithinItsLimitAndAboveItBeyond) {
  int tries_stopped = 0;
  TextMaker maker("abcdefghij", 11);
  for (const int length : {1, 2, 40, 63, 64, 65, 130, 300, 1500}) {
    for (const int edits : {0, 1, 5, 20, 31, 32, 40, 64, 70, 130, 260, 520}) {
      if (edits > length) continue;
      const std::string a = maker.text(length);
      const std::string b = maker.edited(a, edits);
      const std::string where = std::to_string(length) + " letters, " +
                                std::to_string(edits) + " edits:";
      expect_diagonal_band_outcomes<char>(a, b, where, tries_stopped);
      expect_diagonal_band_outcomes<char16_t>(a, b, where, tries_stopped);
    }
  }
  // Alignments k rows off the diagonal all along: a head cut and a tail
  // added, both of k letters, cost 2k.
  const std::string middle = maker.text(700);
  for (const int k : {1, 15, 16, 30, 31, 32, 63, 64, 127, 128, 255}) {
    const std::string head(static_cast<std::size_t>(k), 'X');
    const std::string tail(static_cast<std::size_t>(k), 'Y');
    const std::string where = "shifted by " + std::to_string(k) + ":";
    expect_diagonal_band_outcomes<char>(head + middle, middle + tail, where, tries_stopped);
    expect_diagonal_band_outcomes<char16_t>(middle + head, tail + middle, where,
                                            tries_stopped);
  }
  // Some bands found their limit passed in the second half.
  EXPECT_GT(tries_stopped, 0);
}

}  // namespace
