// Closing the only handle of the library unloads it: its registry and
// other statics go, and loading the path again maps the file as it is
// then, so a host can replace the library while it runs. The file itself
// carries nothing that makes the loader keep it for good.
//
// This program is not linked with the library (a linked library is never
// unloaded); it reaches it through dlopen only, as a host does.
#include <dlfcn.h>
#include <elf.h>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/op_registry.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/elf_file.h"

namespace {

using testing::ElementsAre;

// One dlopen handle of the library, closed when the holder goes.
class LoadedLibrary {
 public:
  LoadedLibrary()
      : handle_(dlopen(SORVANE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
  }
  ~LoadedLibrary() { dlclose(handle_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // The exported function `name`, typed like its declaration `Declared`.
  template <typename Declared>
  Declared* function(const char* name) const {
    void* const address = dlsym(handle_, name);
    if (address == nullptr) {
      throw std::runtime_error(std::string("the library lacks ") + name);
    }
    return reinterpret_cast<Declared*>(address);
  }

  std::vector<std::string> operator_names() const {
    const auto list = function<decltype(get_register_names)>(
        "get_register_names");
    const auto release = function<decltype(free_register_names)>(
        "free_register_names");
    std::size_t count = 0;
    const char** names = list(&count);
    std::vector<std::string> copies(names, names + count);
    release(names);
    return copies;
  }

 private:
  void* handle_;
};

// Whether the library is in this process; asks without loading it.
bool is_loaded() {
  void* const handle = dlopen(SORVANE_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);  // the look-up took a reference
  return handle != nullptr;
}

TEST(LibraryUnload, ClosingTheOnlyHandleUnloadsItAndItLoadsAgain) {
  ASSERT_FALSE(is_loaded());
  {
    const LoadedLibrary library;
    EXPECT_THAT(library.operator_names(), ElementsAre("EditDistance"));
  }
  EXPECT_FALSE(is_loaded());
  const LoadedLibrary again;
  EXPECT_THAT(again.operator_names(), ElementsAre("EditDistance"));
}

// Configuring (which logs), computing rows in both encodings on this
// thread and a refused row (an exception out of the library) leave nothing
// behind that keeps the library loaded.
TEST(LibraryUnload, UnloadsAfterItsOperatorsHaveRun) {
  ASSERT_FALSE(is_loaded());
  {
    const LoadedLibrary library;
    const auto creator = library.function<decltype(get_plugin_creator)>(
        "get_plugin_creator")("EditDistance");
    const auto destroy =
        library.function<decltype(destroy_plugin)>("destroy_plugin");
    ASSERT_NE(creator, nullptr);
    struct Row {
      const char* config;
      const char* a;
      const char* b;
      int distance;
    };
    for (const Row& row :
         {Row{R"({"feature_name":"f"})", "kitten", "sitting", 3},
          Row{R"({"feature_name":"f","encoding":"utf-8"})",
              "\xE6\x97\xA5\xE6\x9C\xAC",
              "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 1}}) {
      qorv::IFeatureOP* const op = creator();
      op->Initialize(row.config);
      std::vector<int> out;
      EXPECT_EQ(op->ProcessWithInt32Outputs(
                    {std::optional<std::string>(row.a),
                     std::optional<std::string>(row.b)},
                    out),
                0);
      EXPECT_THAT(out, ElementsAre(row.distance));
      EXPECT_THROW(op->ProcessWithInt32Outputs(
                       {std::optional<int>(1), std::optional<int>(2)}, out),
                   std::runtime_error);
      destroy(op);
    }
  }
  EXPECT_FALSE(is_loaded());
}

// g++ gives inline and template statics GNU unique binding unless told
// not to, and the loader never unloads an object that defines one.
TEST(LibraryFile, HasNoSymbolOrFlagThatKeepsItLoaded) {
  const sorvane_test::ElfFile file(SORVANE_LIBRARY_PATH);
  const std::vector<sorvane_test::ElfFile::Symbol> symbols =
      file.dynamic_symbols();
  std::vector<std::string> unique;
  bool lists_entry_point = false;
  for (const auto& symbol : symbols) {
    if (symbol.binding == STB_GNU_UNIQUE) unique.push_back(symbol.name);
    lists_entry_point |= symbol.name == "get_register_names";
  }
  EXPECT_TRUE(lists_entry_point) << "read " << symbols.size() << " symbols";
  EXPECT_THAT(unique, ElementsAre());
  EXPECT_EQ(file.flags_1() & DF_1_NODELETE, 0u);
}

}  // namespace
