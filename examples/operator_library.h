#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "framework/feature_op.h"
#include "shared_library.h"

namespace example_host {

// Gives an operator back to the library that made it.
class OperatorReleaser {
 public:
  using DestroyFunc = void (*)(qorv::IFeatureOP*);

  explicit OperatorReleaser(DestroyFunc destroy) : destroy_(destroy) {}
  void operator()(qorv::IFeatureOP* op) const { destroy_(op); }

 private:
  DestroyFunc destroy_;
};

// An operator owned by the host until it goes out of scope; it must go
// before the OperatorLibrary that made it.
using OperatorHandle = std::unique_ptr<qorv::IFeatureOP, OperatorReleaser>;

// A plug-in library reached only through its C entry points, the way a
// host that knows nothing but the framework headers reaches it.
class OperatorLibrary {
 public:
  // Loads `path` and looks up every entry point; throws std::runtime_error
  // when the library cannot be loaded or lacks one of them.
  explicit OperatorLibrary(const std::string& path);

  // The registered operator names, in the library's order.
  std::vector<std::string> operator_names() const;

  // A new operator registered under `name`; throws std::runtime_error when
  // the library has no such operator.
  OperatorHandle create(const std::string& name) const;

  const std::string& path() const { return library_.path(); }

 private:
  using GetNamesFunc = const char** (*)(std::size_t*);
  using FreeNamesFunc = void (*)(const char**);
  using GetCreatorFunc = qorv::CreateFunc (*)(const char*);

  SharedLibrary library_;
  GetNamesFunc get_register_names_;
  FreeNamesFunc free_register_names_;
  GetCreatorFunc get_plugin_creator_;
  OperatorReleaser::DestroyFunc destroy_plugin_;
};

}  // namespace example_host
