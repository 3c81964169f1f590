#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The sequence-at-a-time steps of the UTF-8 decoder (utf8_decode.h), which
// the vector steps (vector_decode.cc) fall back on.
namespace qorv::functor::utf8 {
// Hidden, like file-local code: the decoder's parts are not exported, and
// calls and table reads reach them directly, not through the library's
// symbol tables.
namespace [[gnu::visibility("hidden")]] decoding {

// One sequence of any kind at `bytes`, with `left` bytes in the text;
// false when it is cut short, which ends the decoding.
bool decode_one(const std::uint8_t*& bytes, std::size_t left, char16_t*& out);

// The whole text one sequence at a time, into `units` with room for
// text.size() units; returns the number of units.
std::size_t decode_scalar(std::string_view text, char16_t* units);

// The scalar steps from `bytes` to the end, `left` bytes on; returns the
// end of the units.
char16_t* decode_rest(const std::uint8_t* bytes, std::size_t left,
                      char16_t* out);

}  // namespace decoding
}  // namespace qorv::functor::utf8
