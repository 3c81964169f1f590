#include "custom_ops/edit_distance/utf8_decode.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qorv::functor {
namespace {

// Bytes taken by a sequence starting with `lead`; 1 for a byte that starts
// none (continuation bytes and 0xF8-0xFF), which is skipped alone.
std::size_t bytes_taken(std::uint8_t lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::uint32_t continuation(std::uint8_t byte) { return byte & 0x3F; }

// How the one-or-two-byte step treats a lead byte: ASCII and two-byte
// leads without a branch on which of the two, everything else by the
// general step.
enum LeadKind : std::uint8_t { kOneOrTwo, kOther };

constexpr std::array<LeadKind, 256> lead_kinds() {
  std::array<LeadKind, 256> kinds{};
  for (int byte = 0; byte < 256; ++byte) {
    kinds[byte] =
        (byte < 0x80 || (byte >= 0xC0 && byte < 0xE0)) ? kOneOrTwo : kOther;
  }
  return kinds;
}

constexpr std::array<LeadKind, 256> kLeadKinds = lead_kinds();

// One sequence of any kind at `bytes`, with `left` bytes in the text;
// false when it is cut short, which ends the decoding.
bool decode_one(const std::uint8_t*& bytes, std::size_t left, char16_t*& out) {
  const std::uint32_t lead = bytes[0];
  const std::size_t length = bytes_taken(static_cast<std::uint8_t>(lead));
  if (length > left) return false;
  switch (length) {
    case 1:
      if (lead < 0x80) *out++ = static_cast<char16_t>(lead);
      break;
    case 2:
      *out++ =
          static_cast<char16_t>(((lead & 0x1F) << 6) | continuation(bytes[1]));
      break;
    case 3:
      *out++ = static_cast<char16_t>(((lead & 0x0F) << 12) |
                                     (continuation(bytes[1]) << 6) |
                                     continuation(bytes[2]));
      break;
    default: {
      const std::uint32_t value =
          ((lead & 0x07) << 18) | (continuation(bytes[1]) << 12) |
          (continuation(bytes[2]) << 6) | continuation(bytes[3]);
      if (value <= 0xFFFF) {
        *out++ = static_cast<char16_t>(value);
      } else {
        const std::uint32_t offset = value - 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (offset >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
      }
    }
  }
  bytes += length;
  return true;
}

#if defined(__x86_64__)
// Shuffle controls that gather the 16-bit lanes selected by an 8-bit mask
// to the front, in order.
struct LaneGathers {
  std::array<std::array<std::int8_t, 16>, 256> control{};
  std::array<std::uint8_t, 256> lanes{};  // the number of lanes gathered

  constexpr LaneGathers() {
    for (int mask = 0; mask < 256; ++mask) {
      int next = 0;
      for (int lane = 0; lane < 8; ++lane) {
        if ((mask >> lane & 1) == 0) continue;
        control[mask][next++] = static_cast<std::int8_t>(2 * lane);
        control[mask][next++] = static_cast<std::int8_t>(2 * lane + 1);
      }
      lanes[mask] = static_cast<std::uint8_t>(next / 2);
      while (next < 16) control[mask][next++] = -1;
    }
  }
};

constexpr LaneGathers kLaneGathers;

// Stores the lanes of `units` that `keep` selects, in order; returns how
// many. Writes 16 bytes whatever their number.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline int store_kept(
    __m128i units, int keep, char16_t* out) {
  const __m128i control = _mm_loadu_si128(
      reinterpret_cast<const __m128i*>(kLaneGathers.control[keep].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(units, control));
  return kLaneGathers.lanes[keep];
}

// The units of eight positions, each taken as ASCII or as a two-byte
// sequence with the byte after it, as `two_byte` says (16-bit lanes).
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline __m128i
one_or_two_byte_units(__m128i bytes, __m128i next_bytes, __m128i two_byte) {
  const __m128i pair = _mm_or_si128(
      _mm_slli_epi16(_mm_and_si128(bytes, _mm_set1_epi16(0x1F)), 6),
      _mm_and_si128(next_bytes, _mm_set1_epi16(0x3F)));
  return _mm_or_si128(_mm_and_si128(two_byte, pair),
                      _mm_andnot_si128(two_byte, bytes));
}

// The first `length` (at most 16) of the 16 bytes at `bytes` when each is
// ASCII, a two-byte lead or the byte after one: then writes their units
// (and up to 16 units in all) and returns the bytes taken, else 0. A lead
// as the 16th byte takes the 17th, which must then follow; a lead as the
// last byte of a shorter run is a sequence cut short, which ends the text.
// The caller leaves room for 16 units and 17 bytes.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline std::size_t
decode_one_or_two_byte_run(const std::uint8_t* bytes, std::size_t length,
                           char16_t*& out) {
  const int present = static_cast<int>((1u << length) - 1);
  const __m128i input =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i next =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
  const __m128i high_three = _mm_and_si128(input, _mm_set1_epi8(-32));
  const __m128i lead_lanes =
      _mm_cmpeq_epi8(high_three, _mm_set1_epi8(static_cast<char>(0xC0)));
  const int leads = _mm_movemask_epi8(lead_lanes) & present;
  const int continuations = _mm_movemask_epi8(_mm_cmpeq_epi8(
                                _mm_and_si128(input, _mm_set1_epi8(-64)),
                                _mm_set1_epi8(static_cast<char>(0x80)))) &
                            present;
  // 0xE0 and above: three- and four-byte leads, and bytes that start none.
  const int three_or_more =
      _mm_movemask_epi8(
          _mm_cmpeq_epi8(high_three, _mm_set1_epi8(static_cast<char>(0xE0)))) &
      present;
  const int last_lead = leads & (1 << (length - 1));
  std::size_t taken = length;
  if (last_lead != 0 && length == 16) {
    if ((bytes[16] & 0xC0) != 0x80) return 0;
    taken = 17;
  }
  if (three_or_more != 0 || continuations != ((leads << 1) & present)) {
    return 0;
  }
  const __m128i zero = _mm_setzero_si128();
  const int keep = present & ~continuations & (length == 16 ? ~0 : ~last_lead);
  out += store_kept(
      one_or_two_byte_units(_mm_unpacklo_epi8(input, zero),
                            _mm_unpacklo_epi8(next, zero),
                            _mm_unpacklo_epi8(lead_lanes, lead_lanes)),
      keep & 0xFF, out);
  out += store_kept(
      one_or_two_byte_units(_mm_unpackhi_epi8(input, zero),
                            _mm_unpackhi_epi8(next, zero),
                            _mm_unpackhi_epi8(lead_lanes, lead_lanes)),
      keep >> 8, out);
  return taken;
}

// `count` (1 to 5) three-byte sequences at `bytes`, when their lead bytes
// say so: then writes eight units, of which the first `count` are theirs,
// and returns true. The caller leaves room for eight units and 16 bytes.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline bool
decode_three_byte_run(const std::uint8_t* bytes, int count, char16_t* out) {
  const __m128i input =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i leads =
      _mm_shuffle_epi8(input, _mm_setr_epi8(0, 3, 6, 9, 12, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1));
  const __m128i lead_class =
      _mm_cmpeq_epi8(_mm_and_si128(leads, _mm_set1_epi8(-16)),
                     _mm_set1_epi8(static_cast<char>(0xE0)));
  const int wanted = (1 << count) - 1;
  if ((_mm_movemask_epi8(lead_class) & wanted) != wanted) return false;
  // 16-bit lanes: the lead above the second byte, and the third byte.
  const __m128i first_two = _mm_shuffle_epi8(
      input,
      _mm_setr_epi8(1, 0, 4, 3, 7, 6, 10, 9, 13, 12, -1, -1, -1, -1, -1, -1));
  const __m128i third =
      _mm_shuffle_epi8(input, _mm_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 14, -1,
                                            -1, -1, -1, -1, -1, -1));
  const __m128i units = _mm_or_si128(
      _mm_or_si128(
          _mm_slli_epi16(_mm_and_si128(first_two, _mm_set1_epi16(0x0F00)), 4),
          _mm_slli_epi16(_mm_and_si128(first_two, _mm_set1_epi16(0x003F)), 6)),
      _mm_and_si128(third, _mm_set1_epi16(0x003F)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
  return true;
}

#endif

// Copies `length` (1 to 16) bytes with at most two loads and stores of
// one width: a call of memcpy would cost more than the copy.
[[gnu::always_inline]] inline void copy_short(const std::uint8_t* from,
                                              std::size_t length,
                                              std::uint8_t* to) {
  const auto copy_ends = [&](auto word) {
    constexpr std::size_t kWidth = sizeof word;
    std::memcpy(&word, from, kWidth);
    std::memcpy(to, &word, kWidth);
    std::memcpy(&word, from + length - kWidth, kWidth);
    std::memcpy(to + length - kWidth, &word, kWidth);
  };
  if (length >= 8) {
    copy_ends(std::uint64_t{});
  } else if (length >= 4) {
    copy_ends(std::uint32_t{});
  } else {
    for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
  }
}

// One scalar step at `bytes`, `left` bytes before the end: false when the
// decoding ends there.
[[gnu::always_inline]] inline bool scalar_step(const std::uint8_t*& bytes,
                                               std::size_t left,
                                               char16_t*& out) {
  const std::uint32_t lead = bytes[0];
  if (left >= 2 && kLeadKinds[lead] == kOneOrTwo) {
    // ASCII or a two-byte sequence, chosen without a branch: texts that
    // mix the two at random would mispredict one.
    const bool two = lead >= 0xC0;
    const std::uint32_t pair = ((lead & 0x1F) << 6) | continuation(bytes[1]);
    *out++ = static_cast<char16_t>(two ? pair : lead);
    bytes += two ? 2 : 1;
    return true;
  }
  return decode_one(bytes, left, out);
}

std::size_t decode_scalar(std::string_view text, char16_t* units) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = bytes + text.size();
  char16_t* out = units;
  while (bytes < end &&
         scalar_step(bytes, static_cast<std::size_t>(end - bytes), out)) {
  }
  return static_cast<std::size_t>(out - units);
}

#if defined(__x86_64__)
// Sixteen bytes at a time where the text allows; the scalar steps take what
// the wide ones do not. Compiled as a whole for SSSE3, so that the wide
// steps are inlined.
__attribute__((target("ssse3"))) std::size_t decode_wide(std::string_view text,
                                                         char16_t* units) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = bytes + text.size();
  char16_t* out = units;
  while (bytes < end) {
    const std::size_t left = static_cast<std::size_t>(end - bytes);
    const bool three_byte_lead = (bytes[0] & 0xF0) == 0xE0;
    if (left >= 17) {
      if (three_byte_lead) {
        if (decode_three_byte_run(bytes, 5, out)) {
          out += 5;
          bytes += 15;
          continue;
        }
      } else if (const std::size_t taken =
                     decode_one_or_two_byte_run(bytes, 16, out)) {
        bytes += taken;
        continue;
      }
    } else {
      // The last bytes, from a copy padded with zeros.
      std::uint8_t padded[32] = {};
      copy_short(bytes, left, padded);
      if (three_byte_lead) {
        const int count = static_cast<int>(left / 3);
        if (left % 3 == 0 && decode_three_byte_run(padded, count, out)) {
          out += count;
          break;
        }
      } else if (decode_one_or_two_byte_run(padded, left, out) != 0) {
        break;
      }
    }
    if (!scalar_step(bytes, left, out)) break;
  }
  return static_cast<std::size_t>(out - units);
}
#endif

}  // namespace

std::size_t decode_utf8_units(std::string_view text, char16_t* units) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("ssse3");
  if (wide) return decode_wide(text, units);
#endif
  return decode_scalar(text, units);
}

std::wstring decode_utf8(std::string_view text) {
  const std::unique_ptr<char16_t[]> units(
      new char16_t[text.size() + kDecodePadding]);
  const std::size_t count = decode_utf8_units(text, units.get());
  return std::wstring(units.get(), units.get() + count);
}

}  // namespace qorv::functor
