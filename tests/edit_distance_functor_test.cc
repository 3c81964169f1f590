#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "custom_ops/edit_distance/edit_distance_functor.h"
#include "custom_ops/edit_distance/sequence_edit_distance.h"
#include "custom_ops/edit_distance/utf8/utf8_decode.h"
#include "gtest/gtest.h"
#include "support/decode_utf8.h"
#include "support/two_row_edit_distance.h"

namespace {

using qorv::functor::decode_utf8;
using qorv::functor::EditDistanceFunctor;

struct DistanceCase {
  std::string a;
  std::string b;
  int latin;
  int utf8;
};

class FunctorDistance : public testing::TestWithParam<DistanceCase> {};

TEST_P(FunctorDistance, BothEncodings) {
  const DistanceCase& c = GetParam();
  EditDistanceFunctor latin("latin");
  EditDistanceFunctor utf8("utf-8");
  EXPECT_EQ(latin(c.a, c.b), c.latin);
  EXPECT_EQ(utf8(c.a, c.b), c.utf8);
  // The distance is symmetric whatever the encoding.
  EXPECT_EQ(latin(c.b, c.a), c.latin);
  EXPECT_EQ(utf8(c.b, c.a), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FunctorDistance,
    testing::Values(
        DistanceCase{"saturday", "sunday", 3, 3},
        DistanceCase{"intention", "execution", 5, 5},
        DistanceCase{"horse", "ros", 3, 3},
        DistanceCase{"flaw", "lawn", 2, 2},
        DistanceCase{"abc", "acb", 2, 2},
        DistanceCase{"a", "ab", 1, 1},
        DistanceCase{"b", "ab", 1, 1},
        DistanceCase{"x", "y", 1, 1},
        DistanceCase{"abc", "abc", 0, 0},
        DistanceCase{"", "abc", 3, 3},
        DistanceCase{"", "", 0, 0},
        // NUL is an element like any other byte.
        DistanceCase{std::string("a\0b", 3), "ab", 1, 1},
        DistanceCase{"\xC3\xA9", "e", 2, 1},
        DistanceCase{"a\xF0\x9F\x98\x80", "a", 4, 2},
        DistanceCase{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                     "\xE6\x97\xA5\xE6\x9C\xAC", 3, 1},
        // Stray continuation bytes and 0xF8-0xFF are skipped.
        DistanceCase{"\x80"
                     "abc",
                     "abc", 1, 0},
        DistanceCase{"a\xFF"
                     "b",
                     "ab", 1, 0},
        // Overlong forms give their value.
        DistanceCase{std::string("\xC0\x80", 2), "", 2, 1},
        DistanceCase{"\xF0\x80\x81\x81", "A", 4, 0},
        // A byte after a lead byte is absorbed whatever it is.
        DistanceCase{"\xC3\x41", "\xC3\x81", 1, 0},
        // Surrogates from three-byte forms equal a four-byte character.
        DistanceCase{"\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80", 5, 0}));

TEST(Utf8Decode, UnitsOfUnusualForms) {
  EXPECT_EQ(decode_utf8("\xF0\x9F\x98\x80"), std::wstring({0xD83D, 0xDE00}));
  // Above U+10FFFF the same split gives a first unit above 0xDBFF.
  EXPECT_EQ(decode_utf8("\xF4\x90\x80\x80"), std::wstring({0xDC00, 0xDC00}));
  EXPECT_EQ(decode_utf8("\xF7\xBF\xBF\xBF"), std::wstring({0xDFBF, 0xDFFF}));
  EXPECT_EQ(decode_utf8("\xED\xA0\xBD"), std::wstring({0xD83D}));
  EXPECT_EQ(decode_utf8(std::string_view("\xC0\x80", 2)), std::wstring(1, 0));
}

TEST(Utf8Decode, SequenceCutShortYieldsNoUnit) {
  EXPECT_EQ(decode_utf8("a\xC3"), L"a");
  EXPECT_EQ(decode_utf8("a\xE6\x97"), L"a");
  EXPECT_EQ(decode_utf8("a\xF0\x9F\x98"), L"a");
  EXPECT_EQ(decode_utf8("\xF0"), L"");
}

// A text that ends on the last byte of a readable page, followed by a page
// that faults: a read past the end crashes the test.
class GuardedText {
 public:
  explicit GuardedText(std::string_view bytes)
      : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* mapped = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<char*>(mapped);
    mprotect(base_ + page_, page_, PROT_NONE);
    data_ = base_ + page_ - bytes.size();
    std::memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  ~GuardedText() { munmap(base_, 2 * page_); }
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;

  std::string_view view() const { return {data_, size_}; }

 private:
  std::size_t page_;
  char* base_ = nullptr;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

TEST(Utf8Decode, NeverReadsPastTheEnd) {
  for (const char* tail : {"\xC3", "\xE6", "\xE6\x97", "\xF0", "\xF0\x9F",
                           "\xF0\x9F\x98", "\xF7\xBF\xBF"}) {
    const GuardedText text(std::string("xy") + tail);
    EXPECT_EQ(decode_utf8(text.view()), L"xy") << "tail " << tail;
    EditDistanceFunctor utf8("utf8");
    EXPECT_EQ(utf8(text.view(), "xy"), 0);
  }
}

TEST(EncodingName, SelectsUtf8OnlyForUtf8InAnyCase) {
  for (const char* name : {"utf-8", "utf8", "UTF-8", "Utf-8", "UTF8", "uTf8"}) {
    EXPECT_EQ(EditDistanceFunctor(name).encoding(), qorv::functor::kUtf8)
        << name;
  }
  for (const char* name :
       {"latin", "", "utf-16", "utf_8", " utf-8", "utf-8 ", "ascii"}) {
    EXPECT_EQ(EditDistanceFunctor(name).encoding(), qorv::functor::kLatin)
        << name;
  }
}

TEST(EditDistanceLength, RefusesTextsThatDoNotFitThe32BitDistance) {
  // Views of 2^31 bytes over a tiny buffer: the length check comes before
  // any byte is read.
  const char byte = 'a';
  const std::string_view huge(&byte, std::size_t{1} << 31);
  EditDistanceFunctor latin("latin");
  EditDistanceFunctor utf8("utf8");
  EXPECT_THROW(latin(huge, "a"), std::length_error);
  EXPECT_THROW(latin("a", huge), std::length_error);
  EXPECT_THROW(utf8(huge, "a"), std::length_error);
  EXPECT_THROW(qorv::functor::edit_distance<std::string_view>(huge, ""),
               std::length_error);
}

// The generic distance over the sequence types that the library and its
// tests give it, and over elements that have nothing but equality,
// against the two-row algorithm: short pairs, and pairs of
// 1,500 elements, whose pattern the distance reads as an array. A kind
// names where the elements are and the sequence type, a view of them or
// the same type.
template <typename StorageType, typename SequenceType = StorageType>
struct SequenceKind {
  using Storage = StorageType;
  using Sequence = SequenceType;
};

// An element with equality and nothing else: no order, no hash, no value
// as a number. It takes the path for any other element type.
struct Token {
  explicit Token(int value) : value(value) {}
  bool operator==(const Token& other) const { return value == other.value; }
  int value;
};

template <typename Kind>
class ContiguousSequences : public testing::Test {};

using ContiguousKinds =
    testing::Types<SequenceKind<std::string, std::string_view>,
                   SequenceKind<std::string>,
                   SequenceKind<std::u16string, std::u16string_view>,
                   SequenceKind<std::wstring>, SequenceKind<std::vector<int>>,
                   SequenceKind<std::vector<Token>>>;
TYPED_TEST_SUITE(ContiguousSequences, ContiguousKinds);

TYPED_TEST(ContiguousSequences, AgreeWithTheTwoRowAlgorithm) {
  using Storage = typename TypeParam::Storage;
  using Sequence = typename TypeParam::Sequence;
  using Element = typename Storage::value_type;
  std::mt19937 random(1500);
  // Twenty letters, or twenty units above 255 for wider elements.
  const int first = sizeof(Element) == 1 ? 'a' : 0x4E00;
  const auto element = [&random, first] {
    return static_cast<Element>(
        first + std::uniform_int_distribution<int>(0, 19)(random));
  };
  const auto text = [&element](int length) {
    Storage elements;
    for (int i = 0; i < length; ++i) elements.push_back(element());
    return elements;
  };
  // `edits` elements replaced or inserted at random places.
  const auto edited = [&random, &element](Storage elements, int edits) {
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(
          0, elements.size())(random);
      if (at < elements.size() && e % 2 == 0) {
        elements[at] = element();
      } else {
        elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(at),
                        element());
      }
    }
    return elements;
  };
  for (const int length : {0, 1, 40, 64, 65, 1500}) {
    const Storage a = text(length);
    for (const Storage& b :
         {text(length), edited(a, 3), edited(a, length / 10 + 1)}) {
      const int expected = sorvane_test::two_row_edit_distance(a, b);
      EXPECT_EQ(qorv::functor::edit_distance<Sequence>(a, b), expected)
          << length << " against " << b.size();
      EXPECT_EQ(qorv::functor::edit_distance<Sequence>(b, a), expected)
          << b.size() << " against " << length;
    }
  }
}

// Types whose elements are not in one array are told apart from those
// that are: edit_distance does not compile for them.
static_assert(!qorv::functor::HasContiguousElements<std::deque<char>>::value);
static_assert(!qorv::functor::HasContiguousElements<std::vector<bool>>::value);

}  // namespace
