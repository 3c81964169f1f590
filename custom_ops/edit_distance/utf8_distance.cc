#include "custom_ops/edit_distance/utf8_distance.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "custom_ops/edit_distance/kernel/common_affix.h"
#include "custom_ops/edit_distance/kernel/padded_units.h"
#include "custom_ops/edit_distance/kernel/path_choice.h"
#include "custom_ops/edit_distance/kernel/sequence_slice.h"
#include "custom_ops/edit_distance/kernel_instances.h"
#include "custom_ops/edit_distance/memory/row_memory.h"
#include "custom_ops/edit_distance/sequence_edit_distance.h"
#include "custom_ops/edit_distance/utf8/ascii_text.h"
#include "custom_ops/edit_distance/utf8/four_byte_sequence.h"
#include "custom_ops/edit_distance/utf8/three_byte_text.h"
#include "custom_ops/edit_distance/utf8/utf8_decode.h"
#include "custom_ops/edit_distance/utf8/utf8_unit_bound.h"

namespace qorv::functor {
namespace {

// Room after the units of a decoded text: the decoder's, and the padding
// that the distance may read (PaddedUnits).
constexpr std::size_t kUnitPadding = kernel::PaddedUnits::kPaddingUnits;
static_assert(kUnitPadding >= utf8::kDecodePadding);

// Texts of up to this many units decode into buffers on the stack.
constexpr std::size_t kStackUnits = 1024;

// The parts of a and b that decode to units other than their common
// prefix and suffix of units. The common bytes are cut only at positions
// that both decodings reach as a sequence start, so that the units before
// and after the cut are those of the whole texts.
std::pair<std::string_view, std::string_view> differing_middles(
    std::string_view a, std::string_view b) {
  const int shorter =
      static_cast<int>(a.size() < b.size() ? a.size() : b.size());
  const int common_prefix =
      kernel::prefix_length(a.data(), b.data(), shorter);
  // The bytes before a prefix position are the same in both texts.
  int prefix = common_prefix;
  while (prefix > 0 &&
         !utf8::is_sequence_boundary(a, static_cast<std::size_t>(prefix))) {
    --prefix;
  }
  int suffix = kernel::suffix_length(
      a.data() + a.size(), b.data() + b.size(), shorter - common_prefix);
  while (suffix > 0 && !(utf8::is_sequence_boundary(a, a.size() - suffix) &&
                         utf8::is_sequence_boundary(b, b.size() - suffix))) {
    --suffix;
  }
  const auto middle = [prefix, suffix](std::string_view text) {
    return text.substr(static_cast<std::size_t>(prefix),
                       text.size() - static_cast<std::size_t>(prefix) -
                           static_cast<std::size_t>(suffix));
  };
  return {middle(a), middle(b)};
}

// The units of `text`, decoded into `units`, which has room for
// kUnitPadding more.
kernel::PaddedUnits decoded(std::string_view text, char16_t* units) {
  return {units, utf8::decode_utf8_units(text, units)};
}

// The distance of decoded units whose common bytes have been cut: they
// differ at their ends or nearly so, and are not searched for common ends
// again; those that invalid UTF-8 may still leave there cost a step each.
int units_distance(const kernel::PaddedUnits& a, const kernel::PaddedUnits& b) {
  using Units = kernel::SequenceSlice<kernel::PaddedUnits>;
  return kernel::sides_distance(Units(a, 0, static_cast<int>(a.size())),
                                      Units(b, 0, static_cast<int>(b.size())));
}

// units_distance of the decodings of a and b.
int decoded_distance(std::string_view a, char16_t* a_units, std::string_view b,
                     char16_t* b_units) {
  return units_distance(decoded(a, a_units), decoded(b, b_units));
}

// decoded_distance for middles of more than kShortMiddleBytes, which lose
// the units they still share at their ends first when they share any.
// Bytes are cut only where both texts start a sequence, and a run of lead
// bytes up to the first difference (E6 E6 E6 ...) has no such position,
// so its bytes stay in the middles however long it is; decoded, they are
// common units. Other middles differ in their first and last units, which
// two comparisons tell, with no search.
int long_decoded_distance(std::string_view a, char16_t* a_units,
                          std::string_view b, char16_t* b_units) {
  const kernel::PaddedUnits a_decoded = decoded(a, a_units);
  const kernel::PaddedUnits b_decoded = decoded(b, b_units);
  const bool share_an_end = !a_decoded.empty() && !b_decoded.empty() &&
                            (a_decoded.front() == b_decoded.front() ||
                             a_decoded.back() == b_decoded.back());
  return share_an_end ? kernel::sequence_distance(a_decoded, b_decoded)
                      : units_distance(a_decoded, b_decoded);
}

// Room for the units of a decoded text and their padding, from the row
// memory, as the tables of its distance.
class UnitBuffer {
 public:
  explicit UnitBuffer(std::size_t units)
      : block_((units + kUnitPadding) * sizeof(char16_t), alignof(char16_t)) {}

