#include "plugin_build.h"

#include <utility>

namespace row_bench {
namespace {

constexpr const char* kOperatorName = "EditDistance";

example_host::OperatorHandle configured(
    const example_host::OperatorLibrary& library, const char* encoding) {
  example_host::OperatorHandle op = library.create(kOperatorName);
  op->Initialize(std::string("{\"feature_name\":\"bench\",\"encoding\":\"") +
                 encoding + "\"}");
  return op;
}

}  // namespace

PluginBuild::PluginBuild(std::string label, const std::string& path)
    : label_(std::move(label)),
      library_(path),
      symbols_(path),
      latin_(configured(library_, "latin")),
      utf8_(configured(library_, "utf-8")) {}

const void* PluginBuild::address_of(const char* name) const {
  return symbols_.function<const void*>(name);
}

const void* PluginBuild::creator() const {
  using GetCreatorFunc = qorv::CreateFunc (*)(const char*);
  const auto get_plugin_creator =
      symbols_.function<GetCreatorFunc>("get_plugin_creator");
  return reinterpret_cast<const void*>(get_plugin_creator(kOperatorName));
}

}  // namespace row_bench
