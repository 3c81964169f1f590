#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorv::functor {

// Decodes UTF-8 into 16-bit-style units: characters above U+FFFF become
// surrogate pairs. Nothing is validated: stray continuation bytes and
// 0xF8-0xFF are skipped, overlong forms give their value, and bytes after a
// lead byte give their low six bits whatever they are. A sequence cut short
// by the end of the text yields no unit and ends the decoding; no byte at
// or past the end is read. The result never has more units than `text` has
// bytes.
std::wstring decode_utf8(std::string_view text);

// The same decoding into `units`, which has room for text.size() units;
// returns the number of units written.
std::size_t decode_utf8_units(std::string_view text, char16_t* units);

// Whether the decoding of any text that holds `text[0, position)` reaches
// `position` as the start of a sequence (or the end): no lead byte among
// the three bytes before it takes bytes at or past it. The units decoded
// before such a position depend on the bytes before it alone, and those
// after it on the bytes from it on.
bool is_sequence_boundary(std::string_view text, std::size_t position);

}  // namespace qorv::functor