  char16_t* units() const { return static_cast<char16_t*>(block_.get()); }

 private:
  const memory::RowBlock block_;
};

// The decoded distance of middles longer than the short buffers: on the
// stack while their units fit, else in the row memory.
[[gnu::noinline]] int long_middles_distance(std::string_view a_middle,
                                            std::string_view b_middle) {
  // Units fit where the bytes do; longer texts are counted, since a
  // character of several bytes is one unit.
  const bool short_texts =
      a_middle.size() <= kStackUnits && b_middle.size() <= kStackUnits;
  const std::size_t a_units =
      short_texts ? a_middle.size() : utf8::max_decoded_units(a_middle);
  const std::size_t b_units =
      short_texts ? b_middle.size() : utf8::max_decoded_units(b_middle);
  if (a_units <= kStackUnits && b_units <= kStackUnits) {
    char16_t a_buffer[kStackUnits + kUnitPadding];
    char16_t b_buffer[kStackUnits + kUnitPadding];
    return long_decoded_distance(a_middle, a_buffer, b_middle, b_buffer);
  }
  const UnitBuffer a_buffer(a_units);
  const UnitBuffer b_buffer(b_units);
  return long_decoded_distance(a_middle, a_buffer.units(), b_middle,
                               b_buffer.units());
}

// A middle that is one sequence of one to three bytes, one byte that
// starts none, or nothing, as a single edit leaves.
struct LoneSequence {
  std::uint8_t length;  // the only size of a middle that is this sequence
  std::uint8_t units;   // 0 for bytes that start no sequence
  std::uint8_t bits;    // the lead's own bits of the unit
};

constexpr std::array<LoneSequence, 256> lone_sequences() {
  std::array<LoneSequence, 256> sequences{};
  for (int byte = 0; byte < 256; ++byte) {
    LoneSequence& sequence = sequences[static_cast<std::size_t>(byte)];
    if (byte < 0x80) {
      sequence = {1, 1, 0x7F};
    } else if (byte < 0xC0 || byte >= 0xF8) {
      sequence = {1, 0, 0};
    } else if (byte < 0xE0) {
      sequence = {2, 1, 0x1F};
    } else if (byte < 0xF0) {
      sequence = {3, 1, 0x0F};
    } else {
      sequence = {0, 0, 0};  // four bytes may make two units: never alone
    }
  }
  return sequences;
}

constexpr std::array<LoneSequence, 256> kLoneSequences = lone_sequences();

// The longest lone sequence.
constexpr std::size_t kLoneSequenceBytes = 3;

// How many units `middle`, of at most kLoneSequenceBytes, decodes to when
// it is a lone sequence or nothing (0 or 1), with the unit in `unit`; -1
// for any other middle. Decided with no branch on what the middle holds:
// in random pairs neither is foreseen.
int lone_sequence_units(std::string_view middle, unsigned& unit) {
  static constexpr unsigned char kNothing = 0;
  const bool empty = middle.empty();
  const auto* const bytes =
      empty ? &kNothing : reinterpret_cast<const unsigned char*>(middle.data());
  const std::size_t last = empty ? 0 : middle.size() - 1;
  const auto byte_at = [bytes, last](std::size_t at) -> unsigned {
    return bytes[at < last ? at : last];
  };
  const unsigned lead = byte_at(0);
  const LoneSequence sequence = kLoneSequences[lead];
  const unsigned two = (lead & sequence.bits) << 6 | (byte_at(1) & 0x3F);
  const unsigned three = two << 6 | (byte_at(2) & 0x3F);
  unit = sequence.length == 1 ? lead : sequence.length == 2 ? two : three;
  const bool alone = empty || middle.size() == sequence.length;
  const int units = empty ? 0 : sequence.units;
  return alone ? units : -1;
}

// The distance of middles of at most kLoneSequenceBytes each that are
// each a lone sequence or nothing (lone_sequence_units); -1 for others.
int lone_sequences_distance(std::string_view a_middle,
                            std::string_view b_middle) {
  unsigned a_unit = 0;
  unsigned b_unit = 0;
  const int a_units = lone_sequence_units(a_middle, a_unit);
  const int b_units = lone_sequence_units(b_middle, b_unit);
  if ((a_units | b_units) < 0) return -1;
  // One unit against none, or two that differ or not.
  const int both = a_units & b_units;
  return a_units + b_units - both - both * static_cast<int>(a_unit == b_unit);
}

// The bytes of a four-byte sequence.
constexpr std::size_t kFourByteSequenceBytes = 4;

// The units of `middle` when it is one four-byte sequence and nothing
// else: two (a surrogate pair) for a value above 0xFFFF, else one. Returns
// their number, 0 for any other middle.
int lone_four_byte_sequence_units(std::string_view middle,
                                  char16_t (&units)[2]) {
  if (middle.size() != kFourByteSequenceBytes ||
      (static_cast<unsigned char>(middle[0]) & 0xF8) != 0xF0) {
    return 0;
  }
  return utf8::four_byte_sequence_units(
      reinterpret_cast<const std::uint8_t*>(middle.data()), units);
}

// The distance of middles of at most kFourByteSequenceBytes each that are
// each a four-byte sequence, a lone sequence or nothing, at least one of
// them a four-byte sequence, as a single edit of text with characters above
// U+FFFF leaves; -1 for others.
int lone_four_byte_sequences_distance(std::string_view a_middle,
                                      std::string_view b_middle) {
  char16_t a[2];
  char16_t b[2];
  int a_size = lone_four_byte_sequence_units(a_middle, a);
  int b_size = lone_four_byte_sequence_units(b_middle, b);
  if (a_size == 0 && b_size == 0) return -1;
  const auto lone = [](std::string_view middle, char16_t(&units)[2]) {
    if (middle.size() > kLoneSequenceBytes) return -1;
    unsigned unit = 0;
    const int size = lone_sequence_units(middle, unit);
    units[0] = static_cast<char16_t>(unit);
    return size;
  };
  if (a_size == 0) a_size = lone(a_middle, a);
  if (b_size == 0) b_size = lone(b_middle, b);
  if (a_size < 0 || b_size < 0) return -1;
  if (a_size == 0 || b_size == 0) return a_size + b_size;
  // As many units on both sides: a substitution for each pair that differs.
  if (a_size == b_size) {
    return static_cast<int>(a[0] != b[0]) +
           (a_size == 2 ? static_cast<int>(a[1] != b[1]) : 0);
  }
  // One unit against two: one insertion if it is either of them.
  const char16_t one = a_size == 1 ? a[0] : b[0];
  const char16_t(&two)[2] = a_size == 2 ? a : b;
  return one == two[0] || one == two[1] ? 1 : 2;
}

// Middles of up to this many bytes each, as texts that differ by an edit
// or two leave, decode one sequence at a time into arrays of the frame;
// their few units meet by comparisons, with no table and no vector setup.
constexpr std::size_t kSmallMiddleBytes = 6;

// The distance between two sequences of at most kSmallMiddleBytes units.
[[gnu::always_inline]] inline int few_units_distance(const char16_t* a_units,
                                                     int a_size,
                                                     const char16_t* b_units,
                                                     int b_size) {
  const bool a_is_pattern = a_size >= b_size;
  const char16_t* const pattern = a_is_pattern ? a_units : b_units;
  const char16_t* const text = a_is_pattern ? b_units : a_units;
  const int pattern_size = a_is_pattern ? a_size : b_size;
  const int text_size = a_is_pattern ? b_size : a_size;
  if (text_size == 0) return pattern_size;
  return kernel::single_word_distance(
      pattern_size, text_size, [pattern, pattern_size, text](int j) {
        std::uint64_t match = 0;
        for (int i = 0; i < pattern_size; ++i) {
          match |= std::uint64_t{pattern[i] == text[j]} << i;
        }
        return match;
      });
}

int small_middles_distance(std::string_view a_middle,
                           std::string_view b_middle) {
  if (a_middle.size() <= kFourByteSequenceBytes &&
      b_middle.size() <= kFourByteSequenceBytes) {
    if (const int lone = lone_four_byte_sequences_distance(a_middle, b_middle);
        lone >= 0) {
      return lone;
    }
  }
  char16_t a_units[kSmallMiddleBytes];
  char16_t b_units[kSmallMiddleBytes];
  const int a_size =
      static_cast<int>(utf8::decode_utf8_units_by_sequence(a_middle, a_units));
  const int b_size =
      static_cast<int>(utf8::decode_utf8_units_by_sequence(b_middle, b_units));
  return few_units_distance(a_units, a_size, b_units, b_size);
}

// Middles of up to this many bytes each, as most feature texts have,
// decode into buffers of a small frame.
constexpr std::size_t kShortMiddleBytes = 64;

// The distance of a pair that is not all ASCII. Kept out of line: its
// stack buffers would make every ASCII row pay for a larger frame.
[[gnu::noinline]] int mixed_distance(std::string_view a, std::string_view b) {
  const auto [a_middle, b_middle] = differing_middles(a, b);
  if (a_middle.size() <= kLoneSequenceBytes &&
      b_middle.size() <= kLoneSequenceBytes) {
    if (const int lone = lone_sequences_distance(a_middle, b_middle);
        lone >= 0) {
      return lone;
    }
  }
  if (utf8::is_ascii(a_middle) && utf8::is_ascii(b_middle)) {
    // The library's one byte instance, whose search for common ends stops
    // at once here: the middles differ in their first and last bytes.
    return edit_distance<std::string_view>(a_middle, b_middle);
  }
  if (a_middle.size() <= kSmallMiddleBytes &&
      b_middle.size() <= kSmallMiddleBytes) {
    return small_middles_distance(a_middle, b_middle);
  }
  if (a_middle.size() > kShortMiddleBytes ||
      b_middle.size() > kShortMiddleBytes) {
    return long_middles_distance(a_middle, b_middle);
  }
  char16_t a_buffer[kShortMiddleBytes + kUnitPadding];
  char16_t b_buffer[kShortMiddleBytes + kUnitPadding];
  return decoded_distance(a_middle, a_buffer, b_middle, b_buffer);
}

// Short texts that start with a three-byte character, as CJK text does,
// skip the search back from their common bytes to a boundary: their common
// bytes seldom end where a character does, and the search costs more than
// the bytes it spares. Those of three-byte sequences alone are cut at
// whole sequences; others decode whole.
constexpr std::size_t kWholeTextBytes = 32;

bool takes_whole_texts(std::string_view a, std::string_view b) {
  return a.size() <= kWholeTextBytes && b.size() <= kWholeTextBytes &&
         !a.empty() && (static_cast<unsigned char>(a[0]) & 0xF0) == 0xE0;
}

// Such texts of three-byte sequences alone (is_three_byte_text): unit k
// spans bytes 3k to 3k + 2 in both, so their common bytes cut to whole
// sequences are common units, with no boundary to search for. Units that
// are equal in spite of different bytes stay in the middles, where the
// distance counts them as any other.
[[gnu::noinline]] int three_byte_texts_distance(std::string_view a,
                                                std::string_view b) {
  const int shorter =
      static_cast<int>(a.size() < b.size() ? a.size() : b.size());
  const int prefix =
      kernel::prefix_length(a.data(), b.data(), shorter) / 3 * 3;
  const int suffix =
      kernel::suffix_length(a.data() + a.size(), b.data() + b.size(),
                                  shorter - prefix) /
      3 * 3;
  const auto middle = [prefix, suffix](std::string_view text) {
    return text.substr(static_cast<std::size_t>(prefix),
                       text.size() - static_cast<std::size_t>(prefix) -
                           static_cast<std::size_t>(suffix));
  };
  const std::string_view a_middle = middle(a);
  const std::string_view b_middle = middle(b);
  if (a_middle.size() <= 3 && b_middle.size() <= 3) {
    // At most one unit each, as a single edit leaves: one edit if only one
    // has a unit, else as the two units differ. (lone_sequences_distance
    // would serve, but its checks of what a middle holds cost these texts
    // more.) Middles of more units cost less through the decoded distance
    // below than compared unit by unit.
    if (a_middle.empty() || b_middle.empty()) {
      return static_cast<int>(a_middle.size() + b_middle.size()) / 3;
    }
    return utf8::three_byte_unit(a_middle.data()) !=
                   utf8::three_byte_unit(b_middle.data())
               ? 1
               : 0;
  }
  char16_t a_buffer[kWholeTextBytes + kUnitPadding];
  char16_t b_buffer[kWholeTextBytes + kUnitPadding];
  return decoded_distance(a_middle, a_buffer, b_middle, b_buffer);
}

// Other such texts decode whole.
[[gnu::noinline]] int whole_texts_distance(std::string_view a,
                                           std::string_view b) {
  char16_t a_units[kWholeTextBytes + kUnitPadding];
  char16_t b_units[kWholeTextBytes + kUnitPadding];
  return kernel::sequence_distance(decoded(a, a_units),
                                         decoded(b, b_units));
}

// Whether b is a second text of the largest length whose units can fill
// the distance's rows: a text decodes to as many units as it has bytes
// only when it is all ASCII.
bool has_largest_unit_count(std::string_view b) {
  return b.size() == kMaxSequenceLength && utf8::is_ascii(b);
}

// The distance to such a text: check_row_length over the units of both
// texts, which leaves only a first text that decodes to no unit.
int largest_second_text_distance(std::string_view a, std::string_view b) {
  check_row_length(utf8::decodes_to_no_unit(a) ? 0 : 1, b.size());
  return static_cast<int>(b.size());
}

}  // namespace

int decoding_utf8_distance(std::string_view a, std::string_view b) {
  if (takes_whole_texts(a, b)) {
    if (utf8::is_three_byte_text(a) && utf8::is_three_byte_text(b)) {
      return three_byte_texts_distance(a, b);
    }
    return whole_texts_distance(a, b);
  }
  check_sequence_length(a.size());
  check_sequence_length(b.size());
  if (has_largest_unit_count(b)) return largest_second_text_distance(a, b);
  // Long ASCII texts, whose bytes are their units. Short ones have been
  // taken by utf8_distance, and would be found by mixed_distance anyway.
  if (a.size() + b.size() > kInlineAsciiBytes && utf8::is_ascii(a) && utf8::is_ascii(b)) {
    return edit_distance<std::string_view>(a, b);
  }
  return mixed_distance(a, b);
}

}  // namespace qorv::functor
