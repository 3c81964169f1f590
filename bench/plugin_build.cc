/*
 * Loads one build of the plugin library twice over, once as an operator library and once for raw
 * symbol lookup, and configures an "EditDistance" operator for each encoding. The operators are
 * built from library_, so the constructor depends on library_ being set up first.
 * require_separate_copies compares two such builds in three steps. It checks each build's own load
 * base, then whether the two bases differ, and last whether any STB_GNU_UNIQUE name found in both
 * ELF dynamic symbol tables resolves to one address. It throws on the first failure and otherwise
 * returns a report.
 */
#include "plugin_build.h"

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <stdexcept>
#include <utility>

#include "tests/support/elf_file.h"

namespace row_bench {
namespace {

constexpr const char* kOperatorName = "EditDistance";

// Creates the operator by name and hands it a JSON configuration. `encoding` is pasted in
// unescaped, so callers pass only the fixed words "latin" and "utf-8".
example_host::OperatorHandle configured(
    const example_host::OperatorLibrary& library, const char* encoding) {
  example_host::OperatorHandle op = library.create(kOperatorName);
  op->Initialize(std::string("{\"feature_name\":\"bench\",\"encoding\":\"") +
                 encoding + "\"}");
  return op;
}

std::string hex(const void* address) {
  char text[32];
  // snprintf truncates to the 32-byte buffer and always ends it with a terminator.
  std::snprintf(text, sizeof text, "%p", address);
  return text;
}

// The load address of the object that holds `address`.
const void* object_base(const void* address) {
  Dl_info info{};
  // dladdr returns 0 for an address that lies in no loaded object; a null base is treated the same
  // way.
  if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr) {
    throw std::runtime_error("no loaded object holds " + hex(address));
  }
  return info.dli_fbase;
}

// The names that `build` defines with STB_GNU_UNIQUE binding (g++'s
// statics of inline functions and of templates): the loader keeps one
// object per such name for the whole process, even across libraries loaded
// with RTLD_LOCAL.
std::set<std::string> unique_symbol_names(const PluginBuild& build) {
  std::set<std::string> names;
  for (const auto& symbol :
       sorvane_test::ElfFile(build.path()).dynamic_symbols()) {
    // Only defined symbols count, because an undefined reference says nothing about which object
    // this copy holds.
    if (symbol.binding == STB_GNU_UNIQUE && symbol.defined) {
      names.insert(symbol.name);
    }
  }
  return names;
}

// The base of `build`'s copy, after checking that its creator lies in it.
const void* own_base(const PluginBuild& build) {
  // Resolving get_plugin_creator on this copy's own handle identifies the object. creator() then
  // calls that function, so a creator bound into the other copy throws here.
  const void* base = object_base(build.address_of("get_plugin_creator"));
  if (object_base(build.creator()) != base) {
    throw std::runtime_error(build.path() +
                             " hands out a creator from another object");
  }
  return base;
}

}  // namespace

// Members are initialized in declaration order, so library_ exists before configured() reads it
// for latin_ and utf8_. symbols_ opens the same path again.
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
  // Calls this copy's get_plugin_creator and returns the function pointer untyped, so object_base
  // can locate it.
  return reinterpret_cast<const void*>(get_plugin_creator(kOperatorName));
}

std::string require_separate_copies(const PluginBuild& after,
                                    const PluginBuild& before) {
  const void* after_base = own_base(after);
  const void* before_base = own_base(before);
  // Equal bases mean both paths were opened as the same loaded object.
  if (after_base == before_base) {
    throw std::runtime_error(after.path() + " and " + before.path() +
                             " are one loaded object");
  }
  const std::set<std::string> after_unique = unique_symbol_names(after);
  const std::set<std::string> before_unique = unique_symbol_names(before);
  // Only a name unique in both is merged; count the ones actually shared.
  int in_both = 0;
  std::string shared;
  for (const std::string& name : after_unique) {
    // A name that is unique in only one build cannot be merged, so it is skipped.
    if (before_unique.count(name) == 0) continue;
    ++in_both;
    // Each build resolves the name in its own copy; equal addresses mean the loader bound both to
    // one object.
    if (after.address_of(name.c_str()) == before.address_of(name.c_str())) {
      shared += "\n  " + name;
    }
  }
  if (!shared.empty()) {
    throw std::runtime_error(
        "the two builds share objects through STB_GNU_UNIQUE symbols; build "
        "one of them with -fno-gnu-unique (scripts/build_baseline.sh does):" +
        shared);
  }
  // For example, 12 and 9 unique names with 7 in both give "12 and 9 STB_GNU_UNIQUE symbols, 7 in
  // both, none shared."
  return "Two separate copies in this process: after at " + hex(after_base) +
         ", before at " + hex(before_base) +
         " (load addresses of the objects that hold each one's "
         "get_plugin_creator and the EditDistance creator it hands out); " +
         std::to_string(after_unique.size()) + " and " +
         std::to_string(before_unique.size()) + " STB_GNU_UNIQUE symbols, " +
         std::to_string(in_both) + " in both, none shared.";
}

}  // namespace row_bench
