/*
 * Picks the encoding once, at construction, from its name; each call then measures two texts
 * either byte by byte or through utf8_distance.
 */
#include "custom_ops/edit_distance/edit_distance_functor.h"

#include <string>

#include "absl/strings/ascii.h"
#include "custom_ops/edit_distance/sequence_edit_distance.h"
#include "custom_ops/edit_distance/utf8_distance.h"

namespace qorv::functor {

namespace {

TextEncoding encoding_named(std::string_view name) {
  std::string lowered(name);
  absl::AsciiStrToLower(&lowered);
  // Only ASCII letters are lowered, so "UTF8" selects kUtf8, while "utf_8" or "" falls back to
  // kLatin.
  return (lowered == "utf-8" || lowered == "utf8") ? kUtf8 : kLatin;
}

}  // namespace

EditDistanceFunctor::EditDistanceFunctor(std::string_view encoding)
    : encoding_(encoding_named(encoding)) {}

int EditDistanceFunctor::operator()(std::string_view a, std::string_view b) {
  if (encoding_ == kLatin) return edit_distance<std::string_view>(a, b);
  return utf8_distance(a, b);
}

}  // namespace qorv::functor
