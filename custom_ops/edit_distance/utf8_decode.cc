#include "custom_ops/edit_distance/utf8_decode.h"

#include <cstddef>
#include <cstdint>

namespace qorv::functor {
namespace {

// Bytes taken by a sequence starting with `lead`; 0 for a byte that starts
// none (continuation bytes and 0xF8-0xFF), which is skipped.
std::size_t sequence_length(std::uint8_t lead) {
  if ((lead & 0x80) == 0) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

std::uint32_t lead_bits(std::uint8_t lead, std::size_t length) {
  switch (length) {
    case 1: return lead;
    case 2: return lead & 0x1F;
    case 3: return lead & 0x0F;
    default: return lead & 0x07;
  }
}

void append_value(std::uint32_t value, std::wstring& units) {
  if (value <= 0xFFFF) {
    units.push_back(static_cast<wchar_t>(value));
    return;
  }
  const std::uint32_t offset = value - 0x10000;
  units.push_back(static_cast<wchar_t>(0xD800 + (offset >> 10)));
  units.push_back(static_cast<wchar_t>(0xDC00 + (offset & 0x3FF)));
}

}  // namespace

std::wstring decode_utf8(std::string_view text) {
  std::wstring units;
  units.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::size_t position = 0;
  while (position < size) {
    const std::size_t length = sequence_length(bytes[position]);
    if (length == 0) {
      ++position;
      continue;
    }
    if (length > size - position) break;  // cut short: no unit
    std::uint32_t value = lead_bits(bytes[position], length);
    for (std::size_t k = 1; k < length; ++k) {
      value = (value << 6) | (bytes[position + k] & 0x3F);
    }
    append_value(value, units);
    position += length;
  }
  return units;
}

}  // namespace qorv::functor
