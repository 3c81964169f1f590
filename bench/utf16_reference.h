#pragma once

#include <string>
#include <string_view>

namespace row_bench {

// Decodes valid UTF-8 into 16-bit units, a character above U+FFFF into a
// surrogate pair: the elements the operator compares in "utf-8" mode, for
// the two-row check. Throws std::invalid_argument on a byte that cannot
// start a character.
std::u16string utf16_of(std::string_view utf8);

// The same, appended to `units`.
void append_utf16(std::string_view utf8, std::u16string& units);

}  // namespace row_bench
