#pragma once

#include <cstdint>
#include <string_view>

namespace qorv::functor {

enum TextEncoding : std::int32_t {
  kLatin = 0,  // texts compared byte by byte
  kUtf8 = 1,   // texts decoded from UTF-8 and compared unit by unit
};

// Computes the edit distance of two texts in the configured encoding.
class EditDistanceFunctor {
 public:
  // "utf-8" and "utf8" in any ASCII letter case select kUtf8; every other
  // text, the empty one included, selects kLatin.
  explicit EditDistanceFunctor(std::string_view encoding);

  int operator()(std::string_view a, std::string_view b);

  TextEncoding encoding() const { return encoding_; }

 private:
  TextEncoding encoding_;
};

}  // namespace qorv::functor
