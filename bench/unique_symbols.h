#pragma once

#include <set>
#include <string>

namespace row_bench {

// The names that the shared library at `path` defines with STB_GNU_UNIQUE
// binding (g++'s statics of inline functions and of templates). The loader
// keeps one object per such name for the whole process, even across
// libraries loaded with RTLD_LOCAL. Reads the file's dynamic symbol table;
// throws std::runtime_error when it is not a 64-bit ELF file.
std::set<std::string> unique_symbol_names(const std::string& path);

}  // namespace row_bench
