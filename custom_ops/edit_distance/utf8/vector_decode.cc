#include "custom_ops/edit_distance/utf8/vector_decode.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "custom_ops/edit_distance/utf8/scalar_decode.h"
#include "custom_ops/edit_distance/utf8/vector_runs.h"

namespace qorv::functor::utf8 {
namespace [[gnu::visibility("hidden")]] decoding {
namespace {

// The run with four-byte sequences among the `length` (1 to kMostRunBytes)
// bytes at `bytes`, its units written from `out`. Out of line and reading
// the bytes again, so that the steps of other text keep their values in
// registers.
__attribute__((target("ssse3"), noinline)) RunEnd
decode_run_with_four_byte_sequences(const std::uint8_t* bytes,
                                    std::size_t length, char16_t* out) {
  const auto window = [bytes](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  if (length <= 16) {
    return run_with_four_byte_sequences<1>({load_short(bytes, length)}, length,
                                           out);
  }
  // The last window ends the bytes, zeros after them.
  if (length <= 32) {
    return run_with_four_byte_sequences<2>(
        {window(0), shift_down(window(length - 16), 32 - length)}, length,
        out);
  }
  return run_with_four_byte_sequences<3>(
      {window(0), window(16), shift_down(window(length - 16), 48 - length)},
      length, out);
}

// Where the decoding stands: the next byte to read and unit to write.
struct Position {
  const std::uint8_t* bytes;
  char16_t* out;
};

bool starts_no_sequence(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80 || byte >= 0xF8;
}

// Past the run of bytes that start no sequence at `bytes`, which yield no
// unit, up to `end`: sixteen bytes at a time while that many are left, so
// that malformed text costs a fraction of a step per byte.
__attribute__((target("ssse3"))) const std::uint8_t* skip_bytes_starting_none(
    const std::uint8_t* bytes, const std::uint8_t* end) {
  while (end - bytes >= 16) {
    const __m128i window =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    // Continuation bytes, and 0xF8-0xFF: at least 0xF8 as unsigned bytes
    // where the saturated subtraction of 0xF7 leaves something.
    const __m128i continuations = _mm_cmpeq_epi8(
        _mm_and_si128(window, _mm_set1_epi8(static_cast<char>(0xC0))),
        _mm_set1_epi8(static_cast<char>(0x80)));
    const __m128i above_f7 = _mm_xor_si128(
        _mm_cmpeq_epi8(
            _mm_subs_epu8(window, _mm_set1_epi8(static_cast<char>(0xF7))),
            _mm_setzero_si128()),
        _mm_set1_epi8(-1));
    const auto none = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(continuations, above_f7)));
    if (none != 0xFFFF) return bytes + __builtin_ctz(~none);
    bytes += 16;
  }
  while (bytes != end && starts_no_sequence(*bytes)) ++bytes;
  return bytes;
}

// The steps from `bytes`, where a run of ASCII and two-byte sequences
// stopped, to `end`, more than `kLanes` (16 or 32) bytes on. From a
// four-byte lead, runs with four-byte sequences as well, kLanes bytes at a
// time, then the last kMostRunBytes or fewer in one, until one takes
// nothing or the text ends. Bytes that start no sequence are passed over
// as a run. When the first run takes nothing, or at any other byte, the
// general step, which never ends the decoding there. Returns where they
// stop. Out of line, and with no reference to the caller's variables, so
// that the wide steps keep theirs in registers.
template <std::size_t kLanes>
__attribute__((target("ssse3"), noinline)) Position steps_at_other_byte(
    const std::uint8_t* bytes, const std::uint8_t* end, char16_t* out) {
  if (starts_no_sequence(*bytes)) {
    return {skip_bytes_starting_none(bytes, end), out};
  }
  if (starts_four_byte(bytes)) {
    const std::uint8_t* const start = bytes;
    while (bytes != end) {
      const std::size_t left = static_cast<std::size_t>(end - bytes);
      const RunEnd run = decode_run_with_four_byte_sequences(
          bytes, left <= kMostRunBytes ? left : kLanes, out);
      if (run.taken == 0) break;
      bytes += run.taken;
      out = run.out;
    }
    if (bytes != start) return {bytes, out};
  }
  decode_one(bytes, 4, out);
  return {bytes, out};
}

// The run of ASCII and two-byte sequences at the front of the first
// `length` (1 to 16) lanes of `window`, zeros above: writes its units and
// returns the bytes taken.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline std::size_t
decode_one_or_two_byte_run(__m128i window, std::size_t length,
                           char16_t*& out) {
  const OneOrTwoByteRun<1> run({window});
  const std::size_t taken = run.taken(length, 0);
  run.store({_mm_srli_si128(window, 1)}, taken, out);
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

// A last step as last_step does it, or from a four-byte lead a run with
// four-byte sequences as well.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline std::size_t
last_step_with_four_byte_sequences(const std::uint8_t* bytes,
                                   std::size_t left, __m128i window,
                                   char16_t*& out) {
  if (!starts_four_byte(bytes)) return last_step(bytes, left, window, out);
  const RunEnd run = run_with_four_byte_sequences<1>({window}, left, out);
  out = run.out;
  return run.taken;
}

// What follows a last step that took `taken` of `left` bytes but not all:
// the window moves down past them for another wide step, one that takes
// four-byte sequences as well from a four-byte lead, until one takes
// nothing; the scalar steps from there. Returns the end of the units.
__attribute__((target("ssse3"), noinline)) char16_t* decode_last_rest(
    const std::uint8_t* bytes, std::size_t left, std::size_t taken,
    __m128i window, char16_t* out) {
  // A last step that took nothing stopped at its first byte, which may be
  // a four-byte lead.
  if (taken == 0 && starts_four_byte(bytes)) {
    taken = last_step_with_four_byte_sequences(bytes, left, window, out);
    if (taken == left) return out;
  }
  while (taken != 0) {
    bytes += taken;
    left -= taken;
    window = shift_down(window, taken);
    taken = last_step_with_four_byte_sequences(bytes, left, window, out);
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

// A whole text of 1 to 16 bytes, at `bytes` and in the low lanes of
// `window`, zeros above, where a first step on ASCII and two-byte sequences
// stopped at a four-byte lead before storing anything: one run with
// four-byte sequences as well over the whole text, which takes all of it
// in most texts with such characters, where a second run from the lead
// would add a step; the rest by the last steps. Returns the end of the
// units.
__attribute__((target("ssse3"), noinline)) char16_t*
decode_short_with_four_byte_sequences(const std::uint8_t* bytes,
                                      std::size_t size, __m128i window,
                                      char16_t* out) {
  const RunEnd run = run_with_four_byte_sequences<1>({window}, size, out);
  if (run.taken == size) return run.out;
  // A first sequence that the run does not take (an overlong form, a
  // sequence cut short or malformed) would stop decode_last_rest's run
  // with four-byte sequences at once too: the scalar steps take it.
  if (run.taken == 0) return decode_rest(bytes, size, out);
  return decode_last_rest(bytes, size, run.taken, window, run.out);
}

// What follows a first step on ASCII and two-byte sequences that took
// `taken` of the `size` (1 to 16) bytes of a whole text, at `bytes` and in
// the low lanes of `window`, zeros above, but not all, and stored nothing:
// from a four-byte lead, decode_short_with_four_byte_sequences; else the
// step's units, from the step made again, and the last steps. Returns the
// end of the units.
__attribute__((target("ssse3"), noinline)) char16_t* decode_short_rest(
    const std::uint8_t* bytes, std::size_t size, std::size_t taken,
    __m128i window, char16_t* out) {
  if (starts_four_byte(bytes + taken)) {
    return decode_short_with_four_byte_sequences(bytes, size, window, out);
  }
  const OneOrTwoByteRun<1> run({window});
  run.store({_mm_srli_si128(window, 1)}, taken, out);
  return decode_last_rest(bytes, size, taken, window, out);
}

// A whole text of 1 to 16 bytes, as decode_last takes it, except that a
// first step on ASCII and two-byte sequences that stops stores nothing
// before decode_short_rest sees where. Texts that the first step takes
// whole run the same instructions as in decode_last: everything else is
// out of line. Returns the end of the units.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline char16_t*
decode_short(const std::uint8_t* bytes, std::size_t size, __m128i window,
             char16_t* out) {
  if (starts_three_byte(bytes)) return decode_last(bytes, size, window, out);
  const OneOrTwoByteRun<1> run({window});
  const std::size_t taken = run.taken(size, 0);
  if (taken != size) return decode_short_rest(bytes, size, taken, window, out);
  run.store({_mm_srli_si128(window, 1)}, taken, out);
  return out;
}

template <int kWindows>
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline Windows<
    kWindows>
load_windows(const std::uint8_t* bytes) {
  Windows<kWindows> windows;
  #pragma GCC unroll 3
  for (int w = 0; w < kWindows; ++w) {
    windows.at[w] =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * w));
  }
  return windows;
}

// Steps of `kWindows` windows from `bytes` while more than 16 * kWindows
// bytes are left (a lead in the last lane may take the byte after it);
// returns where they stop.
template <int kWindows>
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline const
    std::uint8_t*
    wide_steps(const std::uint8_t* bytes, const std::uint8_t* end,
               char16_t*& out) {
  constexpr std::ptrdiff_t kLanes = 16 * kWindows;
  // Where the next step starts comes from a branch in the common cases
  // rather than from the vector result: the next step then need not wait
  // for this one.
  while (end - bytes > kLanes) {
    if (starts_three_byte(bytes)) {
      const int count = decode_three_byte_windows<kWindows>(bytes, out);
      if (count == 5 * kWindows) {
        bytes += 15 * kWindows;
        out += 5 * kWindows;
        continue;
      }
      // Fewer three-byte sequences, then a byte of another kind.
      bytes += 3 * count;
      out += count;
      if (end - bytes <= kLanes) break;
    }
    const OneOrTwoByteRun<kWindows> run(load_windows<kWindows>(bytes));
    const auto next = load_windows<kWindows>(bytes + 1);
    if (const std::size_t taken = run.whole(bytes)) {
      run.store_all(next, out);
      bytes += taken;
      continue;
    }
    // Another kind of byte among these: the run before it, then, when that
    // byte is a four-byte lead, the steps for text with such characters.
    const std::size_t taken = run.taken(kLanes, 1);
    run.store(next, taken, out);
    bytes += taken;
    if (taken == 0 || (end - bytes > kLanes && starts_four_byte(bytes))) {
      const Position after = steps_at_other_byte<kLanes>(bytes, end, out);
      bytes = after.bytes;
      out = after.out;
    }
  }
  return bytes;
}

// The text from `bytes` to `end`, 16 bytes or more before it, by single
// windows, then the last bytes from the 16 that end the text. Returns the
// end of the units.
__attribute__((target("ssse3"), noinline)) char16_t* decode_by_windows(
    const std::uint8_t* bytes, const std::uint8_t* end, char16_t* out) {
  bytes = wide_steps<1>(bytes, end, out);
  const std::size_t left = static_cast<std::size_t>(end - bytes);
  if (left == 0) return out;
  const __m128i last16 =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
  return decode_last(bytes, left, shift_down(last16, 16 - left), out);
}

// A text of 17 to 48 bytes, from `bytes` to `end`, where a run of ASCII
// and two-byte sequences stopped at a four-byte lead: one run with
// four-byte sequences as well, which takes all of it in most texts with
// such characters; what is left by single windows. The run's windows (2 or
// 3) come in registers as the caller loaded them, the last one ending the
// text with zeros after it, so that the run reads no byte again. Returns
// the end of the units.
template <typename... Window>
__attribute__((target("ssse3"), noinline)) char16_t*
decode_with_four_byte_sequences(const std::uint8_t* bytes,
                                const std::uint8_t* end, char16_t* out,
                                Window... window) {
  constexpr int kWindows = sizeof...(Window);
  const auto size = static_cast<std::size_t>(end - bytes);
  const RunEnd run =
      run_with_four_byte_sequences<kWindows>({{window...}}, size, out);
  if (run.taken == size) return run.out;
  return decode_by_windows(bytes + run.taken, end, run.out);
}

// The last 17 to 32 bytes of a text, from `bytes` to `end`: one step over
// the two windows that end the text, which takes them all in most texts,
// or when it stops at a four-byte lead, one that takes four-byte sequences
// as well; the rest by single windows. Returns the end of the units.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline char16_t*
decode_last_two_windows(const std::uint8_t* bytes, const std::uint8_t* end,
                        char16_t* out) {
  if (!starts_three_byte(bytes)) {
    const auto left = static_cast<std::size_t>(end - bytes);
    // The second window ends the text, zeros after it.
    const Windows<2> windows = {
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)),
        shift_down(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)),
                   32 - left)};
    const OneOrTwoByteRun<2> run(windows);
    const std::size_t taken = run.taken(left, 0);
    if (taken != left && starts_four_byte(bytes + taken)) {
      return decode_with_four_byte_sequences(bytes, end, out, windows.at[0],
                                             windows.at[1]);
    }
    run.store({_mm_alignr_epi8(windows.at[1], windows.at[0], 1),
               _mm_srli_si128(windows.at[1], 1)},
              taken, out);
    if (taken == left) return out;
    bytes += taken;
  }
  return decode_by_windows(bytes, end, out);
}

