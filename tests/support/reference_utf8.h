#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane_test {

// The 16-bit units that the "utf-8" encoding compares, decoded here with no
// help from the library, rule by rule:
// - 0x00-0x7F is one unit;
// - 0x80-0xBF (a continuation byte with no lead) and 0xF8-0xFF are skipped;
// - 0xC0-0xDF, 0xE0-0xEF and 0xF0-0xF7 take the next 1, 2 or 3 bytes,
//   whatever those are, keeping their low six bits; nothing is validated,
//   so overlong forms give their value and encoded surrogates give one unit;
// - a value above 0xFFFF (up to 0x1FFFFF) becomes a surrogate pair;
// - a sequence cut short by the end of the text gives nothing.
// The units are appended to `units`, so that a caller decoding text after
// text can keep one buffer.
inline void append_reference_utf8_units(std::string_view text,
                                        std::u16string& units) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t followers = 0;
    std::uint32_t value = 0;
    if (lead <= 0x7F) {
      value = lead;
    } else if (lead <= 0xBF || lead >= 0xF8) {
      ++at;
      continue;
    } else if (lead <= 0xDF) {
      followers = 1;
      value = lead & 0x1Fu;
    } else if (lead <= 0xEF) {
      followers = 2;
      value = lead & 0x0Fu;
    } else {
      followers = 3;
      value = lead & 0x07u;
    }
    if (text.size() - at - 1 < followers) break;
    for (std::size_t k = 1; k <= followers; ++k) {
      value = (value << 6) | (static_cast<std::uint8_t>(text[at + k]) & 0x3Fu);
    }
    if (value <= 0xFFFF) {
      units.push_back(static_cast<char16_t>(value));
    } else {
      const std::uint32_t offset = value - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
    at += 1 + followers;
  }
}

inline std::u16string reference_utf8_units(std::string_view text) {
  std::u16string units;
  append_reference_utf8_units(text, units);
  return units;
}

// The shortest UTF-8 form of a code point of up to 0x1FFFFF, surrogates
// included (U+D83D gives ED A0 BD): the way tests write characters.
inline std::string utf8_of(char32_t code_point) {
  const auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
  const std::uint32_t c = code_point;
  if (c < 0x80) return std::string(1, byte(c));
  if (c < 0x800) return {byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F))};
  if (c < 0x10000) {
    return {byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)),
            byte(0x80 | (c & 0x3F))};
  }
  return {byte(0xF0 | c >> 18), byte(0x80 | (c >> 12 & 0x3F)),
          byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F))};
}

inline std::string utf8_of(std::u32string_view code_points) {
  std::string text;
  for (const char32_t c : code_points) text += utf8_of(c);
  return text;
}

}  // namespace sorvane_test
