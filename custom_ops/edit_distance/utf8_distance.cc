#include "custom_ops/edit_distance/utf8_distance.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <utility>

#include "custom_ops/edit_distance/kernel/bit_parallel_distance.h"
#include "custom_ops/edit_distance/kernel/call_arena.h"
#include "custom_ops/edit_distance/kernel/common_affix.h"
#include "custom_ops/edit_distance/levenshtein.h"
#include "custom_ops/edit_distance/utf8_decode.h"

namespace qorv::functor {
namespace {

// Texts of up to this many bytes decode into buffers on the stack.
constexpr std::size_t kStackUnits = 1024;
// Two texts of up to this many bytes together take their decoded units and
// tables from the allocator: at most about 56 KiB, which a thread's
// allocator may keep for later. Longer ones map pages for the call.
constexpr std::size_t kHeapBytes = 6 * 1024;
constexpr std::size_t kArenaFirstChunk = 64 * 1024;

// Pages for the units and tables of a long pair.
std::size_t arena_bytes(std::string_view a, std::string_view b) {
  return kArenaFirstChunk + 8 * (a.size() + b.size());
}

bool fits_the_heap(std::string_view a, std::string_view b) {
  return a.size() + b.size() <= kHeapBytes;
}

// Whether every byte of `text` is below 0x80; such a text decodes to units
// equal to its bytes. Reads whole words, the last one overlapping the one
// before, so that short texts take a load or two and no byte loop.
[[gnu::always_inline]] inline bool is_ascii(std::string_view text) {
  const auto load = [&text](std::size_t at, auto word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    return static_cast<std::uint64_t>(word);
  };
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  const std::size_t size = text.size();
  std::uint64_t all = 0;
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) all |= load(i, all);
    all |= load(size - 8, all);
  } else if (size >= 4) {
    all = load(0, std::uint32_t{}) | load(size - 4, std::uint32_t{});
  } else {
    for (std::size_t i = 0; i < size; ++i) all |= load(i, std::uint8_t{});
  }
  return (all & kHighBits) == 0;
}

// The distance of bytes that decode to units of their own values.
[[gnu::always_inline]] inline int ascii_distance(std::string_view a,
                                                 std::string_view b) {
  if (fits_the_heap(a, b)) return edit_distance<std::string_view>(a, b);
  CallArena arena(arena_bytes(a, b));
  return byte_edit_distance(a, b, TableMemory(arena.memory()));
}

// The parts of a and b that decode to units other than their common
// prefix and suffix of units. The common bytes are cut only at positions
// that both decodings reach as a sequence start, so that the units before
// and after the cut are those of the whole texts.
std::pair<std::string_view, std::string_view> differing_middles(
    std::string_view a, std::string_view b) {
  const int shorter =
      static_cast<int>(a.size() < b.size() ? a.size() : b.size());
  const int common_prefix =
      common_affix::prefix_length(a.data(), b.data(), shorter);
  // The bytes before a prefix position are the same in both texts.
  int prefix = common_prefix;
  while (prefix > 0 &&
         !is_sequence_boundary(a, static_cast<std::size_t>(prefix))) {
    --prefix;
  }
  int suffix = common_affix::suffix_length(
      a.data() + a.size(), b.data() + b.size(), shorter - common_prefix);
  while (suffix > 0 && !(is_sequence_boundary(a, a.size() - suffix) &&
                         is_sequence_boundary(b, b.size() - suffix))) {
    --suffix;
  }
  const auto middle = [prefix, suffix](std::string_view text) {
    return text.substr(static_cast<std::size_t>(prefix),
                       text.size() - static_cast<std::size_t>(prefix) -
                           static_cast<std::size_t>(suffix));
  };
  return {middle(a), middle(b)};
}

int decoded_distance(std::string_view a, char16_t* a_units, std::string_view b,
                     char16_t* b_units, TableMemory memory) {
  const std::u16string_view a_decoded(a_units, decode_utf8_units(a, a_units));
  const std::u16string_view b_decoded(b_units, decode_utf8_units(b, b_units));
  return bit_parallel::sequence_distance(a_decoded, b_decoded, memory);
}

// Room for the units of `text` in `memory`.
char16_t* units_for(std::string_view text, std::pmr::memory_resource& memory) {
  return static_cast<char16_t*>(memory.allocate(
      (text.size() + kDecodePadding) * sizeof(char16_t), alignof(char16_t)));
}

// The distance of a pair that is not all ASCII. Kept out of line: its
// stack buffers would make every ASCII row pay for a large frame.
[[gnu::noinline]] int mixed_distance(std::string_view a, std::string_view b) {
  const auto [a_middle, b_middle] = differing_middles(a, b);
  if (is_ascii(a_middle) && is_ascii(b_middle)) {
    return ascii_distance(a_middle, b_middle);
  }
  const TableMemory heap;
  if (a_middle.size() <= kStackUnits && b_middle.size() <= kStackUnits) {
    char16_t a_units[kStackUnits + kDecodePadding];
    char16_t b_units[kStackUnits + kDecodePadding];
    return decoded_distance(a_middle, a_units, b_middle, b_units, heap);
  }
  if (fits_the_heap(a_middle, b_middle)) {
    const std::unique_ptr<char16_t[]> a_units(
        new char16_t[a_middle.size() + kDecodePadding]);
    const std::unique_ptr<char16_t[]> b_units(
        new char16_t[b_middle.size() + kDecodePadding]);
    return decoded_distance(a_middle, a_units.get(), b_middle, b_units.get(),
                            heap);
  }
  // Units and tables of long texts on pages of the call's own.
  CallArena arena(arena_bytes(a_middle, b_middle));
  std::pmr::memory_resource& memory = arena.memory();
  return decoded_distance(a_middle, units_for(a_middle, memory), b_middle,
                          units_for(b_middle, memory), TableMemory(memory));
}

}  // namespace

int utf8_distance(std::string_view a, std::string_view b) {
  check_sequence_length(a.size());
  check_sequence_length(b.size());
  // ASCII bytes decode to units of the same values.
  if (is_ascii(a) && is_ascii(b)) return ascii_distance(a, b);
  return mixed_distance(a, b);
}

}  // namespace qorv::functor
