#include "custom_ops/edit_distance/utf8_decode.h"

#include <cstdint>
#include <memory>

namespace qorv::functor {
namespace {

// Bytes taken by a sequence starting with `lead`; 1 for a byte that starts
// none (continuation bytes and 0xF8-0xFF), which is skipped alone.
std::size_t bytes_taken(std::uint8_t lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::uint32_t continuation(std::uint8_t byte) { return byte & 0x3F; }

}  // namespace

std::size_t decode_utf8_units(std::string_view text, char16_t* units) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = bytes + text.size();
  char16_t* out = units;
  // One branch per sequence, in order of how common each class is; within
  // a text of one script the branches are predicted.
  while (bytes < end) {
    const std::uint32_t lead = *bytes;
    const std::size_t left = static_cast<std::size_t>(end - bytes);
    if (lead < 0x80) {
      *out++ = static_cast<char16_t>(lead);
      bytes += 1;
    } else if ((lead & 0xF0) == 0xE0) {
      if (left < 3) break;
      *out++ = static_cast<char16_t>(((lead & 0x0F) << 12) |
                                     (continuation(bytes[1]) << 6) |
                                     continuation(bytes[2]));
      bytes += 3;
    } else if ((lead & 0xE0) == 0xC0) {
      if (left < 2) break;
      *out++ = static_cast<char16_t>(((lead & 0x1F) << 6) |
                                     continuation(bytes[1]));
      bytes += 2;
    } else if ((lead & 0xF8) == 0xF0) {
      if (left < 4) break;
      const std::uint32_t value =
          ((lead & 0x07) << 18) | (continuation(bytes[1]) << 12) |
          (continuation(bytes[2]) << 6) | continuation(bytes[3]);
      if (value <= 0xFFFF) {
        *out++ = static_cast<char16_t>(value);
      } else {
        const std::uint32_t offset = value - 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (offset >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
      }
      bytes += 4;
    } else {
      bytes += 1;  // starts no sequence: skipped
    }
  }
  return static_cast<std::size_t>(out - units);
}

std::wstring decode_utf8(std::string_view text) {
  const std::unique_ptr<char16_t[]> units(new char16_t[text.size()]);
  const std::size_t count = decode_utf8_units(text, units.get());
  return std::wstring(units.get(), units.get() + count);
}

bool is_sequence_boundary(std::string_view text, std::size_t position) {
  for (std::size_t back = 1; back <= 3 && back <= position; ++back) {
    const auto byte = static_cast<std::uint8_t>(text[position - back]);
    if (bytes_taken(byte) > back) return false;
  }
  return true;
}

}  // namespace qorv::functor
