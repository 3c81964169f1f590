#include "shared_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace example_host {
namespace {

// The loader's description of its last failure.
std::string last_loader_error() {
  const char* message = dlerror();
  return message ? message : "unknown error";
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& path)
    : path_(path), handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    // The loader's message names the path.
    throw std::runtime_error("cannot load the library: " +
                             last_loader_error());
  }
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::symbol(const char* name) const {
  dlerror();  // forget any earlier failure
  void* const address = dlsym(handle_, name);
  if (address == nullptr) {
    throw std::runtime_error("cannot use the library: " +
                             last_loader_error());
  }
  return address;
}

}  // namespace example_host
