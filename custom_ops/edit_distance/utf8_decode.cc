#include "custom_ops/edit_distance/utf8_decode.h"

#include <array>
#include <atomic>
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

// 0 to 15, then 16 entries of -1: the 16 from `kShiftDown + lanes` as a
// shuffle control move each byte `lanes` lanes down and zero the top ones.
constexpr std::array<std::int8_t, 32> kShiftDown = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

[[gnu::always_inline]] __attribute__((target("ssse3"))) inline __m128i
shift_down(__m128i bytes, std::size_t lanes) {
  return _mm_shuffle_epi8(bytes,
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                              kShiftDown.data() + lanes)));
}

template <typename Word>
Word load(const std::uint8_t* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The `length` (1 to 16) bytes at `bytes` in the low lanes, zeros above,
// read by loads of general registers that stay within them: a copy to
// memory read back by a vector load would wait for the stores.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline __m128i
load_short(const std::uint8_t* bytes, std::size_t length) {
  if (length >= 8) {
    // Both halves placed as if the text ended at lane 15: the first eight
    // bytes moved up by the number missing from 16, the last eight in the
    // upper lanes, where bytes read twice land on themselves; then all
    // moved down by as much. At length 8 the first eight are shifted out.
    const std::size_t missing = 16 - length;
    const std::uint64_t first = load<std::uint64_t>(bytes)
                                << (8 * missing & 63);
    const std::uint64_t last = load<std::uint64_t>(bytes + length - 8);
    return shift_down(
        _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(first)),
                           _mm_cvtsi64_si128(static_cast<long long>(last))),
        missing);
  }
  // Overlapping reads put equal bytes in the same places.
  std::uint64_t word;
  if (length >= 4) {
    word = load<std::uint32_t>(bytes) |
           std::uint64_t{load<std::uint32_t>(bytes + length - 4)}
               << (8 * (length - 4));
  } else {
    word = bytes[0] | std::uint64_t{bytes[length / 2]} << (8 * (length / 2)) |
           std::uint64_t{bytes[length - 1]} << (8 * (length - 1));
  }
  return _mm_cvtsi64_si128(static_cast<long long>(word));
}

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

// Sixteen bytes seen as ASCII, two-byte leads, continuation bytes and the
// rest, for decoding the longest run at their front made of ASCII and of
// two-byte leads each followed by a continuation byte.
class OneOrTwoByteRun {
 public:
  [[gnu::always_inline]] __attribute__((target("ssse3"))) explicit
  OneOrTwoByteRun(__m128i input)
      : input_(input),
        lead_lanes_(_mm_cmpeq_epi8(high_three(input),
                                   _mm_set1_epi8(static_cast<char>(0xC0)))),
        leads_(_mm_movemask_epi8(lead_lanes_)),
        continuations_(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_and_si128(input, _mm_set1_epi8(-64)),
                           _mm_set1_epi8(static_cast<char>(0x80))))),
        // Three- and four-byte leads, and bytes that start none.
        three_or_more_(_mm_movemask_epi8(_mm_cmpeq_epi8(
            high_three(input), _mm_set1_epi8(static_cast<char>(0xE0))))) {}

  // The bytes taken when all 16 lanes decode as ASCII and two-byte
  // sequences, a lead in lane 15 taking a continuation byte at `bytes[16]`:
  // 16 or 17; else 0, and taken() tells how far they do. The result comes
  // from branches, which the processor predicts, so that the next step
  // need not wait for this one to know where it starts.
  [[gnu::always_inline]] std::size_t whole(const std::uint8_t* bytes) const {
    std::size_t taken = 16;
    if ((leads_ & 0x8000) != 0) {
      if ((bytes[16] & 0xC0) != 0x80) return 0;
      taken = 17;
    }
    if (three_or_more_ != 0 || continuations_ != ((leads_ << 1) & 0xFFFF)) {
      return 0;
    }
    return taken;
  }

  // The bytes the run takes among the first `length` (1 to 16); when
  // `followed` is 1, a byte follows the 16 lanes, which a lead in lane 15
  // then takes whatever it is (17 bytes). 0 when the first byte is of
  // another kind.
  [[gnu::always_inline]] std::size_t taken(std::size_t length,
                                           int followed) const {
    // A continuation byte after no lead, or a byte other than a
    // continuation byte after a lead, is a mismatch at the byte; so is a
    // byte of 0xE0 or above, and the end. The run ends there, or one byte
    // earlier when a lead comes before, which then goes with the rest.
    const int mismatches = (continuations_ ^ (leads_ << 1)) | three_or_more_ |
                           (1 << length);
    const int end = __builtin_ctz(static_cast<unsigned>(mismatches));
    const int lead_before = (leads_ << 1) >> end & 1;
    const int pair_at_end = lead_before & ((followed << 16) >> end);
    return static_cast<std::size_t>(end - lead_before + 2 * pair_at_end);
  }

  // Writes the units of the run when it takes `taken` bytes (and up to 16
  // units in all); `next` holds the bytes one lane further on.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) void store(
      __m128i next, std::size_t taken, char16_t*& out) const {
    store_lanes(next, ~continuations_ & ((1 << taken) - 1) & 0xFFFF, out);
  }

  // The same for a run of 16 or 17 bytes.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) void store_all(
      __m128i next, char16_t*& out) const {
    store_lanes(next, ~continuations_ & 0xFFFF, out);
  }

 private:
  // Each unit as first * multiplier + second over byte pairs: a lead's low
  // five bits times 64 plus the next byte's low six, or ASCII times 1.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) void store_lanes(
      __m128i next, int keep, char16_t*& out) const {
    const __m128i low_six = _mm_and_si128(lead_lanes_, _mm_set1_epi8(0x3F));
    const __m128i first = _mm_xor_si128(
        input_,
        _mm_and_si128(lead_lanes_, _mm_set1_epi8(static_cast<char>(0xC0))));
    const __m128i second = _mm_and_si128(next, low_six);
    const __m128i multiplier = _mm_add_epi8(low_six, _mm_set1_epi8(1));
    const __m128i one = _mm_set1_epi8(1);
    out += store_kept(_mm_maddubs_epi16(_mm_unpacklo_epi8(first, second),
                                        _mm_unpacklo_epi8(multiplier, one)),
                      keep & 0xFF, out);
    out += store_kept(_mm_maddubs_epi16(_mm_unpackhi_epi8(first, second),
                                        _mm_unpackhi_epi8(multiplier, one)),
                      keep >> 8, out);
  }

  [[gnu::always_inline]] __attribute__((target("ssse3"))) static __m128i
  high_three(__m128i bytes) {
    return _mm_and_si128(bytes, _mm_set1_epi8(-32));
  }

  __m128i input_;
  __m128i lead_lanes_;
  int leads_;
  int continuations_;
  int three_or_more_;
};

