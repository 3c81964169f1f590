// decode_utf8_units against the reference decoder (support/reference_utf8.h),
// which shares no code with the library. The decoder works in windows of
// 16 bytes, one or two at a time (15 or 30 bytes of three-byte text),
// treats the last 32 bytes of a text apart, takes texts of 17 to 48 bytes
// whole from two to four windows read inside them (up to 16 from one),
// and from a four-byte lead on takes up to 48 bytes at a time with steps
// of their own (a text of up to 16 bytes again from its start), so the
// texts put
// every kind of byte, well-formed or not, at every distance from the start
// and from the end, across more than one step of two windows. Each text
// sits in a heap block of its exact size, and the units in one of exactly
// the promised room (max_decoded_units of the text, plus the padding), so
// that a sanitizer or valgrind reports any access beyond them. The decoding
// one sequence at a time, which takes short middles of texts, and every
// build of the decoder that the processor runs must give the same units.

#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "custom_ops/edit_distance/utf8/utf8_decode.h"
#include "custom_ops/edit_distance/utf8/utf8_unit_bound.h"
#include "gtest/gtest.h"
#include "support/reference_utf8.h"

namespace {

using qorv::functor::utf8::decode_utf8_units;
using qorv::functor::utf8::decoder_builds;
using qorv::functor::utf8::DecoderBuild;
using qorv::functor::utf8::decode_utf8_units_by_sequence;
using qorv::functor::utf8::kDecodePadding;
using qorv::functor::utf8::max_decoded_units;
using sorvane_test::reference_utf8_units;
using sorvane_test::utf8_of;

// The units decode_utf8_units gives for `text`, read from a copy of it that
// has no byte beside it.
std::u16string decoded_units(const std::string& text) {
  const std::unique_ptr<char[]> copy(new char[text.size()]);
  if (!text.empty()) std::memcpy(copy.get(), text.data(), text.size());
  const std::string_view view(copy.get(), text.size());
  // The least room the decoding promises to stay within.
  const std::size_t room = max_decoded_units(view);
  const std::unique_ptr<char16_t[]> units(new char16_t[room + kDecodePadding]);
  const std::size_t count = decode_utf8_units(view, units.get());
  EXPECT_LE(count, room);
  const std::u16string decoded(units.get(), count);
  // Every build the processor runs, beside the one decode_utf8_units picked.
  for (const DecoderBuild& build : decoder_builds()) {
    if (!build.runs_here) continue;
    const std::unique_ptr<char16_t[]> build_units(
        new char16_t[room + kDecodePadding]);
    const std::size_t build_count = build.function(view, build_units.get());
    EXPECT_EQ(std::u16string(build_units.get(), build_count), decoded)
        << build.name << " build";
  }
  // The decoding one sequence at a time, in exactly the room it asks for.
  const std::unique_ptr<char16_t[]> by_sequence(new char16_t[text.size()]);
  const std::size_t by_sequence_count =
      decode_utf8_units_by_sequence(view, by_sequence.get());
  EXPECT_EQ(std::u16string(by_sequence.get(), by_sequence_count), decoded);
  return decoded;
}

std::string hex(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
    out += ' ';
  }
  return out;
}

// Texts of a run of one kind of character, or of letters with a four-byte
// character among them, with one other piece put at each byte position:
// where a wide step stops, hands over to a narrower one, or meets the end.
TEST(Utf8Decode, RunsWithOnePieceAtEachPosition) {
  const std::vector<std::string> runs = {
      "a", utf8_of(U'\u00E9'), utf8_of(U'\u4E2D'), utf8_of(U'\U0001F600'),
      "abc" + utf8_of(U'\U0001F680') + utf8_of(U'\u00E9') + "de"};
  const std::vector<std::string> pieces = {
      "",
      "\x80",              // stray continuation byte
      "\xBF\xBF",          // two of them
      "\xF8",              // a byte that starts nothing
      "\xFF",
      "\xC3" "a",          // two-byte lead taking ASCII
      "\xC3\xC3",          // two-byte lead taking a lead
      "\xE4" "ab",         // three-byte lead taking ASCII
      "\xE4\xB8",          // three-byte lead, cut short unless more follows
      "\xC3",              // lone two-byte lead
      utf8_of(U'\U0001F600'),
      "\xF0\x80\x81\x81",  // overlong four-byte form
      "\xF7\xBF\xBF\xBF",  // largest four-byte value
      "\xF0\x9F\x98",      // four-byte lead with two followers
      "\xF0" "abc",        // four-byte lead taking ASCII
      "\xF4\x90\x80\x80",  // just above U+10FFFF
      utf8_of(U'\u00E9'),
      utf8_of(U'\u4E2D'),
      "z",
  };
  for (const std::string& run : runs) {
    for (std::size_t length = 0; length <= 100; ++length) {
      std::string base;
      while (base.size() < length) base += run;
      for (const std::string& piece : pieces) {
        for (std::size_t at = 0; at <= base.size(); ++at) {
          const std::string text = base.substr(0, at) + piece + base.substr(at);
          ASSERT_EQ(decoded_units(text), reference_utf8_units(text))
              << hex(text);
        }
      }
    }
  }
}

