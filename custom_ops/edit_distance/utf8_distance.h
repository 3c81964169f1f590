#pragma once

#include <string_view>

namespace qorv::functor {

// The edit distance between the decoded units of two UTF-8 texts (see
// utf8_decode.h): the same number as the two-row algorithm over
// decode_utf8(a) and decode_utf8(b). Texts whose differing middles are all
// ASCII are compared as bytes; others are decoded into 16-bit units. A
// pair of texts of at most 1,024 bytes each whose shorter side, without the
// common prefix and suffix, has at most 64 units allocates nothing.
int utf8_distance(std::string_view a, std::string_view b);

}  // namespace qorv::functor