// Decodes the three-byte sequences at the front of `input`, at most `most`
// (0 to 5) of them: writes eight units, the first ones theirs, and returns
// the bytes taken.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline std::size_t
decode_three_byte_run(__m128i input, int most, char16_t*& out) {
  const __m128i leads =
      _mm_shuffle_epi8(input, _mm_setr_epi8(0, 3, 6, 9, 12, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1));
  const int three_byte_leads = _mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_and_si128(leads, _mm_set1_epi8(-16)),
                     _mm_set1_epi8(static_cast<char>(0xE0))));
  const int count =
      __builtin_ctz(static_cast<unsigned>(~three_byte_leads | (1 << most)));
  // The low bits each byte gives; the second and third bytes of each
  // sequence as second * 64 + third, and the lead's four bits above them.
  const __m128i bits = _mm_and_si128(
      input, _mm_setr_epi8(0x0F, 0x3F, 0x3F, 0x0F, 0x3F, 0x3F, 0x0F, 0x3F,
                           0x3F, 0x0F, 0x3F, 0x3F, 0x0F, 0x3F, 0x3F, 0));
  const __m128i low_twelve = _mm_maddubs_epi16(
      _mm_shuffle_epi8(bits, _mm_setr_epi8(1, 2, 4, 5, 7, 8, 10, 11, 13, 14,
                                           -1, -1, -1, -1, -1, -1)),
      _mm_setr_epi8(64, 1, 64, 1, 64, 1, 64, 1, 64, 1, 0, 0, 0, 0, 0, 0));
  const __m128i high_four = _mm_slli_epi16(
      _mm_shuffle_epi8(bits, _mm_setr_epi8(-1, 0, -1, 3, -1, 6, -1, 9, -1, 12,
                                           -1, -1, -1, -1, -1, -1)),
      4);
  const __m128i units = _mm_or_si128(low_twelve, high_four);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
  out += count;
  return static_cast<std::size_t>(3 * count);
}

bool starts_three_byte(const std::uint8_t* bytes) {
  return (bytes[0] & 0xF0) == 0xE0;
}

// Where the decoding stands: the next byte to read and unit to write.
struct Position {
  const std::uint8_t* bytes;
  char16_t* out;
};

// The general step at `bytes`, where at least four bytes are left, so that
// it never ends the decoding. Out of line, and with no reference to the
// caller's variables, so that the wide steps keep theirs in registers.
[[gnu::noinline]] Position general_step(const std::uint8_t* bytes,
                                        char16_t* out) {
  decode_one(bytes, 4, out);
  return {bytes, out};
}

// The scalar steps from `bytes` to the end, `left` bytes on; returns the
// end of the units. Out of line, so that the wide steps before it keep
// their values in registers.
[[gnu::noinline]] char16_t* decode_rest(const std::uint8_t* bytes,
                                        std::size_t left, char16_t* out) {
  const std::uint8_t* const end = bytes + left;
  while (bytes < end &&
         scalar_step(bytes, static_cast<std::size_t>(end - bytes), out)) {
  }
  return out;
}

