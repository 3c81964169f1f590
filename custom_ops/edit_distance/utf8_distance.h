#pragma once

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

// Whether every byte of `text` is below 0x80; such a text decodes to units
// equal to its bytes.
inline bool is_ascii(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::uint64_t all = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    all |= word;
  }
  for (; i < text.size(); ++i) all |= static_cast<std::uint8_t>(text[i]);
  return (all & kHighBits) == 0;
}

}  // namespace qorv::functor
