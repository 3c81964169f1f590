#pragma once

#include <memory>
#include <string>
#include <vector>

#include "custom_ops/edit_distance/edit_distance_functor.h"
#include "framework/feature_op.h"

namespace qorv {

// Per row, the edit distance between the texts of the first two inputs:
// two optional texts (owned or views, in any mix; empty counts as ""), two
// lists of owned strings or two lists of views (joined without separator).
// Every other pair of input kinds is logged and refused.
class EditDistance : public IFeatureOP {
 public:
  ~EditDistance() override = default;

  // JSON object: "feature_name" (string, required), "encoding" (string,
  // "latin" by default; "utf-8"/"utf8" in any case decode UTF-8).
  int Initialize(const std::string& config) override;

  int ProcessWithStrOutputs(const std::vector<FeatureValue>& inputs,
                            std::vector<std::string>& outputs) override;
  int ProcessWithInt32Outputs(const std::vector<FeatureValue>& inputs,
                              std::vector<int>& outputs) override;
  int ProcessWithInt64Outputs(const std::vector<FeatureValue>& inputs,
                              std::vector<long>& outputs) override;
  int ProcessWithFloatOutputs(const std::vector<FeatureValue>& inputs,
                              std::vector<float>& outputs) override;
  int ProcessWithDoubleOutputs(const std::vector<FeatureValue>& inputs,
                               std::vector<double>& outputs) override;

 private:
  // The distance through the configured functor; refuses rows on an
  // operator that was never configured.
  int distance(std::string_view a, std::string_view b) const;

  // Logs and throws the rejection of a pair of input kinds, named by their
  // printed type names. Typed `int` like every alternative of the row
  // visitor; it never returns.
  [[noreturn]] int reject_unsupported_pair(const char* first_type,
                                           const char* second_type) const;

  // The seven alternatives of the pair dispatch: six typed pairs and the
  // generic RejectUnsupportedPair.
  auto row_visitor() const;

  template <typename Output, typename Convert>
  int process_converted(const std::vector<FeatureValue>& inputs,
                        std::vector<Output>& outputs, Convert convert);

  std::string feature_name_;
  // Declared after the name so that it is destroyed first.
  std::unique_ptr<functor::EditDistanceFunctor> functor_;
};

}  // namespace qorv

extern "C" qorv::IFeatureOP* createEditDistance();
