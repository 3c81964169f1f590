/*
 * Runs the EditDistance operator, configured for feature "walk", on every ordered pair taken from
 * one sample of each FeatureValue kind. Pairs accepted by is_typed_pair give a single 0. Every
 * other pair throws exactly std::runtime_error, and the message names both sides by printed type
 * name in input order. The Int32 form leaves its outputs empty after a rejection, while the Double
 * form leaves them untouched. A map held as a derived host class is named by its dynamic type.
 */
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/feature_value_samples.h"
#include "support/operator_fixture.h"
#include "support/printed_type_names.h"

namespace {

using sorvane_test::is_typed_pair;
using sorvane_test::kPrintedTypeNames;
using sorvane_test::make_configured_operator;
using testing::ElementsAre;

// Only the type names vary; the feature name "walk" comes from the configuration in each fixture.
std::string expected_rejection(const std::string& first,
                               const std::string& second) {
  return "feature <walk> unsupported input type: " + first + " vs " + second;
}

class AllPairs : public testing::Test {
 protected:
  sorvane_test::OperatorHandle op_ =
      make_configured_operator(R"({"feature_name":"walk"})");
  const std::vector<FeatureValue> samples_ =
      sorvane_test::one_value_of_every_kind();
};

TEST_F(AllPairs, TypedPairsComputeAndEveryOtherPairIsRejectedByName) {
  // Sample i and kPrintedTypeNames[i] describe the same kind, so both vectors must be the same
  // length.
  ASSERT_EQ(samples_.size(), kPrintedTypeNames.size());
  int rejected = 0;
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    for (std::size_t j = 0; j < samples_.size(); ++j) {
      // Prefilled, so the results show whether a call replaces, clears or keeps the outputs.
      std::vector<int> out = {7, 8};
      if (is_typed_pair(i, j)) {
        EXPECT_EQ(op_->ProcessWithInt32Outputs({samples_[i], samples_[j]}, out),
                  0);
        // The two prefilled entries are replaced by exactly one value.
        EXPECT_THAT(out, ElementsAre(0)) << i << ", " << j;
        continue;
      }
      try {
        op_->ProcessWithInt32Outputs({samples_[i], samples_[j]}, out);
        ADD_FAILURE() << "pair " << i << ", " << j << " was not rejected";
      } catch (const std::exception& error) {
        ++rejected;
        // typeid compares the exact type, so a subclass of runtime_error would fail here.
        EXPECT_EQ(typeid(error), typeid(std::runtime_error))
            << i << ", " << j;
        EXPECT_EQ(error.what(), expected_rejection(kPrintedTypeNames[i],
                                                   kPrintedTypeNames[j]));
      }
      // Only rejected pairs reach this line: even though the call threw, the two prefilled values
      // are gone.
      EXPECT_TRUE(out.empty()) << i << ", " << j;
    }
  }
  EXPECT_EQ(rejected, 4755);
}

TEST_F(AllPairs, ConvertingOperationLeavesOutputsOfRejectedPairs) {
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    for (std::size_t j = 0; j < samples_.size(); ++j) {
      std::vector<double> out = {1.5, 2.5};
      if (is_typed_pair(i, j)) {
        EXPECT_EQ(op_->ProcessWithDoubleOutputs({samples_[i], samples_[j]}, out),
                  0);
        EXPECT_THAT(out, ElementsAre(0.0));
      } else {
        EXPECT_THROW(
            op_->ProcessWithDoubleOutputs({samples_[i], samples_[j]}, out),
            std::runtime_error);
        // Unlike the Int32 form, the Double form throws with its outputs exactly as they were
        // passed in.
        EXPECT_THAT(out, ElementsAre(1.5, 2.5)) << i << ", " << j;
      }
    }
  }
}

// A host's own map class, with nothing of its own but its type.
class HostIntMap : public featurestore::type::fs_map<int, int> {
 public:
  using fs_map::fs_map;
};

// Turns the map held by `slot` into the host's derived class in place, as a
// host's own storage would hold it (a copy of the value would slice it).
void hold_host_map(FeatureValue& slot) {
  // Static arrays, so that the data the map is built from stays valid for the whole run.
  static const long hashes[] = {1};
  static const int values[] = {2};
  // Alternative 41 is fs_map<int,int>, built from one hash and one value.
  slot.emplace<41>(hashes, 1, values);
  auto* held = std::get_if<41>(&slot);
  // The base object is destroyed and a HostIntMap is built at the same address, so typeid of the
  // held object reports the derived class.
  held->~fs_map();
  new (held) HostIntMap(hashes, 1, values);
}

TEST(MapRejection, AMapIsNamedByTheDynamicTypeOfTheObject) {
  const std::string host_name = typeid(HostIntMap).name();
  // The Itanium-mangled name that typeid gives for fs_map<int,int>; "St8optionalIiE" below is
  // std::optional<int>.
  const std::string plain_name = "N12featurestore4type6fs_mapIiiEE";
  auto op = make_configured_operator(R"({"feature_name":"walk"})");
  static const long hashes[] = {1};
  static const int values[] = {2};
  const FeatureValue plain(std::in_place_index<41>, hashes, 1, values);

  struct Case {
    std::vector<FeatureValue> inputs;
    std::vector<std::size_t> host_slots;
    std::string text;
  };
  // Each default FeatureValue is only a placeholder; the slots listed beside it are turned into
  // host maps in the loop below.
  std::vector<Case> cases = {
      {{FeatureValue(), std::optional<int>()}, {0},
       expected_rejection(host_name, "St8optionalIiE")},
      {{std::optional<int>(), FeatureValue()}, {1},
       expected_rejection("St8optionalIiE", host_name)},
      {{FeatureValue(), plain}, {0}, expected_rejection(host_name, plain_name)},
      {{plain, FeatureValue()}, {1}, expected_rejection(plain_name, host_name)},
      {{FeatureValue(), FeatureValue()}, {0, 1},
       expected_rejection(host_name, host_name)},
  };
  for (Case& c : cases) {
    // The conversion is done on the case's own vector, just before the call, because copying the
    // row would slice the held object back to the base map.
    for (const std::size_t slot : c.host_slots) hold_host_map(c.inputs[slot]);
    std::vector<int> out;
    try {
      op->ProcessWithInt32Outputs(c.inputs, out);
      ADD_FAILURE() << "not rejected";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.text);
    }
  }
}

}  // namespace
