/*
 * Tests Initialize on the edit-distance operator by feeding it JSON configs and reading back what
 * it stored through two probes. The feature name shows up in the text of a rejection, and the
 * encoding shows up as a distance between two short strings. Accepted configs run from one table
 * and refused configs from another. Each refusal starts from an operator already configured with
 * the name "before" and UTF-8, so the test also sees what a failed call leaves behind.
 */
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "support/operator_fixture.h"

namespace {

using sorvane_test::make_configured_operator;
using sorvane_test::make_operator;
using sorvane_test::rejection_text;
using sorvane_test::row_distance;
using sorvane_test::text;

// The two behaviours observed_encoding can tell apart, read from distances rather than from any
// parsed config value.
enum class Encoding { kLatin, kUtf8 };

// "é" against "e" is 2 byte-wise and 1 over decoded UTF-8.
Encoding observed_encoding(qorv::IFeatureOP& op) {
  // Any result other than 1 counts as Latin, so a probe that misbehaves in some other way also
  // shows up as kLatin.
  return row_distance(op, text("\xC3\xA9"), text("e")) == 1 ? Encoding::kUtf8
                                                             : Encoding::kLatin;
}

// One accepted config, with the name the rejection text must then show and the encoding the
// distance probe must then see.
struct Accepted {
  std::string config;
  std::string feature_name;
  Encoding encoding;
};

class InitializeAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(InitializeAccepts, StoresNameAndEncoding) {
  const Accepted& c = GetParam();
  auto op = make_operator();
  // Initialize reports success with 0.
  EXPECT_EQ(op->Initialize(c.config), 0);
  // Both input types in the message are the same fixed text, so the expected string changes only
  // with the stored name. The name appears between angle brackets exactly as stored, including an
  // empty name or raw control bytes.
  EXPECT_EQ(rejection_text(*op),
            "feature <" + c.feature_name +
                "> unsupported input type: St8optionalIiE vs St8optionalIiE");
  EXPECT_EQ(observed_encoding(*op), c.encoding);
}

const std::string kBom = "\xEF\xBB\xBF";

// Encoding matching ignores case and an optional hyphen ("utf-8", "UTF8", "uTf-8"). Any other
// spelling, such as "", "utf_8" or "utf-16", gives Latin, and so does a missing key. A repeated
// key keeps its last value, and JSON escapes are decoded before storing. Surrounding whitespace
// and the kBom prefix are accepted, as are unknown keys and large in-range numbers. In the NUL
// case the length 30 keeps the NUL and "garbage" but drops the final brace.
INSTANTIATE_TEST_SUITE_P(
    Table, InitializeAccepts,
    testing::Values(
        Accepted{R"({"feature_name":"title_sim"})", "title_sim",
                 Encoding::kLatin},
        Accepted{R"({"feature_name":"f","encoding":"utf-8"})", "f",
                 Encoding::kUtf8},
        Accepted{R"({"feature_name":"f","encoding":"UTF8"})", "f",
                 Encoding::kUtf8},
        Accepted{R"({"feature_name":"f","encoding":"uTf-8"})", "f",
                 Encoding::kUtf8},
        Accepted{R"({"feature_name":"f","encoding":"latin"})", "f",
                 Encoding::kLatin},
        Accepted{R"({"feature_name":"f","encoding":""})", "f",
                 Encoding::kLatin},
        Accepted{R"({"feature_name":"f","encoding":"utf_8"})", "f",
                 Encoding::kLatin},
        Accepted{R"({"feature_name":"f","encoding":"utf-16"})", "f",
                 Encoding::kLatin},
        Accepted{R"({"feature_name":""})", "", Encoding::kLatin},
        Accepted{R"({"feature_name":"first","feature_name":"second"})",
                 "second", Encoding::kLatin},
        Accepted{R"({"feature_name":"a\u00e9\n"})", "a\xC3\xA9\n",
                 Encoding::kLatin},
        Accepted{" \t\r\n{\"feature_name\":\"ws\"} \n\t", "ws",
                 Encoding::kLatin},
        Accepted{kBom + R"({"feature_name":"bom"})", "bom", Encoding::kLatin},
        // Nothing after a NUL byte outside a string is read.
        Accepted{std::string("{\"feature_name\":\"nul\"}\0garbage{", 30),
                 "nul", Encoding::kLatin},
        Accepted{R"({"feature_name":"f","other":[1,{"x":null}],"n":1e300})",
                 "f", Encoding::kLatin}));

// Chooses how the catch block checks the thrown type; the trailing notes give what each case
// expects.
enum class Failure {
  kParse,        // std::runtime_error "parse EditDistance config failed"
  kTypeError,    // nlohmann type_error
  kOutOfRange,   // nlohmann out_of_range
};

struct Refused {
  std::string config;
  Failure failure;
  std::string what;
};

class InitializeRefuses : public testing::TestWithParam<Refused> {};

TEST_P(InitializeRefuses, ThrowsAndKeepsThePreviousConfiguration) {
  const Refused& c = GetParam();
  // Configured with both a name and UTF-8, so a refused call that reset either one shows up in the
  // checks after the catch.
  auto op = make_configured_operator(
      R"({"feature_name":"before","encoding":"utf8"})");
  try {
    op->Initialize(c.config);
    // Reached only if Initialize returned instead of throwing.
    FAIL() << "accepted";
  } catch (const std::exception& error) {
    switch (c.failure) {
      case Failure::kParse:
        // An exact typeid match, so an exception of a class derived from std::runtime_error would
        // not count.
        EXPECT_EQ(typeid(error), typeid(std::runtime_error));
        break;
      case Failure::kTypeError:
        // dynamic_cast accepts the named nlohmann class or any class derived from it.
        EXPECT_NE(dynamic_cast<const nlohmann::json::type_error*>(&error),
                  nullptr);
        break;
      case Failure::kOutOfRange:
        EXPECT_NE(dynamic_cast<const nlohmann::json::out_of_range*>(&error),
                  nullptr);
        break;
    }
    // The message must match exactly, including the bracketed code prefix.
    EXPECT_EQ(std::string(error.what()), c.what);
  }
  // Whatever the failure, the name and encoding from the earlier successful call are still in
  // effect.
  EXPECT_EQ(rejection_text(*op),
            "feature <before> unsupported input type: St8optionalIiE vs "
            "St8optionalIiE");
  EXPECT_EQ(observed_encoding(*op), Encoding::kUtf8);
}

const std::string kParseFailed = "parse EditDistance config failed";

// Malformed text of every kind, from empty input to a bad escape, surfaces as the one
// runtime_error message. A number too large for a double instead surfaces as nlohmann's own
// out_of_range. Valid JSON that is not an object fails at the key lookup with type_error 304. An
// object without a top-level key spelt exactly "feature_name" gives out_of_range 403, and a
// non-string name gives type_error 302.
INSTANTIATE_TEST_SUITE_P(
    Table, InitializeRefuses,
    testing::Values(
        Refused{"", Failure::kParse, kParseFailed},
        Refused{" \n\t", Failure::kParse, kParseFailed},
        Refused{"{", Failure::kParse, kParseFailed},
        Refused{R"({"feature_name":"x"} x)", Failure::kParse, kParseFailed},
        Refused{R"({"feature_name":"x"}/* no comments */)", Failure::kParse,
                kParseFailed},
        Refused{"\xEF\xBB{\"feature_name\":\"x\"}", Failure::kParse,
                kParseFailed},
        Refused{"{\"feature_name\":\"a\tb\"}", Failure::kParse, kParseFailed},
        Refused{"{\"feature_name\":\"\xC3\"}", Failure::kParse, kParseFailed},
        Refused{R"({"feature_name":"\q"})", Failure::kParse, kParseFailed},
        Refused{R"({"feature_name":"x","big":1e999})", Failure::kOutOfRange,
                "[json.exception.out_of_range.406] number overflow parsing "
                "'1e999'"},
        Refused{"[1]", Failure::kTypeError,
                "[json.exception.type_error.304] cannot use at() with array"},
        Refused{R"("feature_name")", Failure::kTypeError,
                "[json.exception.type_error.304] cannot use at() with string"},
        Refused{"42", Failure::kTypeError,
                "[json.exception.type_error.304] cannot use at() with number"},
        Refused{"true", Failure::kTypeError,
                "[json.exception.type_error.304] cannot use at() with boolean"},
        Refused{"null", Failure::kTypeError,
                "[json.exception.type_error.304] cannot use at() with null"},
        Refused{"{}", Failure::kOutOfRange,
                "[json.exception.out_of_range.403] key 'feature_name' not "
                "found"},
        Refused{R"({"Feature_Name":"x"})", Failure::kOutOfRange,
                "[json.exception.out_of_range.403] key 'feature_name' not "
                "found"},
        Refused{R"({"nested":{"feature_name":"x"}})", Failure::kOutOfRange,
                "[json.exception.out_of_range.403] key 'feature_name' not "
                "found"},
        Refused{R"({"feature_name":7})", Failure::kTypeError,
                "[json.exception.type_error.302] type must be string, but is "
                "number"},
        Refused{R"({"feature_name":null})", Failure::kTypeError,
                "[json.exception.type_error.302] type must be string, but is "
                "null"}));

// Unlike the refusals above, an encoding of the wrong type fails after the name has been stored.
// The call throws, yet the new name stays while distances still behave as UTF-8.
TEST(InitializeEncodingOfWrongType, KeepsTheNewNameAndTheOldFunctor) {
  auto op = make_configured_operator(
      R"({"feature_name":"old","encoding":"utf-8"})");
  for (const char* config : {R"({"feature_name":"new","encoding":null})",
                             R"({"feature_name":"new","encoding":8})"}) {
    EXPECT_THROW(op->Initialize(config), nlohmann::json::type_error);
    EXPECT_EQ(rejection_text(*op),
              "feature <new> unsupported input type: St8optionalIiE vs "
              "St8optionalIiE");
    EXPECT_EQ(observed_encoding(*op), Encoding::kUtf8);
  }
  try {
    // Checks the message of the same failure, using a fresh name.
    op->Initialize(R"({"feature_name":"n2","encoding":null})");
  } catch (const nlohmann::json::type_error& error) {
    EXPECT_STREQ(error.what(),
                 "[json.exception.type_error.302] type must be string, but is "
                 "null");
  }
}

TEST(InitializeRepeated, LastSuccessfulCallWins) {
  auto op = make_configured_operator(R"({"feature_name":"a","encoding":"utf8"})");
  // Leaving encoding out resets it to Latin rather than keeping the previous UTF-8.
  EXPECT_EQ(op->Initialize(R"({"feature_name":"b"})"), 0);
  EXPECT_EQ(observed_encoding(*op), Encoding::kLatin);
  // Uppercase with a hyphen is another accepted spelling.
  EXPECT_EQ(op->Initialize(R"({"feature_name":"c","encoding":"UTF-8"})"), 0);
  EXPECT_EQ(observed_encoding(*op), Encoding::kUtf8);
  EXPECT_EQ(rejection_text(*op),
            "feature <c> unsupported input type: St8optionalIiE vs "
            "St8optionalIiE");
}

}  // namespace
