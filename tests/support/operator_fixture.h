#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "custom_ops/edit_distance/edit_distance.h"
#include "framework/op_registry.h"

namespace sorvane_test {

// An operator made and destroyed through the C entry points, as a host does.
struct OperatorDeleter {
  void operator()(qorv::IFeatureOP* op) const { destroy_plugin(op); }
};
using OperatorHandle = std::unique_ptr<qorv::IFeatureOP, OperatorDeleter>;

inline OperatorHandle make_operator() {
  return OperatorHandle(get_plugin_creator("EditDistance")());
}

inline OperatorHandle make_configured_operator(const std::string& config) {
  OperatorHandle op = make_operator();
  op->Initialize(config);
  return op;
}

inline FeatureValue text(const std::string& value) {
  return std::optional<std::string>(value);
}

inline FeatureValue view(std::string_view value) {
  return std::optional<std::string_view>(value);
}

// The distance of one row through ProcessWithInt32Outputs.
inline int row_distance(qorv::IFeatureOP& op, const FeatureValue& a,
                        const FeatureValue& b) {
  std::vector<int> out;
  const int status = op.ProcessWithInt32Outputs({a, b}, out);
  if (status != 0 || out.size() != 1) return -100;
  return out[0];
}

// The text of the rejection that an unsupported pair raises: it carries
// the operator's configured feature name.
inline std::string rejection_text(qorv::IFeatureOP& op) {
  std::vector<int> out;
  try {
    op.ProcessWithInt32Outputs(
        {std::optional<int>(1), std::optional<int>(2)}, out);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no rejection";
}

}  // namespace sorvane_test
