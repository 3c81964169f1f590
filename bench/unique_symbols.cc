/*
 * Lists the names that a 64-bit ELF shared library defines with unique binding. ElfFile reads
 * arrays of fixed-size records at file offsets. unique_symbol_names reads the header and then the
 * section headers. It finds the first dynamic symbol table and the string table that the table
 * links to, and keeps the names of the defined unique symbols.
 */
#include "unique_symbols.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace row_bench {
namespace {

class ElfFile {
 public:
  explicit ElfFile(const std::string& path)
      : path_(path), file_(path, std::ios::binary) {}

  template <typename T>
  std::vector<T> read(std::uint64_t offset, std::uint64_t count) {
    std::vector<T> items(count);
    file_.seekg(static_cast<std::streamoff>(offset));
    // Bytes go straight into the records, so the file must share the host's byte order. A failed
    // seek or a short read leaves the stream failed, and the next line throws.
    file_.read(reinterpret_cast<char*>(items.data()),
               static_cast<std::streamsize>(count * sizeof(T)));
    if (!file_) throw std::runtime_error(path_ + ": cannot read its symbols");
    return items;
  }

 private:
  std::string path_;
  std::ifstream file_;
};

}  // namespace

std::set<std::string> unique_symbol_names(const std::string& path) {
  ElfFile file(path);
  const Elf64_Ehdr header = file.read<Elf64_Ehdr>(0, 1).front();
  // Checks the magic bytes, the 64-bit class and the section header size before any section header
  // is read with this layout.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr)) {
    throw std::runtime_error(path + ": not a 64-bit ELF file");
  }
  const auto sections = file.read<Elf64_Shdr>(header.e_shoff, header.e_shnum);
  const auto dynamic_symbols =
      std::find_if(sections.begin(), sections.end(),
                   [](const Elf64_Shdr& s) { return s.sh_type == SHT_DYNSYM; });
  if (dynamic_symbols == sections.end()) {
    throw std::runtime_error(path + ": no dynamic symbol table");
  }
  // sh_link gives the index of the string section; at() throws std::out_of_range for an index past
  // the section table.
  const Elf64_Shdr& strings = sections.at(dynamic_symbols->sh_link);
  const auto text = file.read<char>(strings.sh_offset, strings.sh_size);
  // Integer division drops any trailing partial record.
  const auto symbols = file.read<Elf64_Sym>(
      dynamic_symbols->sh_offset, dynamic_symbols->sh_size / sizeof(Elf64_Sym));
  std::set<std::string> names;
  for (const Elf64_Sym& symbol : symbols) {
    // Undefined symbols are only references, so they are skipped. Offsets past the string data are
    // also skipped.
    if (ELF64_ST_BIND(symbol.st_info) == STB_GNU_UNIQUE &&
        symbol.st_shndx != SHN_UNDEF && symbol.st_name < text.size()) {
      names.insert(&text[symbol.st_name]);
    }
  }
  return names;
}

}  // namespace row_bench
