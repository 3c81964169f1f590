#pragma once

// The contract between a host and every feature operator. Host and plug-in
// are built from this one declaration: the order of the virtual operations
// and their signatures are binding.

#include <exception>
#include <string>
#include <vector>

#include "framework/feature_value.h"

namespace qorv {

class IFeatureOP {
 public:
  // Thrown by an operation that an operator does not implement.
  class NotOverriddenException : public std::exception {
   public:
    explicit NotOverriddenException(const std::string& method_name)
        : method_name_(method_name),
          message_(method_name.empty()
                       ? std::string("unimplemented method called")
                       : "unimplemented method called: " + method_name) {}

    const char* what() const noexcept override { return message_.c_str(); }

   private:
    std::string method_name_;
    std::string message_;
  };

  virtual ~IFeatureOP() = default;

  // Returns 0; every failure is an exception.
  virtual int Initialize(const std::string& config) = 0;

  // One row: 0 with the row's value in `outputs`, -1 for the ordinary
  // failure (an operator-specific shortage of inputs); else an exception.
  virtual int ProcessWithStrOutputs(const std::vector<FeatureValue>& inputs,
                                    std::vector<std::string>& outputs) = 0;
  virtual int ProcessWithInt32Outputs(const std::vector<FeatureValue>& inputs,
                                      std::vector<int>& outputs) = 0;
  virtual int ProcessWithInt64Outputs(const std::vector<FeatureValue>& inputs,
                                      std::vector<long>& outputs) = 0;
  virtual int ProcessWithFloatOutputs(const std::vector<FeatureValue>& inputs,
                                      std::vector<float>& outputs) = 0;
  virtual int ProcessWithDoubleOutputs(const std::vector<FeatureValue>& inputs,
                                       std::vector<double>& outputs) = 0;

  // Whole batches are optional for an operator; by default refused.
  virtual int BatchProcess(const std::vector<FeatureColumn>& /*inputs*/,
                           FeatureColumn& /*output*/) {
    throw NotOverriddenException("BatchProcess");
  }
};

// Makes a new operator, owned by the caller until destroy_plugin.
using CreateFunc = IFeatureOP* (*)();

}  // namespace qorv