// The run of ASCII and two-byte sequences at the front of the first
// `length` (1 to 16) lanes of `window`, zeros above: writes its units and
// returns the bytes taken.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline std::size_t
decode_one_or_two_byte_run(__m128i window, std::size_t length,
                           char16_t*& out) {
  const OneOrTwoByteRun run(window);
  const std::size_t taken = run.taken(length, 0);
  run.store(_mm_srli_si128(window, 1), taken, out);
  return taken;
}

// One wide step on the last `left` (1 to 16) bytes of a text, at `bytes`
// and in the low lanes of `window`, zeros above; returns the bytes taken.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline std::size_t
last_step(const std::uint8_t* bytes, std::size_t left, __m128i window,
          char16_t*& out) {
  return starts_three_byte(bytes)
             ? decode_three_byte_run(window, static_cast<int>(left / 3), out)
             : decode_one_or_two_byte_run(window, left, out);
}

// What follows a last step that took `taken` of `left` bytes but not all:
// the window moves down past them for another wide step, until one takes
// nothing; the scalar steps from there. Returns the end of the units.
__attribute__((target("ssse3"), noinline)) char16_t* decode_last_rest(
    const std::uint8_t* bytes, std::size_t left, std::size_t taken,
    __m128i window, char16_t* out) {
  while (taken != 0) {
    bytes += taken;
    left -= taken;
    window = shift_down(window, taken);
    taken = last_step(bytes, left, window, out);
    if (taken == left) return out;
  }
  return decode_rest(bytes, left, out);
}

// The last `left` (1 to 16) bytes of a text, as for last_step; returns the
// end of the units. The first step is inline: it takes them all in most
// texts.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline char16_t*
decode_last(const std::uint8_t* bytes, std::size_t left, __m128i window,
            char16_t* out) {
  const std::size_t taken = last_step(bytes, left, window, out);
  if (taken == left) return out;
  return decode_last_rest(bytes, left, taken, window, out);
}

// Texts of more than 16 bytes: 16 bytes at a time while 17 are left (a
// lead in the 16th lane may take the 17th), then the last ones from the 16
// bytes that end the text.
__attribute__((target("ssse3"), noinline)) std::size_t decode_wide_long(
    const std::uint8_t* bytes, std::size_t size, char16_t* units) {
  const std::uint8_t* const end = bytes + size;
  char16_t* out = units;
  // Where the next step starts comes from a branch in the common cases
  // rather than from the vector result: the next step then need not wait
  // for this one.
  while (end - bytes >= 17) {
    if (starts_three_byte(bytes)) {
      const std::size_t taken = decode_three_byte_run(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), 5, out);
      if (taken == 15) {
        bytes += 15;
        continue;
      }
      // Fewer three-byte sequences, then a byte of another kind.
      bytes += taken;
      if (end - bytes < 17) break;
    }
    const OneOrTwoByteRun run(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
    const __m128i next =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
    if (const std::size_t taken = run.whole(bytes)) {
      run.store_all(next, out);
      bytes += taken;
      continue;
    }
    // Another kind of byte among these: the run before it.
    const std::size_t taken = run.taken(16, 1);
    run.store(next, taken, out);
    if (taken != 0) {
      bytes += taken;
    } else {
      const Position after = general_step(bytes, out);
      bytes = after.bytes;
      out = after.out;
    }
  }
  const std::size_t left = static_cast<std::size_t>(end - bytes);
  if (left != 0) {
    const __m128i last16 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    out = decode_last(bytes, left, shift_down(last16, 16 - left), out);
  }
  return static_cast<std::size_t>(out - units);
}

__attribute__((target("ssse3"))) std::size_t decode_wide(std::string_view text,
                                                         char16_t* units) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  if (size > 16) return decode_wide_long(bytes, size, units);
  if (size == 0) return 0;
  return static_cast<std::size_t>(
      decode_last(bytes, size, load_short(bytes, size), units) - units);
}
#endif

using Decoder = std::size_t (*)(std::string_view, char16_t*);

std::size_t decode_first(std::string_view text, char16_t* units);

// The decoder for this processor, chosen on the first call. Constant
// initialised, so that calls made while the library's statics are set up
// find it too.
std::atomic<Decoder> chosen_decoder{decode_first};

std::size_t decode_first(std::string_view text, char16_t* units) {
  Decoder decoder = decode_scalar;
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) decoder = decode_wide;
#endif
  chosen_decoder.store(decoder, std::memory_order_relaxed);
  return decoder(text, units);
}

}  // namespace

std::size_t decode_utf8_units(std::string_view text, char16_t* units) {
  return chosen_decoder.load(std::memory_order_relaxed)(text, units);
}

std::wstring decode_utf8(std::string_view text) {
  const std::unique_ptr<char16_t[]> units(
      new char16_t[text.size() + kDecodePadding]);
  const std::size_t count = decode_utf8_units(text, units.get());
  return std::wstring(units.get(), units.get() + count);
}

}  // namespace qorv::functor
