#pragma once

#include <cstddef>
#include <string_view>

namespace qorv::functor::utf8 {
// Hidden, like file-local code: the decoder's parts are not exported, and
// calls and table reads reach them directly, not through the library's
// symbol tables.
namespace [[gnu::visibility("hidden")]] decoding {

#if defined(__x86_64__)
// The UTF-8 decoder (utf8_decode.h) by SSSE3 steps of 16 to 48 bytes,
// chosen by the text's size; only for processors with SSSE3.
std::size_t decode_wide(std::string_view text, char16_t* units);
#endif

}  // namespace decoding
}  // namespace qorv::functor::utf8
