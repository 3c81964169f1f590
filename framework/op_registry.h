#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "framework/feature_op.h"

namespace qorv {

// Process-wide table of operator creators by name, filled while the library
// loads and only read afterwards (unless a host registers more itself).
class PluginRegistry {
 public:
  PluginRegistry() = delete;

  static std::map<std::string, CreateFunc>& getRegistry();
  // Adds `name`, or replaces the creator of a name already present.
  static void registerPlugin(const std::string& name, CreateFunc create);
  // The creator registered under exactly `name`, or null.
  static CreateFunc getCreateFunc(const std::string& name);
};

}  // namespace qorv

extern "C" {

// Names of all registered operators in byte-wise order; the count goes to
// *count. The array is the caller's (give it to free_register_names), the
// texts are the registry's. A null `count` gets a null array: nothing is
// allocated and nothing written.
const char** get_register_names(size_t* count);
void free_register_names(const char** names);
// The creator of `name`, or null; a null `name` throws std::logic_error.
qorv::CreateFunc get_plugin_creator(const char* name);
void destroy_plugin(qorv::IFeatureOP* op);

}
