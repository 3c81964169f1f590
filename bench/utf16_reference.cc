/*
 * Decodes UTF-8 to UTF-16 units. continuation_bytes classifies each lead byte, and append_utf16
 * gathers six bits from each byte that follows it. utf16_of wraps append_utf16 for a fresh string.
 */
#include "utf16_reference.h"

#include <stdexcept>

namespace row_bench {
namespace {

// How many continuation bytes follow `lead`; -1 when `lead` cannot start a
// character.
int continuation_bytes(unsigned char lead) {
  if (lead < 0x80) return 0;
  // Bytes 0x80 to 0xBF are continuation bytes and cannot lead a character.
  if (lead < 0xC0) return -1;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  return -1;
}

}  // namespace

std::u16string utf16_of(std::string_view utf8) {
  std::u16string units;
  append_utf16(utf8, units);
  return units;
}

void append_utf16(std::string_view utf8, std::u16string& units) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int trailing = continuation_bytes(lead);
    // The character's last byte, at i + trailing, must lie inside the input.
    if (trailing < 0 || i + static_cast<std::size_t>(trailing) >= utf8.size()) {
      throw std::invalid_argument("not valid UTF-8");
    }
    // The mask keeps the lead's payload: with two continuation bytes, 0x3F >> 2 = 0x0F keeps the
    // low four bits.
    char32_t code = trailing == 0 ? lead : lead & (0x3F >> trailing);
    for (int t = 1; t <= trailing; ++t) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + t]) & 0x3F);
    }
    i += static_cast<std::size_t>(trailing) + 1;
    if (code < 0x10000) {
      units.push_back(static_cast<char16_t>(code));
    } else {
      // A code above U+FFFF splits into two surrogates. U+1F600 becomes 0xF600, which gives 0xD800
      // + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      code -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
  }
}

}  // namespace row_bench