// Random texts of 0 to 110 bytes from bytes of every class and well-formed
// characters, mixed in random proportions.
TEST(Utf8Decode, RandomMixesOfEveryByteClass) {
  std::mt19937 random(20240611);
  const auto below = [&](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
  };
  const auto in = [&](int low, int high) {
    return static_cast<char>(low + below(high - low + 1));
  };
  // One piece of class `kind`: a single byte of a class, or a character.
  const auto piece = [&](int kind) -> std::string {
    switch (kind) {
      case 0: return std::string(1, in(0x00, 0x7F));
      case 1: return std::string(1, in(0x80, 0xBF));
      case 2: return std::string(1, in(0xC0, 0xDF));
      case 3: return std::string(1, in(0xE0, 0xEF));
      case 4: return std::string(1, in(0xF0, 0xF7));
      case 5: return std::string(1, in(0xF8, 0xFF));
      case 6: return utf8_of(static_cast<char32_t>(0x80 + below(0x780)));
      case 7: return utf8_of(static_cast<char32_t>(0x800 + below(0xF800)));
      default: return utf8_of(static_cast<char32_t>(0x10000 + below(0x1F0000)));
    }
  };
  constexpr int kKinds = 9;
  for (int round = 0; round < 20000; ++round) {
    // Weights that favour a few kinds, so that long runs of one kind occur
    // as well as thorough mixes.
    int weights[kKinds];
    for (int& weight : weights) weight = below(3) == 0 ? 0 : 1 << below(5);
    weights[below(kKinds)] += 8;
    std::discrete_distribution<int> kind(std::begin(weights),
                                         std::end(weights));
    const std::size_t length = static_cast<std::size_t>(below(111));
    std::string text;
    while (text.size() < length) text += piece(kind(random));
    text.resize(length);
    ASSERT_EQ(decoded_units(text), reference_utf8_units(text)) << hex(text);
  }
}

// Runs of bytes that start no sequence (continuation bytes, 0xF8-0xFF),
// which the wide steps pass over sixteen at a time: every run length
// around those steps, after text of each kind and before what may stop or
// cut the run short.
TEST(Utf8Decode, RunsOfBytesThatStartNoSequence) {
  const std::string none = "\x80\xBF\xF8\xA5\xFF\x9C\xFC\x80";
  const std::vector<std::string> befores = {
      "", "abc", std::string(33, 'x'),
      utf8_of(U'\u00E9') + utf8_of(U'\u00E9') + "q",
      utf8_of(U'\u4E2D') + utf8_of(U'\u4E2D'),
      "ab" + utf8_of(U'\U0001F600')};
  const std::vector<std::string> afters = {
      "", "z", std::string(40, 'y'), utf8_of(U'\u00E9'), "\xC3",
      utf8_of(U'\u4E2D') + "\xE4\xB8", utf8_of(U'\U0001F680') + "k"};
  for (const std::string& before : befores) {
    for (std::size_t run = 0; run <= 70; ++run) {
      std::string bytes;
      while (bytes.size() < run) bytes += none;
      bytes.resize(run);
      for (const std::string& after : afters) {
        const std::string text = before + bytes + after;
        ASSERT_EQ(decoded_units(text), reference_utf8_units(text))
            << hex(text);
      }
    }
  }
}

}  // namespace
