/*
 * Tests the edit-distance operator's row operations. The int32 operation writes the distance of
 * the first two inputs. The string, int64, float and double operations convert that result. Null
 * optionals count as empty texts, and lists are joined before comparing. With fewer than two
 * inputs the call returns -1, the int output becomes {0} and the other outputs are left as they
 * were. A valueless variant raises bad_variant_access, and a rejected type pair raises
 * runtime_error. The suite also checks that the converting operations dispatch to a derived int32
 * operation, and that BatchProcess throws.
 */
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/operator_fixture.h"

namespace {

using sorvane_test::make_configured_operator;
using sorvane_test::make_operator;
using sorvane_test::text;
using sorvane_test::view;
using testing::ElementsAre;
using Strings = std::vector<std::string>;
using Views = std::vector<std::string_view>;

// Builds a FeatureValue holding no alternative, for the tests that expect std::visit to fail.
FeatureValue valueless() {
  struct Throws {
    operator std::optional<std::string>() const { throw 1; }
  };
  FeatureValue value;
  try {
    // The conversion runs while alternative 0 is being built, so its throw leaves the variant
    // without any alternative; the thrown int is swallowed.
    value.emplace<0>(Throws{});
  } catch (int) {
  }
  return value;
}

// Configured with only a feature name, so the default encoding applies.
class RowOperations : public testing::Test {
 protected:
  sorvane_test::OperatorHandle op_ =
      make_configured_operator(R"({"feature_name":"f"})");
};

// Two inputs and the distance expected between them.
struct Pair {
  FeatureValue a;
  FeatureValue b;
  int distance;
};

TEST_F(RowOperations, SupportedPairsGiveTheDistanceOfTheirTexts) {
  // Lists are joined before comparing: {"ab","c"} and {"a","bc"} both give "abc", distance 0, and
  // {"sat","ur","day"} against {"sun","day"} is "saturday" against "sunday", distance 3.
  const std::vector<Pair> pairs = {
      {text("kitten"), text("sitting"), 3},
      {std::optional<std::string>(), std::optional<std::string>(), 0},
      {std::optional<std::string>(), view("abc"), 3},
      {view("abc"), std::optional<std::string>(), 3},
      {view("flaw"), view("lawn"), 2},
      {std::optional<std::string_view>(), view(""), 0},
      {Strings{"ab", "c"}, Strings{"a", "bc"}, 0},
      {Strings{}, Strings{""}, 0},
      {Strings{}, Strings{"xy"}, 2},
      {Views{"sat", "ur", "day"}, Views{"sun", "day"}, 3},
  };
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    // Prefilled with two values to show that the operation replaces the whole vector with a single
    // element.
    std::vector<int> out = {4, 9};
    EXPECT_EQ(op_->ProcessWithInt32Outputs({pairs[k].a, pairs[k].b}, out), 0)
        << k;
    EXPECT_THAT(out, ElementsAre(pairs[k].distance)) << k;
  }
}

// A host's empty view may hold a null pointer; in a list it joins as
// nothing, and its pointer is never passed on (the sanitizer build would
// report it).
TEST(ListsOfViews, NullViewsJoinAsNothingInEitherEncoding) {
  const std::string_view null_view;
  const std::vector<Pair> pairs = {
      {Views{"x", null_view}, Views{"a"}, 1},
      {Views{null_view, "ab", null_view}, Views{"ab"}, 0},
      {Views{null_view, null_view}, Views{}, 0},
      {Views{null_view}, Views{"xyz", null_view}, 3},
  };
  // Both encodings must treat null views alike.
  for (const char* config : {R"({"feature_name":"f","encoding":"latin"})",
                             R"({"feature_name":"f","encoding":"utf-8"})"}) {
    const auto op = make_configured_operator(config);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      EXPECT_EQ(sorvane_test::row_distance(*op, pairs[k].a, pairs[k].b),
                pairs[k].distance)
          << config << " " << k;
    }
  }
}

