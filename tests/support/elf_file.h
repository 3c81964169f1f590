#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane_test {

// What the dynamic loader reads from a 64-bit ELF shared object about
// unloading it: its dynamic symbols with their bindings, and the DT_FLAGS_1
// word of its dynamic section. Every read is bounds-checked; a file that
// is not such an object throws std::runtime_error.
class ElfFile {
 public:
  struct Symbol {
    std::string name;
    unsigned binding;  // STB_LOCAL, STB_GLOBAL, STB_WEAK, STB_GNU_UNIQUE...
    bool defined;      // in this object, not only referred to
  };

  explicit ElfFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(file),
                  std::istreambuf_iterator<char>());
    const auto header = read<Elf64_Ehdr>(0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
      throw std::runtime_error(path + " is not a 64-bit ELF file");
    }
    for (std::size_t k = 0; k < header.e_shnum; ++k) {
      sections_.push_back(
          read<Elf64_Shdr>(header.e_shoff + k * sizeof(Elf64_Shdr)));
    }
  }

  std::vector<Symbol> dynamic_symbols() const {
    std::vector<Symbol> symbols;
    for (const Elf64_Shdr& table : sections_of_type(SHT_DYNSYM)) {
      const Elf64_Shdr& names = section(table.sh_link);
      for (std::size_t offset = 0; offset < table.sh_size;
           offset += sizeof(Elf64_Sym)) {
        const auto symbol = read<Elf64_Sym>(table.sh_offset + offset);
        symbols.push_back({text_at(names.sh_offset + symbol.st_name),
                           ELF64_ST_BIND(symbol.st_info),
                           symbol.st_shndx != SHN_UNDEF});
      }
    }
    return symbols;
  }

  // DT_FLAGS_1 (DF_1_NODELETE and others); 0 when the object has none.
  std::uint64_t flags_1() const {
    for (const Elf64_Shdr& dynamic : sections_of_type(SHT_DYNAMIC)) {
      for (std::size_t offset = 0; offset < dynamic.sh_size;
           offset += sizeof(Elf64_Dyn)) {
        const auto entry = read<Elf64_Dyn>(dynamic.sh_offset + offset);
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_FLAGS_1) return entry.d_un.d_val;
      }
    }
    return 0;
  }

 private:
  template <typename T>
  T read(std::size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) {
      throw std::runtime_error("ELF read past the end of the file");
    }
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }

  std::string text_at(std::size_t offset) const {
    if (offset >= bytes_.size()) {
      throw std::runtime_error("ELF name past the end of the file");
    }
    const std::size_t end = bytes_.find('\0', offset);
    if (end == std::string::npos) {
      throw std::runtime_error("ELF name without its terminator");
    }
    return bytes_.substr(offset, end - offset);
  }

  const Elf64_Shdr& section(std::size_t index) const {
    if (index >= sections_.size()) {
      throw std::runtime_error("ELF section index out of range");
    }
    return sections_[index];
  }

  std::vector<Elf64_Shdr> sections_of_type(std::uint32_t type) const {
    std::vector<Elf64_Shdr> found;
    for (const Elf64_Shdr& candidate : sections_) {
      if (candidate.sh_type == type) found.push_back(candidate);
    }
    return found;
  }

  std::string bytes_;
  std::vector<Elf64_Shdr> sections_;
};

}  // namespace sorvane_test
