// The distance functor, byte-wise and over decoded UTF-8, against the plain
// two-row algorithm on two texts made from the input; the UTF-8 units come
// from the tests' own reference decoder, not from the library.
//
// Input: byte 0 chooses how the texts are made; bytes 1-2 (little-endian),
// reduced modulo the bytes left, give the length of the first text, which
// follows. Even first byte: the second text is the rest of the input. Odd:
// the second text is the first one changed by the edits that the rest of the
// input describes, three bytes each (operation, position, byte). Edited
// texts keep the distance small beside the lengths, which reaches the
// banded paths of a fast kernel that two unrelated texts rarely do.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "custom_ops/edit_distance/edit_distance_functor.h"
#include "fuzz/fuzz_input.h"
#include "support/reference_utf8.h"
#include "support/two_row_edit_distance.h"

namespace {

using sorvane_fuzz::fail;
using sorvane_fuzz::FuzzInput;

std::string edited(std::string text, FuzzInput& input) {
  while (input.remaining() > 0) {
    const std::uint8_t operation = input.byte() % 3;
    const std::size_t position = input.number(2);
    const char value = static_cast<char>(input.byte());
    if (operation == 0) {
      text.insert(text.begin() + position % (text.size() + 1), value);
    } else if (text.empty()) {
      continue;
    } else if (operation == 1) {
      text.erase(position % text.size(), 1);
    } else {
      text[position % text.size()] = value;
    }
  }
  return text;
}

// A heap copy of exactly the text's bytes, with no terminator, so that
// AddressSanitizer reports any read past either end of the text.
class ExactCopy {
 public:
  explicit ExactCopy(const std::string& text)
      : bytes_(new char[text.size()]), size_(text.size()) {
    std::memcpy(bytes_.get(), text.data(), size_);
  }

  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

void check_distance(int got, int oracle, const char* what) {
  if (got != oracle) {
    fail(std::string(what) + " is " + std::to_string(got) + ", the oracle " +
         std::to_string(oracle));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzInput input(data, size);
  const bool edit_mode = input.byte() % 2 == 1;
  const std::size_t first_length = input.number(2) % (input.remaining() + 1);
  const std::string first = input.bytes(first_length);
  const std::string second = edit_mode ? edited(first, input) : input.rest();

  const ExactCopy a_copy(first);
  const ExactCopy b_copy(second);
  const std::string_view a = a_copy.view();
  const std::string_view b = b_copy.view();

  qorv::functor::EditDistanceFunctor latin("latin");
  const int bytewise = sorvane_test::two_row_edit_distance(a, b);
  check_distance(latin(a, b), bytewise, "latin distance");
  check_distance(latin(b, a), bytewise, "latin distance, texts swapped");

  const std::u16string a_units = sorvane_test::reference_utf8_units(a);
  const std::u16string b_units = sorvane_test::reference_utf8_units(b);
  qorv::functor::EditDistanceFunctor utf8("utf-8");
  const int unitwise = sorvane_test::two_row_edit_distance(a_units, b_units);
  check_distance(utf8(a, b), unitwise, "utf-8 distance");
  check_distance(utf8(b, a), unitwise, "utf-8 distance, texts swapped");
  return 0;
}