TEST_F(RowOperations, FewerThanTwoInputs) {
  // A lone valueless input is never visited, because the count check returns -1 first.
  for (const std::vector<FeatureValue>& inputs :
       {std::vector<FeatureValue>{}, {text("a")}, {std::optional<int>(3)},
        {valueless()}}) {
    // The int32 operation resets its output to {0}, while the double and string operations leave
    // theirs untouched.
    std::vector<int> ints = {5, 6};
    EXPECT_EQ(op_->ProcessWithInt32Outputs(inputs, ints), -1);
    EXPECT_THAT(ints, ElementsAre(0));
    std::vector<double> doubles = {7.5};
    EXPECT_EQ(op_->ProcessWithDoubleOutputs(inputs, doubles), -1);
    EXPECT_THAT(doubles, ElementsAre(7.5));
    std::vector<std::string> strings = {"kept"};
    EXPECT_EQ(op_->ProcessWithStrOutputs(inputs, strings), -1);
    EXPECT_THAT(strings, ElementsAre("kept"));
  }
}

TEST_F(RowOperations, ConvertingOperations) {
  // "abcdefghijkl" against "" costs twelve insertions; each converting operation formats or casts
  // that 12 into its own type.
  const std::vector<FeatureValue> twelve = {text("abcdefghijkl"), text("")};
  const std::vector<FeatureValue> equal = {text("same"), view("same")};
  std::vector<std::string> strings = {"old", "older"};
  EXPECT_EQ(op_->ProcessWithStrOutputs(twelve, strings), 0);
  EXPECT_THAT(strings, ElementsAre("12"));
  // The same vector is reused, so "0" also shows that the earlier "12" was replaced.
  EXPECT_EQ(op_->ProcessWithStrOutputs(equal, strings), 0);
  EXPECT_THAT(strings, ElementsAre("0"));
  std::vector<long> longs = {1, 2};
  EXPECT_EQ(op_->ProcessWithInt64Outputs(twelve, longs), 0);
  EXPECT_THAT(longs, ElementsAre(12L));
  std::vector<float> floats = {1.5f};
  EXPECT_EQ(op_->ProcessWithFloatOutputs(twelve, floats), 0);
  EXPECT_THAT(floats, ElementsAre(12.0f));
  std::vector<double> doubles;
  EXPECT_EQ(op_->ProcessWithDoubleOutputs(twelve, doubles), 0);
  EXPECT_THAT(doubles, ElementsAre(12.0));
}

TEST_F(RowOperations, OnlyTheFirstTwoInputsAreRead) {
  // The third input is skipped even when it is valueless or of another type.
  for (const FeatureValue& third :
       {valueless(), FeatureValue(std::optional<int>(1)), text("zzz")}) {
    std::vector<int> out;
    EXPECT_EQ(op_->ProcessWithInt32Outputs({text("ab"), text("abc"), third},
                                           out),
              0);
    EXPECT_THAT(out, ElementsAre(1));
  }
}

// A valueless input in either of the first two places throws from std::visit; the int output is
// cleared before the throw, while the float output keeps its value.
TEST_F(RowOperations, ValuelessInputRaisesBadVariantAccess) {
  for (const std::vector<FeatureValue>& inputs :
       {std::vector<FeatureValue>{valueless(), text("a")},
        {text("a"), valueless()},
        {std::optional<int>(1), valueless()}}) {
    std::vector<int> out = {3};
    try {
      op_->ProcessWithInt32Outputs(inputs, out);
      ADD_FAILURE() << "no exception";
    } catch (const std::bad_variant_access& error) {
      EXPECT_STREQ(error.what(), "std::visit: variant is valueless");
    }
    EXPECT_TRUE(out.empty());
    std::vector<float> floats = {2.5f};
    EXPECT_THROW(op_->ProcessWithFloatOutputs(inputs, floats),
                 std::bad_variant_access);
    EXPECT_THAT(floats, ElementsAre(2.5f));
  }
}

