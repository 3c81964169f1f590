#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "custom_ops/edit_distance/processor/processor_builds.h"

namespace qorv::functor::utf8 {

// Room beyond text.size() units that decode_utf8_units may write to: it
// stores units 8 at a time.
inline constexpr std::size_t kDecodePadding = 16;

// Decodes UTF-8 into 16-bit-style units: characters above U+FFFF become
// surrogate pairs. Nothing is validated: stray continuation bytes and
// 0xF8-0xFF are skipped, overlong forms give their value, and bytes after a
// lead byte give their low six bits whatever they are. A sequence cut short
// by the end of the text yields no unit and ends the decoding; no byte at
// or past the end is read. A text never decodes to more units than it has
// bytes.
//
// `units` has room for as many units as `text` decodes to plus
// kDecodePadding: max_decoded_units(text) (utf8_unit_bound.h) or
// text.size() units, plus the padding, suffice. It writes nothing beyond
// kDecodePadding units past the last unit it decodes. Returns the number
// of units decoded.
std::size_t decode_utf8_units(std::string_view text, char16_t* units);

// A build of decode_utf8_units for one instruction set, and whether this
// processor runs it.
using DecoderBuild =
    processor::Build<std::size_t (*)(std::string_view, char16_t*)>;

// How many builds of the decoder there are for this target.
#if defined(__x86_64__)
inline constexpr std::size_t kDecoderBuilds = 2;
#else
inline constexpr std::size_t kDecoderBuilds = 1;
#endif

// The builds of decode_utf8_units, widest steps first: the table that it
// picks from (processor::picked_build) and the tests run. The last runs
// everywhere.
std::array<DecoderBuild, kDecoderBuilds> decoder_builds();

// The same decoding one sequence at a time, into `units` with room for
// text.size() units and no more: for texts of a few bytes, where the wide
// steps cost more than the sequences they decode.
std::size_t decode_utf8_units_by_sequence(std::string_view text,
                                          char16_t* units);

// Whether `text` decodes to no unit: it holds only bytes that start no
// sequence, up to its end or to a sequence that its end cuts short. Reads
// no further than the first byte that starts a sequence.
bool decodes_to_no_unit(std::string_view text);

// Whether the decoding of any text that holds `text[0, position)` reaches
// `position` as the start of a sequence (or the end): no lead byte among
// the three bytes before it takes bytes at or past it. The units decoded
// before such a position depend on the bytes before it alone, and those
// after it on the bytes from it on.
inline bool is_sequence_boundary(std::string_view text, std::size_t position) {
  // Bytes taken by a sequence that starts `back` bytes earlier exceed
  // `back`: two-byte leads one back, three-byte two back, four-byte three.
  const auto byte_at = [&](std::size_t back) {
    return static_cast<unsigned char>(text[position - back]);
  };
  if (position >= 1 && byte_at(1) >= 0xC0 && byte_at(1) < 0xF8) return false;
  if (position >= 2 && byte_at(2) >= 0xE0 && byte_at(2) < 0xF8) return false;
  if (position >= 3 && byte_at(3) >= 0xF0 && byte_at(3) < 0xF8) return false;
  return true;
}

}  // namespace qorv::functor::utf8