// Texts of more than 32 bytes: two windows at a time while more than 32
// bytes are left, then the last ones.
__attribute__((target("ssse3"), noinline)) std::size_t decode_wide_long(
    const std::uint8_t* bytes, std::size_t size, char16_t* units) {
  const std::uint8_t* const end = bytes + size;
  char16_t* out = units;
  bytes = wide_steps<2>(bytes, end, out);
  const auto left = static_cast<std::size_t>(end - bytes);
  if (left > 16) {
    out = decode_last_two_windows(bytes, end, out);
  } else if (left != 0) {
    const __m128i last16 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    out = decode_last(bytes, left, shift_down(last16, 16 - left), out);
  }
  return static_cast<std::size_t>(out - units);
}

// Texts of 18 to 48 bytes that start with a three-byte lead, more than 32
// bytes when `kOverTen` (more than ten sequences), else at most 32: when
// the first size / 3 sequences all start with three-byte leads, writes
// their units from windows read inside them and returns true; the one or
// two bytes after them, if any, go to the scalar steps. Otherwise writes
// nothing and returns false.
//
// The windows hold sequences 0-4 (the first 16 bytes) and the last five
// before the bytes left over (the 16 bytes that end them, less their first
// byte); past ten sequences also 5-9 (from byte 15) and the five before the
// last five. Each window's units are stored eight at a time, in the order
// of their first sequence: the three units past a window's five are
// overwritten by a later window or lie past the last unit.
template <bool kOverTen>
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline bool
decode_short_three_byte_text(const std::uint8_t* bytes, std::size_t size,
                             char16_t*& out) {
  const std::size_t count = size / 3;
  const std::size_t whole = 3 * count;
  const auto window = [](const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  };
  const __m128i first = window(bytes);
  // Starts one byte before a sequence.
  const __m128i last = _mm_srli_si128(window(bytes + whole - 16), 1);
  __m128i all = _mm_and_si128(first, last);
  __m128i any = _mm_or_si128(first, last);
  __m128i second;
  __m128i third;
  if constexpr (kOverTen) {
    second = window(bytes + 15);
    third = _mm_srli_si128(window(bytes + whole - 31), 1);
    all = _mm_and_si128(all, _mm_and_si128(second, third));
    any = _mm_or_si128(any, _mm_or_si128(second, third));
  }
  // Every lead's high four bits are 0xE when they are in both the AND and
  // the OR of the windows.
  const __m128i high_four = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i three_byte = _mm_set1_epi8(static_cast<char>(0xE0));
  const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
      _mm_cmpeq_epi8(_mm_and_si128(all, high_four), three_byte),
      _mm_cmpeq_epi8(_mm_and_si128(any, high_four), three_byte))));
  constexpr unsigned kLeadLanes = 1u << 0 | 1u << 3 | 1u << 6 | 1u << 9 |
                                  1u << 12;
  if ((leads & kLeadLanes) != kLeadLanes) return false;
  const auto store = [](char16_t* at, __m128i units) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), units);
  };
  store(out, three_byte_units(first));
  if constexpr (kOverTen) {
    store(out + 5, three_byte_units(second));
    store(out + count - 10, three_byte_units(third));
  }
  store(out + count - 5, three_byte_units(last));
  out += count;
  if (whole != size) out = decode_rest(bytes + whole, size - whole, out);
  return true;
}