TEST_F(RowOperations, RejectedPairLeavesOutputsAsTheOperationPromises) {
  // Lists of strings and lists of views are not compared with each other.
  const std::vector<FeatureValue> rejected = {Strings{"a"}, Views{"a"}};
  std::vector<int> ints = {1, 2};
  EXPECT_THROW(op_->ProcessWithInt32Outputs(rejected, ints),
               std::runtime_error);
  // Only the int32 operation clears its output; the string and int64 operations leave theirs as
  // they were.
  EXPECT_TRUE(ints.empty());
  std::vector<std::string> strings = {"x"};
  EXPECT_THROW(op_->ProcessWithStrOutputs(rejected, strings),
               std::runtime_error);
  EXPECT_THAT(strings, ElementsAre("x"));
  std::vector<long> longs = {9};
  EXPECT_THROW(op_->ProcessWithInt64Outputs(rejected, longs),
               std::runtime_error);
  EXPECT_THAT(longs, ElementsAre(9));
}

// A derived operator whose own row operation the converting ones must use.
class FixedDistance : public qorv::EditDistance {
 public:
  // Ignores its inputs and returns two values, so the converting operations must call this
  // override and convert every element.
  int ProcessWithInt32Outputs(const std::vector<FeatureValue>& /*inputs*/,
                              std::vector<int>& outputs) override {
    outputs = {41, 42};
    return 0;
  }
};

TEST(ConvertingOperations, RunTheVirtualInt32Operation) {
  FixedDistance op;
  std::vector<std::string> strings;
  EXPECT_EQ(op.ProcessWithStrOutputs({}, strings), 0);
  EXPECT_THAT(strings, ElementsAre("41", "42"));
  std::vector<double> doubles;
  EXPECT_EQ(op.ProcessWithDoubleOutputs({}, doubles), 0);
  EXPECT_THAT(doubles, ElementsAre(41.0, 42.0));
}

// Without a configuration, a pair of supported types throws logic_error after clearing the output,
// while the count check and the type check still run.
TEST(UnconfiguredOperator, TypedPairIsAnOrderlyErrorAndOtherPathsWork) {
  auto op = make_operator();
  std::vector<int> out = {1};
  EXPECT_THROW(op->ProcessWithInt32Outputs({text("a"), text("b")}, out),
               std::logic_error);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(op->ProcessWithInt32Outputs({text("a")}, out), -1);
  EXPECT_THAT(out, ElementsAre(0));
  try {
    op->ProcessWithInt32Outputs(
        {std::optional<int>(1), std::optional<std::string>()}, out);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    // The message holds the type names of both inputs, with an empty feature name between the
    // angle brackets.
    EXPECT_STREQ(error.what(),
                 "feature <> unsupported input type: St8optionalIiE vs "
                 "St8optionalISsE");
  }
}

TEST(BatchProcess, IsNotImplemented) {
  auto op = make_configured_operator(R"({"feature_name":"f"})");
  FeatureColumn output = std::vector<std::optional<int>>{1, 2};
  try {
    // The output is left as it was when the call throws.
    op->BatchProcess({}, output);
    FAIL() << "no exception";
  } catch (const qorv::IFeatureOP::NotOverriddenException& error) {
    EXPECT_STREQ(error.what(), "unimplemented method called: BatchProcess");
    // what() must return the same pointer on each call.
    const char* first = error.what();
    EXPECT_EQ(first, error.what());
  }
  ASSERT_EQ(output.index(), 1u);
  EXPECT_THAT(std::get<1>(output), ElementsAre(1, 2));
  EXPECT_THROW(op->BatchProcess({output}, output), std::exception);
}

TEST(NotOverriddenException, Texts) {
  // An empty method name gives the text without the colon suffix.
  EXPECT_STREQ(qorv::IFeatureOP::NotOverriddenException("").what(),
               "unimplemented method called");
  EXPECT_STREQ(qorv::IFeatureOP::NotOverriddenException("Initialize").what(),
               "unimplemented method called: Initialize");
}

}  // namespace
