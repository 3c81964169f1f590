#pragma once

#include <cstddef>
#include <string_view>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace qorv::functor::utf8 {

// Whether every sequence of `text` is a three-byte one: it is not empty,
// its size is a multiple of three and every third byte from the first is a
// three-byte lead (0xE0-0xEF). The decoding takes such a text three bytes to
// a unit, whatever the two bytes after each lead hold, so unit k of it comes
// from bytes 3k to 3k + 2 alone. Most CJK text is such a text.
[[gnu::always_inline]] inline bool is_three_byte_text(std::string_view text) {
  const std::size_t size = text.size();
  if (size == 0 || size % 3 != 0) return false;
  const auto is_lead = [&text](std::size_t at) {
    return (static_cast<unsigned char>(text[at]) & 0xF0) == 0xE0;
  };
#if defined(__x86_64__)
  if (size >= 16) {
    // Sixteen bytes from a lead hold leads at lanes 0, 3, ..., 15; the
    // sixteen that end the text, which start one byte before a lead, at
    // lanes 1, 4, ..., 13. Windows 15 bytes apart cover every lead.
    const auto leads_in = [&text](std::size_t at) {
      const __m128i window =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      return _mm_movemask_epi8(_mm_cmpeq_epi8(
          _mm_and_si128(window, _mm_set1_epi8(static_cast<char>(0xF0))),
          _mm_set1_epi8(static_cast<char>(0xE0))));
    };
    constexpr int kLeadsFromALead = 0x9249;
    constexpr int kLeadsOfTheLastWindow = 0x2492;
    for (std::size_t at = 0; at + 16 < size; at += 15) {
      if ((leads_in(at) & kLeadsFromALead) != kLeadsFromALead) return false;
    }
    return (leads_in(size - 16) & kLeadsOfTheLastWindow) ==
           kLeadsOfTheLastWindow;
  }
#endif
  for (std::size_t at = 0; at < size; at += 3) {
    if (!is_lead(at)) return false;
  }
  return true;
}

// The unit of the three-byte sequence at `bytes`.
inline char16_t three_byte_unit(const char* bytes) {
  const auto byte_at = [bytes](int at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]));
  };
  return static_cast<char16_t>((byte_at(0) & 0x0F) << 12 |
                               (byte_at(1) & 0x3F) << 6 | (byte_at(2) & 0x3F));
}

}  // namespace qorv::functor::utf8
