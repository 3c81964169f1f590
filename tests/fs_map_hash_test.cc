// Key hashing of the feature-store map: numbers are their own hash on
// integer-keyed maps; text-keyed maps hash bytes with abseil's string hash,
// which this process shares with the library.

#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "absl/hash/hash.h"
#include "gtest/gtest.h"
#include "support/expect_throws_exactly.h"
#include "store_map/fs_map.h"

namespace {

using featurestore::type::fs_map;

using sorvane_test::ExpectThrowsExactly;

// The hash a host computes itself with the same abseil in this process.
long AbslHash(std::string_view bytes) {
  // The size_t hash from abseil is converted to long, the type the getHash results are compared
  // with below.
  return static_cast<long>(absl::Hash<std::string_view>{}(bytes));
}

// MapList is an empty tag that only carries a pack of map types, so one list feeds both the typed
// suites, through AsGTestTypes, and HashWithEach, which expands it into calls.
template <typename... Maps>
struct MapList {};

using IntegerKeyed =
    MapList<fs_map<int, int>, fs_map<int, long>, fs_map<int, float>,
            fs_map<int, double>, fs_map<int, std::string_view>,
            fs_map<long, float>, fs_map<long, double>, fs_map<long, int>,
            fs_map<long, long>, fs_map<long, std::string_view>>;
using TextKeyed =
    MapList<fs_map<std::string_view, std::string_view>,
            fs_map<std::string_view, int>, fs_map<std::string_view, long>,
            fs_map<std::string_view, float>, fs_map<std::string_view, double>>;

// Only declared: the specialization below turns a MapList into testing::Types, and any other
// argument fails to compile.
template <typename List>
struct AsGTestTypes;
template <typename... Maps>
struct AsGTestTypes<MapList<Maps...>> {
  using type = testing::Types<Maps...>;
};

// Integer-keyed maps.

template <typename Map>
class IntegerKeyedHash : public testing::Test {};
// Each of the ten integer-keyed instantiations runs every IntegerKeyedHash test.
TYPED_TEST_SUITE(IntegerKeyedHash, AsGTestTypes<IntegerKeyed>::type);

TYPED_TEST(IntegerKeyedHash, NumbersAreTheirOwnHash) {
  for (const int key : {-1, 0, 1, 42, INT_MIN, INT_MAX}) {
    // An int key is widened to long and returned as is, e.g. INT_MIN gives -2147483648.
    EXPECT_EQ(TypeParam::getHash(key), static_cast<long>(key)) << key;
  }
  // -1 keeps its sign: all 64 bits set, not 0xFFFFFFFF.
  EXPECT_EQ(TypeParam::getHash(-1), -1L);
  // No range check on int-keyed maps either.
  for (const long key : {-1L, 1L << 32, (1L << 31), -(1L << 31) - 1, LONG_MIN,
                         LONG_MAX}) {
    // Long keys pass unchanged even on int-keyed maps, e.g. 1L << 32 hashes to 4294967296 rather
    // than being truncated or rejected.
    EXPECT_EQ(TypeParam::getHash(key), key) << key;
  }
}

TYPED_TEST(IntegerKeyedHash, TextKeysAreRefused) {
  const char* const message = "Key should be int32_t or size_t";
  for (const char* text : {"42", "", "abc"}) {
    SCOPED_TRACE(std::string("text \"") + text + "\"");
    const std::string as_string = text;
    const std::string_view as_view = text;
    // The same type and message are expected for std::string, std::string_view and const char*
    // keys, the empty text included.
    ExpectThrowsExactly<std::invalid_argument>(
        [&] { TypeParam::getHash(as_string); }, message);
    ExpectThrowsExactly<std::invalid_argument>(
        [&] { TypeParam::getHash(as_view); }, message);
    ExpectThrowsExactly<std::invalid_argument>(
        [&] { TypeParam::getHash(text); }, message);
  }
  // The pointer is refused before anything reads it.
  ExpectThrowsExactly<std::invalid_argument>(
      [] { TypeParam::getHash(static_cast<const char*>(nullptr)); }, message);
}

// Text-keyed maps.

template <typename Map>
class TextKeyedHash : public testing::Test {};
TYPED_TEST_SUITE(TextKeyedHash, AsGTestTypes<TextKeyed>::type);

TYPED_TEST(TextKeyedHash, ThreeTextFormsAgreeWithAbseilAtEveryLength) {
  // Lengths around abseil's internal chunk boundaries, then a long text.
  for (const std::size_t length :
       {0u, 1u, 3u, 4u, 8u, 9u, 16u, 17u, 1024u, 1025u, 5000u}) {
    SCOPED_TRACE("length " + std::to_string(length));
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
      // Bytes fall in 1..255, e.g. length 4 gives 5, 42, 79, 116, so c_str() below covers the
      // whole text.
      text[i] = static_cast<char>(1 + (i * 37 + length) % 255);  // no NUL
    }
    // All three text forms must match the abseil hash computed in this process over the same
    // bytes.
    const long expected = AbslHash(text);
    EXPECT_EQ(TypeParam::getHash(text), expected);
    EXPECT_EQ(TypeParam::getHash(std::string_view(text)), expected);
    EXPECT_EQ(TypeParam::getHash(text.c_str()), expected);
  }
}

