// The smallest complete host: loads the plug-in with dlopen, makes an
// "EditDistance" operator per encoding through the C entry points, prints
// the distance of a few rows and the message of one refused row.
//
//   minimal_host [LIBRARY]        LIBRARY defaults to build/libsorvane.so
//
// Exits 1, with the loader's message, when the library or one of its entry
// points cannot be found. README.md shows how to compile it; CI compiles it
// with that very line (scripts/check_readme_host.sh).

#include <dlfcn.h>

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/op_registry.h"

namespace {

using GetCreatorFunc = qorv::CreateFunc (*)(const char*);
using DestroyFunc = void (*)(qorv::IFeatureOP*);
using LibraryHandle = std::unique_ptr<void, int (*)(void*)>;
using OperatorHandle = std::unique_ptr<qorv::IFeatureOP, DestroyFunc>;

int report_loader_error() {
  const char* message = dlerror();
  std::cerr << "minimal_host: " << (message ? message : "unknown error")
            << '\n';
  return 1;
}

int distance(qorv::IFeatureOP& op, const std::string& a, const std::string& b) {
  std::vector<int> out;
  // Two texts: returns 0, and `out` holds the distance alone.
  op.ProcessWithInt32Outputs(
      {std::optional<std::string>(a), std::optional<std::string>(b)}, out);
  return out.front();
}

}  // namespace

int main(int argc, char** argv) {
  const char* const path = argc > 1 ? argv[1] : "build/libsorvane.so";

  // Declared first, so that the operators below go before dlclose.
  const LibraryHandle library(dlopen(path, RTLD_NOW | RTLD_LOCAL), dlclose);
  if (!library) return report_loader_error();
  const auto get_creator = reinterpret_cast<GetCreatorFunc>(
      dlsym(library.get(), "get_plugin_creator"));
  if (!get_creator) return report_loader_error();
  const auto destroy =
      reinterpret_cast<DestroyFunc>(dlsym(library.get(), "destroy_plugin"));
  if (!destroy) return report_loader_error();

  const qorv::CreateFunc create = get_creator("EditDistance");
  if (!create) {
    std::cerr << "minimal_host: " << path << " has no EditDistance\n";
    return 1;
  }

  const std::string rows[][2] = {
      {"kitten", "sitting"}, {"café", "cafe"}, {"😀", ""}};
  for (const std::string encoding : {"latin", "utf-8"}) {
    const OperatorHandle op(create(), destroy);
    op->Initialize(R"({"feature_name":"name_distance","encoding":")" +
                   encoding + R"("})");
    for (const auto& [a, b] : rows) {
      std::cout << encoding << " \"" << a << "\" \"" << b << "\" "
                << distance(*op, a, b) << '\n';
    }
  }

  // Caught while the library is loaded: the exception was made by its code.
  const OperatorHandle op(create(), destroy);
  op->Initialize(R"({"feature_name":"name_distance"})");
  std::vector<int> out;
  try {
    op->ProcessWithInt32Outputs(
        {std::optional<int>(7), std::optional<std::string>("7")}, out);
  } catch (const std::runtime_error& error) {
    std::cout << "refused: " << error.what() << '\n';
  }
  return 0;
}
