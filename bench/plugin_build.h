#pragma once

#include <string>

#include "examples/operator_library.h"
#include "examples/shared_library.h"
#include "framework/feature_op.h"

namespace row_bench {

enum class Encoding { kLatin, kUtf8 };

// One build of libsorvane.so loaded into this process, with an
// "EditDistance" operator configured for each encoding.
class PluginBuild {
 public:
  // `label` names the build in the tables ("after", "before").
  PluginBuild(std::string label, const std::string& path);

  qorv::IFeatureOP& op(Encoding encoding) const {
    return encoding == Encoding::kLatin ? *latin_ : *utf8_;
  }

  const std::string& label() const { return label_; }
  const std::string& path() const { return library_.path(); }

  // The address of `name` in this copy, as the loader binds it for this
  // copy's own code; throws std::runtime_error when it is not defined.
  const void* address_of(const char* name) const;

  // The creator that this copy's get_plugin_creator hands out for
  // "EditDistance".
  const void* creator() const;

 private:
  std::string label_;
  example_host::OperatorLibrary library_;
  // The same loaded object again (dlopen counts references), for symbols
  // that OperatorLibrary does not look up.
  example_host::SharedLibrary symbols_;
  example_host::OperatorHandle latin_;
  example_host::OperatorHandle utf8_;
};

// Makes sure that `after` and `before`, two builds with the same soname,
// run as two separate objects in this process: loaded at different
// addresses, each handing out an "EditDistance" creator from its own code,
// and sharing no object through STB_GNU_UNIQUE symbols (which the loader
// merges even between RTLD_LOCAL libraries). Throws std::runtime_error
// otherwise; returns a sentence that says what was found.
std::string require_separate_copies(const PluginBuild& after,
                                    const PluginBuild& before);

}  // namespace row_bench
