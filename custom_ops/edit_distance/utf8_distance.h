#pragma once

#include <cstddef>
#include <string_view>

#include "custom_ops/edit_distance/sequence_edit_distance.h"
#include "custom_ops/edit_distance/utf8/ascii_text.h"

namespace qorv::functor {

// Two ASCII texts of up to this many bytes together take the byte
// distance inline; longer pairs are looked at out of line.
inline constexpr std::size_t kInlineAsciiBytes = 6 * 1024;

// utf8_distance for pairs that are not two short ASCII texts: long ASCII
// pairs are compared as bytes; other pairs are decoded.
int decoding_utf8_distance(std::string_view a, std::string_view b);

// The edit distance between the decoded units of two UTF-8 texts (see
// utf8_decode.h): the same number as the two-row algorithm over the units
// that decode_utf8_units gives for a and b. ASCII decodes to units equal
// to its bytes, so two short ASCII texts take the byte distance of "latin"
// mode here, at about its cost. Other pairs lose their common bytes first.
// Differing middles of one character or none each are compared by those
// units alone, other middles that are all ASCII as bytes, and middles of a
// few bytes decode one sequence at a time; short texts that start with a
// three-byte character are cut at whole sequences when they hold nothing
// else, else decoded whole. Decoded texts are compared as 16-bit units. A
// pair of texts of at most 1,024 bytes each whose shorter side, without
// the common prefix and suffix, has at most 64 units allocates nothing.
inline int utf8_distance(std::string_view a, std::string_view b) {
  if (a.size() + b.size() <= kInlineAsciiBytes && utf8::is_ascii(a) && utf8::is_ascii(b)) {
    return edit_distance<std::string_view>(a, b);
  }
  return decoding_utf8_distance(a, b);
}

}  // namespace qorv::functor
