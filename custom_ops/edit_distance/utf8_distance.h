#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qorv::functor {

// The edit distance between the decoded units of two UTF-8 texts (see
// utf8_decode.h): the same number as the two-row algorithm over
// decode_utf8(a) and decode_utf8(b). Texts whose differing middles are all
// ASCII are compared as bytes; others are decoded into 16-bit units. A
// pair of texts of at most 1,024 bytes each whose shorter side, without the
// common prefix and suffix, has at most 64 units allocates nothing.
int utf8_distance(std::string_view a, std::string_view b);

// Two texts of up to this many bytes together take their decoded units and
// tables from the allocator: at most about 56 KiB, which a thread's
// allocator may keep for later. Longer ones map pages for the call.
inline constexpr std::size_t kUtf8HeapBytes = 6 * 1024;

// Whether every byte of `text` is below 0x80; such a text decodes to units
// equal to its bytes. Reads whole words, the last one overlapping the one
// before, so that short texts take a load or two and no byte loop.
inline bool is_ascii(std::string_view text) {
  const auto load = [&text](std::size_t at, auto word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    return static_cast<std::uint64_t>(word);
  };
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  const std::size_t size = text.size();
  std::uint64_t all = 0;
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) all |= load(i, all);
    all |= load(size - 8, all);
  } else if (size >= 4) {
    all = load(0, std::uint32_t{}) | load(size - 4, std::uint32_t{});
  } else {
    for (std::size_t i = 0; i < size; ++i) all |= load(i, std::uint8_t{});
  }
  return (all & kHighBits) == 0;
}

}  // namespace qorv::functor
