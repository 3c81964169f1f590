#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "custom_ops/edit_distance/edit_distance_functor.h"
#include "gtest/gtest.h"
#include "support/reference_utf8.h"
#include "support/two_row_edit_distance.h"

namespace sorvane_test {

enum class Encoding { kLatin, kUtf8 };

inline const char* encoding_name(Encoding encoding) {
  return encoding == Encoding::kLatin ? "latin" : "utf-8";
}

// The two-row algorithm over the bytes, or over the reference decoding.
inline int oracle_distance(Encoding encoding, std::string_view a,
                           std::string_view b) {
  if (encoding == Encoding::kLatin) return two_row_edit_distance(a, b);
  return two_row_edit_distance(reference_utf8_units(a),
                               reference_utf8_units(b));
}

// The text with every byte outside printable ASCII (and the backslash)
// written as \xNN, cut after `limit` bytes.
inline std::string escaped(std::string_view text, std::size_t limit = 160) {
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown.push_back(static_cast<char>(byte));
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      shown += code;
    }
  }
  if (text.size() > limit) {
    shown += "... (" + std::to_string(text.size()) + " bytes)";
  }
  return shown;
}

// A heap copy of exactly the text's bytes, with no terminator, so that
// AddressSanitizer reports a read past either end of the text.
class ExactCopy {
 public:
  explicit ExactCopy(std::string_view text)
      : bytes_(new char[text.size()]), size_(text.size()) {
    if (size_ > 0) std::memcpy(bytes_.get(), text.data(), size_);
  }

  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

// The functor configured with `encoding` gives `expected` for (a, b) and for
// (b, a).
inline testing::AssertionResult gives_distance(Encoding encoding,
                                               std::string_view a,
                                               std::string_view b,
                                               int expected) {
  const ExactCopy a_copy(a);
  const ExactCopy b_copy(b);
  qorv::functor::EditDistanceFunctor distance(encoding_name(encoding));
  const int forward = distance(a_copy.view(), b_copy.view());
  const int backward = distance(b_copy.view(), a_copy.view());
  if (forward == expected && backward == expected) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << encoding_name(encoding) << ": expected " << expected << ", got "
         << forward << " for (a, b) and " << backward << " for (b, a)\n  a ("
         << a.size() << " bytes) = " << escaped(a) << "\n  b (" << b.size()
         << " bytes) = " << escaped(b);
}

inline testing::AssertionResult agrees_with_oracle(Encoding encoding,
                                                   std::string_view a,
                                                   std::string_view b) {
  return gives_distance(encoding, a, b, oracle_distance(encoding, a, b));
}

inline testing::AssertionResult agrees_in_both_encodings(std::string_view a,
                                                         std::string_view b) {
  testing::AssertionResult latin = agrees_with_oracle(Encoding::kLatin, a, b);
  if (!latin) return latin;
  return agrees_with_oracle(Encoding::kUtf8, a, b);
}

}  // namespace sorvane_test
