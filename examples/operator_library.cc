/*
 * Wraps a loaded plug-in library behind its four C entry points, which are looked up once during
 * construction, so a missing one fails before any operator is made. operator_names copies the
 * registry's names and hands the array back through free_register_names. create turns a name into
 * a new operator owned by a releaser that calls destroy_plugin.
 */
#include "operator_library.h"

#include <stdexcept>

namespace example_host {
namespace {

// The names array of get_register_names, handed back through
// free_register_names however the caller leaves.
class RegisteredNames {
 public:
  using FreeFunc = void (*)(const char**);

  RegisteredNames(const char** names, std::size_t count, FreeFunc release)
      : names_(names), count_(count), release_(release) {}
  // Frees the array whether copies() returns or throws.
  ~RegisteredNames() { release_(names_); }

  // A copy would free the same array twice.
  RegisteredNames(const RegisteredNames&) = delete;
  RegisteredNames& operator=(const RegisteredNames&) = delete;

  // Copies of the texts, which belong to the library's registry.
  std::vector<std::string> copies() const {
    return std::vector<std::string>(names_, names_ + count_);
  }

 private:
  const char** names_;
  std::size_t count_;
  FreeFunc release_;
};

}  // namespace

// Members are initialized in declaration order, with library_ first, so every lookup runs on the
// loaded library.
OperatorLibrary::OperatorLibrary(const std::string& path)
    : library_(path),
      get_register_names_(
          library_.function<GetNamesFunc>("get_register_names")),
      free_register_names_(
          library_.function<FreeNamesFunc>("free_register_names")),
      get_plugin_creator_(
          library_.function<GetCreatorFunc>("get_plugin_creator")),
      destroy_plugin_(
          library_.function<OperatorReleaser::DestroyFunc>("destroy_plugin")) {
}

std::vector<std::string> OperatorLibrary::operator_names() const {
  std::size_t count = 0;
  const char** names = get_register_names_(&count);
  const RegisteredNames held(names, count, free_register_names_);
  return held.copies();
}

OperatorHandle OperatorLibrary::create(const std::string& name) const {
  // A null creator means nothing is registered under `name`.
  const qorv::CreateFunc create_op = get_plugin_creator_(name.c_str());
  if (create_op == nullptr) {
    throw std::runtime_error(path() + " offers no operator named \"" + name +
                             "\"");
  }
  // Owned before the null check, so destroy_plugin is bound from the start.
  OperatorHandle op(create_op(), OperatorReleaser(destroy_plugin_));
  if (!op) {
    throw std::runtime_error(path() + ": the creator of \"" + name +
                             "\" made no operator");
  }
  return op;
}

}  // namespace example_host
