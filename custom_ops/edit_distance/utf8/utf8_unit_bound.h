#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qorv::functor::utf8 {

// At least as many units as decode_utf8_units makes of `text`, and exactly
// as many for valid UTF-8: each unit starts at a byte that is no
// continuation byte, and a four-byte lead (0xF0 and up) may start two.
// Reads eight bytes at a time.
inline std::size_t max_decoded_units(std::string_view text) {
  constexpr std::uint64_t kLowBits = 0x0101010101010101;
  constexpr std::uint64_t kLowHalves = 0x00FF00FF00FF00FF;
  // Per byte lane, 0 to 2 starts of the eight bytes of `word`.
  const auto starts_in = [](std::uint64_t word) {
    const std::uint64_t bit7 = (word >> 7) & kLowBits;
    const std::uint64_t bit6 = (word >> 6) & kLowBits;
    const std::uint64_t continuation = bit7 & ~bit6;
    const std::uint64_t four_byte_lead =
        bit7 & bit6 & (word >> 5) & (word >> 4) & kLowBits;
    return (kLowBits ^ continuation) + four_byte_lead;
  };
  // Adds the lanes, which hold at most 254 each.
  const auto lane_sum = [](std::uint64_t lanes) {
    const std::uint64_t halves =
        (lanes & kLowHalves) + ((lanes >> 8) & kLowHalves);
    return static_cast<std::size_t>((halves * 0x0001000100010001) >> 48);
  };
  constexpr std::size_t kWordsPerSum = 127;  // 2 * 127 fits a lane
  std::size_t units = 0;
  std::size_t at = 0;
  while (at + 8 <= text.size()) {
    std::uint64_t lanes = 0;
    for (std::size_t words = 0; words < kWordsPerSum && at + 8 <= text.size();
         ++words, at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      lanes += starts_in(word);
    }
    units += lane_sum(lanes);
  }
  for (; at < text.size(); ++at) {
    units += lane_sum(starts_in(static_cast<unsigned char>(text[at])) & 0xFF);
  }
  return units;
}

}  // namespace qorv::functor::utf8
