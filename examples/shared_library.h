#pragma once

#include <string>

namespace example_host {

// A shared library loaded with dlopen and closed with dlclose when the
// holder goes. Everything obtained from the library (functions, objects it
// made, exceptions it threw) must be gone before the holder is.
class SharedLibrary {
 public:
  // Loads `path` with every symbol bound at once, so that a library that
  // cannot be fully resolved fails here rather than mid-run. Throws
  // std::runtime_error with the loader's message.
  explicit SharedLibrary(const std::string& path);
  ~SharedLibrary();

  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The exported function `name` as a `Function` pointer; throws
  // std::runtime_error when the library does not export it.
  template <typename Function>
  Function function(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

  const std::string& path() const { return path_; }

 private:
  void* symbol(const char* name) const;

  std::string path_;
  void* handle_;
};

}  // namespace example_host
