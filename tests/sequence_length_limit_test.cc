// The largest sequence the distance takes has 2,147,483,647 elements:
// bytes in "latin" mode, decoded units in "utf-8" mode. A pair with such a
// sequence has a distance, except where the second one is that long and
// the first is not empty: the rows of one element more than the second
// sequence cannot be made, and the call fails as making such a vector
// does. Texts of more bytes are refused. The long texts are one small
// chunk mapped again and again, so they cost little memory.
#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "support/expect_throws_exactly.h"
#include "support/operator_fixture.h"
#include "support/repeated_byte_text.h"

namespace {

using sorvane_test::RepeatedByteText;

constexpr std::size_t kLargest = INT_MAX;
constexpr char kLatin[] = R"({"feature_name":"f","encoding":"latin"})";
constexpr char kUtf8[] = R"({"feature_name":"f","encoding":"utf-8"})";
constexpr char kNoRows[] = "cannot create std::vector larger than max_size()";
constexpr char kTooLong[] =
    "edit_distance: sequences of more than 2147483647 elements are not "
    "supported";

struct LongPair {
  const char* name;
  const char* config;
  std::string_view a;
  std::string_view b;
  int distance;  // unused where the pair fails
};

int row_distance(const char* config, std::string_view a, std::string_view b) {
  const auto op = sorvane_test::make_configured_operator(config);
  return sorvane_test::row_distance(*op, sorvane_test::view(a),
                                    sorvane_test::view(b));
}

void expect_failure(const char* config, std::string_view a,
                    std::string_view b, const char* message) {
  const auto op = sorvane_test::make_configured_operator(config);
  std::vector<int> out;
  sorvane_test::ExpectThrowsExactly<std::length_error>(
      [&] {
        op->ProcessWithInt32Outputs(
            {sorvane_test::view(a), sorvane_test::view(b)}, out);
      },
      message);
  EXPECT_TRUE(out.empty());
}

class LargestSequences : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Zero bytes are ASCII: one unit each. Continuation bytes start no
    // sequence: no unit at all.
    zeros_ = new RepeatedByteText(kLargest, 0x00);
    continuations_ = new RepeatedByteText(kLargest, 0x80);
  }
  static void TearDownTestSuite() {
    delete zeros_;
    delete continuations_;
  }
  void SetUp() override {
    ASSERT_TRUE(zeros_->mapped());
    ASSERT_TRUE(continuations_->mapped());
  }

  static std::string_view zeros() { return zeros_->view(); }
  static std::string_view continuations() { return continuations_->view(); }

 private:
  static inline RepeatedByteText* zeros_ = nullptr;
  static inline RepeatedByteText* continuations_ = nullptr;
};

TEST_F(LargestSequences, HaveADistanceWhereRowsCanBeMade) {
  using namespace std::string_view_literals;
  const std::vector<LongPair> pairs = {
      {"latin: largest against nothing", kLatin, zeros(), "", INT_MAX},
      {"latin: nothing against largest", kLatin, "", zeros(), INT_MAX},
      {"latin: largest against one equal byte", kLatin, zeros(), "\0"sv,
       INT_MAX - 1},
      {"utf-8: largest ASCII against nothing", kUtf8, zeros(), "", INT_MAX},
      // A first text of bytes that decode to no unit needs no rows either.
      {"utf-8: a stray continuation byte against largest ASCII", kUtf8,
       "\x80", zeros(), INT_MAX},
      {"utf-8: bytes that start nothing against largest ASCII", kUtf8,
       "\xF8\xBF\xFF", zeros(), INT_MAX},
      {"utf-8: a sequence cut short against largest ASCII", kUtf8,
       "\xE6\x97", zeros(), INT_MAX},
      {"utf-8: a lead cut short with a letter in it", kUtf8, "\xE6x",
       zeros(), INT_MAX},
  };
  for (const LongPair& pair : pairs) {
    EXPECT_EQ(row_distance(pair.config, pair.a, pair.b), pair.distance)
        << pair.name;
  }
}

// The next ones decode or compare two gigabytes element by element, some
// seconds each here; the sanitizer build, many times slower, leaves them
// to the optimised one.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSlowBuild = true;
#else
constexpr bool kSlowBuild = false;
#endif

// Units are counted, not bytes: the largest text of continuation bytes
// decodes to nothing, in either place.
TEST_F(LargestSequences, DecodingToNothingInFirstPlace) {
  if (kSlowBuild) GTEST_SKIP() << "left to the optimised build";
  EXPECT_EQ(row_distance(kUtf8, continuations(), ""), 0);
}

TEST_F(LargestSequences, DecodingToNothingInSecondPlace) {
  if (kSlowBuild) GTEST_SKIP() << "left to the optimised build";
  EXPECT_EQ(row_distance(kUtf8, "a", continuations()), 1);
}

TEST_F(LargestSequences, AsTheSecondAgainstANonEmptyFirstHaveNoRows) {
  const std::vector<LongPair> pairs = {
      {"latin: two letters", kLatin, "ab", zeros(), 0},
      {"latin: one equal byte", kLatin, std::string_view("\0", 1), zeros(),
       0},
      {"utf-8: two letters", kUtf8, "ab", zeros(), 0},
      {"utf-8: one two-byte character", kUtf8, "\xC3\xA9", zeros(), 0},
      {"utf-8: a letter after a stray continuation byte", kUtf8, "\x80x",
       zeros(), 0},
      {"utf-8: a three-byte lead that takes two letters", kUtf8, "\xE6xy",
       zeros(), 0},
  };
  for (const LongPair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    expect_failure(pair.config, pair.a, pair.b, kNoRows);
  }
}

// The largest text against short ones runs every column of the matrix:
// in one 64-bit word, and in two blocks of a banded pass.
TEST_F(LargestSequences, AgainstShortTextsRunToTheLastColumn) {
  if (kSlowBuild) GTEST_SKIP() << "left to the optimised build";
  EXPECT_EQ(row_distance(kLatin, zeros(), "ab"), INT_MAX);
  EXPECT_EQ(row_distance(kUtf8, zeros(), std::string("a\0b", 3)),
            INT_MAX - 1);
  EXPECT_EQ(row_distance(kLatin, zeros(), std::string(65, '\0')),
            INT_MAX - 65);
}

TEST(LongerTexts, AreRefusedInEitherPositionAndEncoding) {
  // Views of 2^31 bytes over a tiny buffer: the length check comes before
  // any byte is read.
  const char byte = 'a';
  const std::string_view longer(&byte, kLargest + 1);
  for (const char* config : {kLatin, kUtf8}) {
    SCOPED_TRACE(config);
    expect_failure(config, longer, "a", kTooLong);
    expect_failure(config, "a", longer, kTooLong);
    expect_failure(config, longer, "", kTooLong);
  }
}

}  // namespace