TYPED_TEST(TextKeyedHash, EmbeddedNulEndsOnlyTheCString) {
  const std::string text("ab\0cd", 5);
  const long whole = AbslHash(std::string_view(text.data(), 5));
  const long before_nul = AbslHash("ab");
  EXPECT_EQ(TypeParam::getHash(text), whole);
  EXPECT_EQ(TypeParam::getHash(std::string_view(text)), whole);
  // The C-string form stops at the first NUL, so only "ab" is hashed.
  EXPECT_EQ(TypeParam::getHash(text.c_str()), before_nul);
  // Without this check the test would also pass if the two hashes happened to coincide.
  EXPECT_NE(whole, before_nul);
}

TYPED_TEST(TextKeyedHash, NumbersHashAsTheirDecimalText) {
  struct IntCase {
    int key;
    const char* text;
  };
  for (const IntCase& c : {IntCase{42, "42"}, IntCase{-7, "-7"},
                           IntCase{0, "0"}, IntCase{INT_MIN, "-2147483648"},
                           IntCase{INT_MAX, "2147483647"}}) {
    // Text-keyed maps hash an integer as its decimal text, e.g. -7 as the two bytes "-7"; int and
    // long give the same result.
    EXPECT_EQ(TypeParam::getHash(c.key), AbslHash(c.text)) << c.text;
    EXPECT_EQ(TypeParam::getHash(static_cast<long>(c.key)), AbslHash(c.text))
        << c.text;
  }
  struct LongCase {
    long key;
    const char* text;
  };
  for (const LongCase& c :
       {LongCase{1L << 32, "4294967296"},
        LongCase{LONG_MIN, "-9223372036854775808"},
        LongCase{LONG_MAX, "9223372036854775807"}}) {
    // Values beyond 32 bits keep every digit, e.g. LONG_MIN as its 20-character text with the
    // sign.
    EXPECT_EQ(TypeParam::getHash(c.key), AbslHash(c.text)) << c.text;
  }
  // So a number finds the entry whose key text is its decimal form.
  EXPECT_EQ(TypeParam::getHash(42), TypeParam::getHash("42"));
  EXPECT_EQ(TypeParam::getHash(42L), TypeParam::getHash(std::string("42")));
}

TYPED_TEST(TextKeyedHash, NullCStringIsRefused) {
  // Only text-keyed maps use this message; integer-keyed maps refuse a null pointer with the
  // text-key message instead.
  ExpectThrowsExactly<std::invalid_argument>(
      [] { TypeParam::getHash(static_cast<const char*>(nullptr)); },
      "Key should not be null");
}

// Every instantiation of one key kind hashes alike, call after call.

template <typename... Maps, typename Key>
std::vector<long> HashWithEach(MapList<Maps...>, const Key& key) {
  // The pack expansion calls getHash once per map type, in list order, so the vector holds one
  // hash per instantiation.
  return {Maps::getHash(key)...};
}

TEST(HashAcrossInstantiations, TextKeyedMapsAgree) {
  const std::string text = "store key";
  const long expected = AbslHash(text);
  // Five entries, one for each TextKeyed type.
  const std::vector<long> all(5, expected);
  // The second round checks that repeated calls return the same hash.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(HashWithEach(TextKeyed{}, text), all);
    EXPECT_EQ(HashWithEach(TextKeyed{}, std::string_view(text)), all);
    EXPECT_EQ(HashWithEach(TextKeyed{}, text.c_str()), all);
  }
  // An integer key gives the same hash on all five text-keyed maps as its decimal text.
  EXPECT_EQ(HashWithEach(TextKeyed{}, 42),
            std::vector<long>(5, AbslHash("42")));
  EXPECT_EQ(HashWithEach(TextKeyed{}, -7L),
            std::vector<long>(5, AbslHash("-7")));
}

TEST(HashAcrossInstantiations, IntegerKeyedMapsAgree) {
  // Ten entries, one per IntegerKeyed type; -1 stays -1 on every one of them.
  EXPECT_EQ(HashWithEach(IntegerKeyed{}, -1), std::vector<long>(10, -1L));
  EXPECT_EQ(HashWithEach(IntegerKeyed{}, 1L << 32),
            std::vector<long>(10, 1L << 32));
  EXPECT_EQ(HashWithEach(IntegerKeyed{}, LONG_MIN),
            std::vector<long>(10, LONG_MIN));
}

}  // namespace
