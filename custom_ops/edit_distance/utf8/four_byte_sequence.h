#pragma once

#include <cstdint>

namespace qorv::functor::utf8 {

// The units of the four bytes at `bytes`, read as a four-byte sequence (a
// lead's low three bits, then the low six of each byte after it): a
// surrogate pair for a value above 0xFFFF, else the one unit of an
// overlong form. Writes two units whatever their number, chosen without a
// branch (the second lands where the next unit goes when it does not
// count), and returns how many count.
inline int four_byte_sequence_units(const std::uint8_t* bytes,
                                    char16_t* out) {
  const std::uint32_t value =
      (std::uint32_t{bytes[0]} & 0x07) << 18 |
      (std::uint32_t{bytes[1]} & 0x3F) << 12 |
      (std::uint32_t{bytes[2]} & 0x3F) << 6 | (std::uint32_t{bytes[3]} & 0x3F);
  const bool pair = value > 0xFFFF;
  const std::uint32_t offset = value - 0x10000;
  out[0] = static_cast<char16_t>(pair ? 0xD800 + (offset >> 10) : value);
  out[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  return pair ? 2 : 1;
}

}  // namespace qorv::functor::utf8
