// is_three_byte_text decides which UTF-8 pairs have their common bytes cut
// at every third byte with no boundary search, so a text it admits wrongly
// would be cut inside a sequence. It reads 16-byte windows 15 bytes apart
// and one that ends the text, so every position of a lead, across several
// windows, gets a byte of every other kind. Each text sits in a heap block
// of its exact size, so that a sanitizer or valgrind reports a read beyond
// it.

#include "custom_ops/edit_distance/utf8/three_byte_text.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "support/reference_utf8.h"

namespace {

using qorv::functor::utf8::is_three_byte_text;
using qorv::functor::utf8::three_byte_unit;
using sorvane_test::reference_utf8_units;

bool judged_alone(const std::string& text) {
  const std::unique_ptr<char[]> copy(new char[text.size()]);
  if (!text.empty()) std::memcpy(copy.get(), text.data(), text.size());
  return is_three_byte_text(std::string_view(copy.get(), text.size()));
}

// `count` sequences, each a three-byte lead and two bytes of any value: the
// decoding takes whatever follows a lead.
std::string three_byte_text(int count, std::mt19937& random) {
  std::uniform_int_distribution<int> lead(0xE0, 0xEF);
  std::uniform_int_distribution<int> any(0x00, 0xFF);
  std::string text;
  for (int k = 0; k < count; ++k) {
    text.push_back(static_cast<char>(lead(random)));
    text.push_back(static_cast<char>(any(random)));
    text.push_back(static_cast<char>(any(random)));
  }
  return text;
}

TEST(ThreeByteText, AdmitsSequencesOfThreeBytesWhateverFollowsTheirLeads) {
  std::mt19937 random(1);
  EXPECT_FALSE(judged_alone(""));
  for (int count = 1; count <= 40; ++count) {
    for (int sample = 0; sample < 20; ++sample) {
      const std::string text = three_byte_text(count, random);
      ASSERT_TRUE(judged_alone(text)) << count << " sequences";
      // Its units are those of its sequences, three bytes each.
      const std::u16string units = reference_utf8_units(text);
      ASSERT_EQ(units.size(), static_cast<std::size_t>(count));
      for (int k = 0; k < count; ++k) {
        ASSERT_EQ(three_byte_unit(text.data() + 3 * k), units[k]);
      }
    }
  }
}

TEST(ThreeByteText, RefusesAnyOtherByteWhereALeadBelongs) {
  std::mt19937 random(2);
  // A byte of every other kind: ASCII, continuation, two- and four-byte
  // leads, and bytes that start nothing.
  const unsigned char others[] = {0x00, 0x61, 0x7F, 0x80, 0xBF, 0xC3,
                                  0xDF, 0xF0, 0xF7, 0xF8, 0xFF};
  for (int count = 1; count <= 40; ++count) {
    const std::string text = three_byte_text(count, random);
    for (int k = 0; k < count; ++k) {
      for (const unsigned char other : others) {
        std::string changed = text;
        changed[3 * k] = static_cast<char>(other);
        ASSERT_FALSE(judged_alone(changed))
            << count << " sequences, byte " << 3 * k;
      }
    }
  }
}

TEST(ThreeByteText, RefusesTextsCutShortOrLonger) {
  std::mt19937 random(3);
  for (int count = 1; count <= 40; ++count) {
    const std::string text = three_byte_text(count, random);
    for (const std::string& other :
         {text.substr(0, text.size() - 1), text.substr(0, text.size() - 2),
          text + "a", text + "\xE4\xB8"}) {
      ASSERT_FALSE(judged_alone(other)) << other.size() << " bytes";
    }
  }
}

}  // namespace
