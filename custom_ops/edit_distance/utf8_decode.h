#pragma once

#include <string>
#include <string_view>

namespace qorv::functor {

// Decodes UTF-8 into 16-bit-style units held in a std::wstring: characters
// above U+FFFF become surrogate pairs. Nothing is validated: stray
// continuation bytes and 0xF8-0xFF are skipped, overlong forms give their
// value, and bytes after a lead byte give their low six bits whatever they
// are. A sequence cut short by the end of the text yields no unit; no byte at
// or past the end is read. The result never has more units than `text` has
// bytes.
std::wstring decode_utf8(std::string_view text);

}  // namespace qorv::functor
