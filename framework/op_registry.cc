#include "framework/op_registry.h"

#include <stdexcept>

namespace qorv {

std::map<std::string, CreateFunc>& PluginRegistry::getRegistry() {
  static std::map<std::string, CreateFunc> registry;
  return registry;
}

void PluginRegistry::registerPlugin(const std::string& name,
                                    CreateFunc create) {
  getRegistry()[name] = create;
}

CreateFunc PluginRegistry::getCreateFunc(const std::string& name) {
  const auto& registry = getRegistry();
  const auto found = registry.find(name);
  return found == registry.end() ? nullptr : found->second;
}

}  // namespace qorv

extern "C" {

const char** get_register_names(size_t* count) {
  if (count == nullptr) return nullptr;
  const auto& registry = qorv::PluginRegistry::getRegistry();
  *count = registry.size();
  const char** names = new const char*[registry.size()];
  size_t next = 0;
  for (const auto& entry : registry) names[next++] = entry.first.c_str();
  return names;
}

void free_register_names(const char** names) { delete[] names; }

qorv::CreateFunc get_plugin_creator(const char* name) {
  // Hosts rely on the standard string's own refusal of a null pointer;
  // raised here, because the string constructor computes with the pointer
  // before it refuses it.
  if (name == nullptr) {
    throw std::logic_error("basic_string::_S_construct null not valid");
  }
  return qorv::PluginRegistry::getCreateFunc(std::string(name));
}

void destroy_plugin(qorv::IFeatureOP* op) { delete op; }

}
