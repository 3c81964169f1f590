#include "custom_ops/edit_distance/utf8/scalar_decode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "custom_ops/edit_distance/utf8/four_byte_sequence.h"
#include "custom_ops/edit_distance/utf8/utf8_decode.h"

namespace qorv::functor::utf8 {
namespace [[gnu::visibility("hidden")]] decoding {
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

// How the one-or-two-byte step treats a lead byte: ASCII and two-byte
// leads without a branch on which of the two, everything else by the
// general step.
enum LeadKind : std::uint8_t { kOneOrTwo, kOther };

constexpr std::array<LeadKind, 256> lead_kinds() {
  std::array<LeadKind, 256> kinds{};
  for (int byte = 0; byte < 256; ++byte) {
    kinds[byte] =
        (byte < 0x80 || (byte >= 0xC0 && byte < 0xE0)) ? kOneOrTwo : kOther;
  }
  return kinds;
}

constexpr std::array<LeadKind, 256> kLeadKinds = lead_kinds();

}  // namespace

// One sequence of any kind at `bytes`, with `left` bytes in the text;
// false when it is cut short, which ends the decoding.
bool decode_one(const std::uint8_t*& bytes, std::size_t left, char16_t*& out) {
  const std::uint32_t lead = bytes[0];
  const std::size_t length = bytes_taken(static_cast<std::uint8_t>(lead));
  if (length > left) return false;
  switch (length) {
    case 1:
      if (lead < 0x80) *out++ = static_cast<char16_t>(lead);
      break;
    case 2:
      *out++ =
          static_cast<char16_t>(((lead & 0x1F) << 6) | continuation(bytes[1]));
      break;
    case 3:
      *out++ = static_cast<char16_t>(((lead & 0x0F) << 12) |
                                     (continuation(bytes[1]) << 6) |
                                     continuation(bytes[2]));
      break;
    default:
      out += four_byte_sequence_units(bytes, out);
  }
  bytes += length;
  return true;
}

namespace {

// One scalar step at `bytes`, `left` bytes before the end: false when the
// decoding ends there.
[[gnu::always_inline]] inline bool scalar_step(const std::uint8_t*& bytes,
                                               std::size_t left,
                                               char16_t*& out) {
  const std::uint32_t lead = bytes[0];
  if (left >= 2 && kLeadKinds[lead] == kOneOrTwo) {
    // ASCII or a two-byte sequence, chosen without a branch: texts that
    // mix the two at random would mispredict one.
    const bool two = lead >= 0xC0;
    const std::uint32_t pair = ((lead & 0x1F) << 6) | continuation(bytes[1]);
    *out++ = static_cast<char16_t>(two ? pair : lead);
    bytes += two ? 2 : 1;
    return true;
  }
  if (left >= 3 && (lead & 0xF0) == 0xE0) {
    *out++ = static_cast<char16_t>(((lead & 0x0F) << 12) |
                                   (continuation(bytes[1]) << 6) |
                                   continuation(bytes[2]));
    bytes += 3;
    return true;
  }
  if (left >= 4 && (lead & 0xF8) == 0xF0) {
    out += four_byte_sequence_units(bytes, out);
    bytes += 4;
    return true;
  }
  return decode_one(bytes, left, out);
}

}  // namespace

std::size_t decode_scalar(std::string_view text, char16_t* units) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = bytes + text.size();
  char16_t* out = units;
  while (bytes < end &&
         scalar_step(bytes, static_cast<std::size_t>(end - bytes), out)) {
  }
  return static_cast<std::size_t>(out - units);
}

// The scalar steps from `bytes` to the end, `left` bytes on; returns the
// end of the units. Out of line, so that the wide steps before it keep
// their values in registers.
[[gnu::noinline]] char16_t* decode_rest(const std::uint8_t* bytes,
                                        std::size_t left, char16_t* out) {
  const std::uint8_t* const end = bytes + left;
  while (bytes < end &&
         scalar_step(bytes, static_cast<std::size_t>(end - bytes), out)) {
  }
  return out;
}

}  // namespace decoding

using decoding::bytes_taken;
using decoding::decode_scalar;

std::size_t decode_utf8_units_by_sequence(std::string_view text,
                                          char16_t* units) {
  return decode_scalar(text, units);
}

bool decodes_to_no_unit(std::string_view text) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::uint8_t lead = bytes[at];
    if (lead < 0x80) return false;
    const std::size_t length = bytes_taken(lead);
    // Only a lead byte takes more than one; the others are skipped.
    if (length > 1) return length > text.size() - at;
  }
  return true;
}

}  // namespace qorv::functor::utf8