// Texts of 33 to 48 bytes that do not start with a three-byte lead: one
// step over the whole text as three windows, the third ending it, which
// takes all of it in most texts, or when it stops at a four-byte lead, one
// that takes four-byte sequences as well; the rest by single windows.
// Returns the end of the units.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline char16_t*
decode_three_windows(const std::uint8_t* bytes, std::size_t size,
                     char16_t* out) {
  const std::uint8_t* const end = bytes + size;
  // The third window ends the text, zeros after it.
  const Windows<3> windows = {
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16)),
      shift_down(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)),
                 48 - size)};
  const OneOrTwoByteRun<3> run(windows);
  const std::size_t taken = run.taken(size, 0);
  if (taken != size && starts_four_byte(bytes + taken)) {
    return decode_with_four_byte_sequences(bytes, end, out, windows.at[0],
                                           windows.at[1], windows.at[2]);
  }
  run.store({_mm_alignr_epi8(windows.at[1], windows.at[0], 1),
             _mm_alignr_epi8(windows.at[2], windows.at[1], 1),
             _mm_srli_si128(windows.at[2], 1)},
            taken, out);
  if (taken == size) return out;
  return decode_by_windows(bytes + taken, end, out);
}

}  // namespace

__attribute__((target("ssse3"))) std::size_t decode_wide(std::string_view text,
                                                         char16_t* units) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  if (size > 48) return decode_wide_long(bytes, size, units);
  if (size <= 16) {
    if (size == 0) return 0;
    return static_cast<std::size_t>(
        decode_short(bytes, size, load_short(bytes, size), units) - units);
  }
  // Between 16 and 48 bytes, a wide step on whole sequences of three bytes,
  // or on ASCII and two-byte sequences, takes the whole text in most texts;
  // the rest goes to the steps of longer texts.
  char16_t* out = units;
  if (size > 32) {
    if (starts_three_byte(bytes)) {
      if (decode_short_three_byte_text<true>(bytes, size, out)) {
        return static_cast<std::size_t>(out - units);
      }
      return decode_wide_long(bytes, size, units);
    }
    return static_cast<std::size_t>(decode_three_windows(bytes, size, units) -
                                    units);
  }
  if (starts_three_byte(bytes)) {
    if (size >= 18 && decode_short_three_byte_text<false>(bytes, size, out)) {
      return static_cast<std::size_t>(out - units);
    }
    return static_cast<std::size_t>(
        decode_by_windows(bytes, bytes + size, units) - units);
  }
  return static_cast<std::size_t>(
      decode_last_two_windows(bytes, bytes + size, units) - units);
}

}  // namespace decoding
}  // namespace qorv::functor::utf8
#endif
