#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qorv::functor::utf8 {

// Whether every byte of `text` is below 0x80; such a text decodes to units
// equal to its bytes. Reads whole words, the last one overlapping the one
// before, so that short texts take a load or three and no byte loop; a text
// of more than two words stops at the first word that holds another byte.
[[gnu::always_inline]] inline bool is_ascii(std::string_view text) {
  const auto load = [&text](std::size_t at, auto word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    return static_cast<std::uint64_t>(word);
  };
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  const std::size_t size = text.size();
  std::uint64_t all = 0;
  // Laid out for short texts, the most common.
  if (__builtin_expect(size > 16, 0)) {
    // Text in another script fails at its first word.
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      if ((load(i, all) & kHighBits) != 0) return false;
    }
    all = load(size - 8, all);
  } else if (size >= 8) {
    all = load(0, all) | load(size - 8, all);
  } else if (size >= 4) {
    all = load(0, std::uint32_t{}) | load(size - 4, std::uint32_t{});
  } else if (size != 0) {
    // The first, middle and last bytes cover one to three.
    all = load(0, std::uint8_t{}) | load(size / 2, std::uint8_t{}) |
          load(size - 1, std::uint8_t{});
  }
  return (all & kHighBits) == 0;
}

}  // namespace qorv::functor::utf8
