#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "custom_ops/edit_distance/utf8/utf8_decode.h"

namespace qorv::functor {

// The library's decoding (decode_utf8_units) of `text` as a std::wstring,
// for the tests and the benchmarks; the library itself never builds one.
inline std::wstring decode_utf8(std::string_view text) {
  const std::unique_ptr<char16_t[]> units(
      new char16_t[text.size() + utf8::kDecodePadding]);
  const std::size_t count = utf8::decode_utf8_units(text, units.get());
  return std::wstring(units.get(), units.get() + count);
}

}  // namespace qorv::functor
