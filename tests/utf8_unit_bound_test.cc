// max_decoded_units sizes the buffers that long UTF-8 texts decode into: it
// must never count fewer units than the decoding makes, and for valid UTF-8
// it counts exactly as many, so that texts of many-byte characters are
// judged by their units. Checked against the reference decoder, across the
// eight-byte words it reads and the batches in which it adds them up.

#include "custom_ops/edit_distance/utf8/utf8_unit_bound.h"

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/reference_utf8.h"

namespace {

using qorv::functor::utf8::max_decoded_units;
using sorvane_test::reference_utf8_units;
using sorvane_test::utf8_of;

// Lengths around every word edge up to 40 bytes, and around the first and
// second batch of words.
std::vector<std::size_t> lengths() {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 40; ++size) sizes.push_back(size);
  for (const std::size_t edge : {1016, 2032}) {
    for (std::size_t size = edge - 9; size <= edge + 9; ++size) {
      sizes.push_back(size);
    }
  }
  return sizes;
}

TEST(MaxDecodedUnits, NeverBelowTheUnitsOfAnyBytes) {
  std::mt19937 random(7);
  // Every byte class, each as likely: ASCII, continuation bytes, two-,
  // three- and four-byte leads, and bytes that start nothing.
  const std::vector<std::pair<int, int>> classes = {{0x00, 0x7F}, {0x80, 0xBF},
                                                    {0xC0, 0xDF}, {0xE0, 0xEF},
                                                    {0xF0, 0xF7}, {0xF8, 0xFF}};
  std::uniform_int_distribution<std::size_t> pick_class(0, classes.size() - 1);
  for (const std::size_t size : lengths()) {
    for (int sample = 0; sample < 20; ++sample) {
      std::string text;
      for (std::size_t i = 0; i < size; ++i) {
        const auto [low, high] = classes[pick_class(random)];
        text.push_back(static_cast<char>(
            std::uniform_int_distribution<int>(low, high)(random)));
      }
      ASSERT_GE(max_decoded_units(text), reference_utf8_units(text).size())
          << size << " bytes";
    }
  }
}

TEST(MaxDecodedUnits, ExactForValidUtf8) {
  std::mt19937 random(8);
  // One to four bytes each; the last two make surrogate pairs.
  const std::u32string characters = U"a\u00e9\u4e2d\U0001f600\U0010ffff";
  std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
  for (const std::size_t target : lengths()) {
    std::string text;
    while (text.size() < target) {
      const std::string next = utf8_of(characters[pick(random)]);
      text += text.size() + next.size() <= target ? next : "a";
    }
    ASSERT_EQ(max_decoded_units(text), reference_utf8_units(text).size())
        << text.size() << " bytes";
  }
}

}  // namespace
