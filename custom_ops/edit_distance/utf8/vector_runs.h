#pragma once

// The building blocks of the SSSE3 decoding steps (vector_decode.cc): runs
// of sequences decoded 16 bytes at a time, in one to three windows. All
// inline, so that each step compiles into one body. Besides SSE2's loads,
// stores, lane-wise logic, byte compares and 16-bit shifts, adds and
// multiplies, they use:
// - _mm_shuffle_epi8 (SSSE3): moves bytes by a control vector. It gathers
//   the kept units to the front of a store, shifts windows down by a
//   number of lanes known only at run time, picks the leads of three-byte
//   sequences, and looks up a table of 16 entries by each lane's high four
//   bits.
// - _mm_maddubs_epi16 (SSSE3): multiplies byte pairs and adds each pair's
//   products into one 16-bit lane: a lead's bits times 64 plus the next
//   byte's low six, ASCII times 1 plus zero.
// - _mm_alignr_epi8 (SSSE3): the lanes one or two bytes further on across
//   two windows, so that each lane meets the bytes that follow it.
// - _mm_cmpeq_epi8 and _mm_movemask_epi8 (SSE2): which lanes hold which
//   kind of byte, as one bit per lane for the branches and counts.
// - _mm_unpacklo_epi8 and _mm_unpackhi_epi8 (SSE2): interleave a lane with
//   the byte after it, as the pairs that _mm_maddubs_epi16 takes.
// - _mm_cvtsi64_si128 and _mm_unpacklo_epi64 (SSE2): a short text's bytes,
//   read by loads of general registers, into one window.

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qorv::functor::utf8 {
// Hidden, like file-local code: the decoder's parts are not exported, and
// calls and table reads reach them directly, not through the library's
// symbol tables.
namespace [[gnu::visibility("hidden")]] decoding {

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

inline constexpr LaneGathers kLaneGathers;

// 0 to 15, then 16 entries of -1: the 16 from `kShiftDown + lanes` as a
// shuffle control move each byte `lanes` lanes down and zero the top ones.
inline constexpr std::array<std::int8_t, 32> kShiftDown = {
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

// Sixteen-byte windows, one after the other. (A std::array would drop the
// vector type's attributes.)
template <int kWindows>
struct Windows {
  __m128i at[kWindows];
};

// `kWindows` windows of sixteen bytes, one after the other, seen as ASCII,
// two-byte leads, continuation bytes and the rest, for decoding the longest
// run at their front made of ASCII and of two-byte leads each followed by
// a continuation byte. Lane i of window w is lane 16 * w + i of the run.
template <int kWindows>
class OneOrTwoByteRun {
 public:
  static constexpr int kLanes = 16 * kWindows;
  using Windows = decoding::Windows<kWindows>;
  [[gnu::always_inline]] __attribute__((target("ssse3"))) explicit
  OneOrTwoByteRun(const Windows& input)
      : input_(input) {
    #pragma GCC unroll 3
    for (int w = 0; w < kWindows; ++w) {
      lead_lanes_.at[w] = _mm_cmpeq_epi8(
          high_three(input.at[w]), _mm_set1_epi8(static_cast<char>(0xC0)));
      const int shift = 16 * w;
      leads_ |= std::uint64_t{lane_bits(lead_lanes_.at[w])} << shift;
      continuations_ |=
          std::uint64_t{lane_bits(
              _mm_cmpeq_epi8(_mm_and_si128(input.at[w], _mm_set1_epi8(-64)),
                             _mm_set1_epi8(static_cast<char>(0x80))))}
          << shift;
      // Three- and four-byte leads, and bytes that start none.
      three_or_more_ |= std::uint64_t{lane_bits(_mm_cmpeq_epi8(
                            high_three(input.at[w]),
                            _mm_set1_epi8(static_cast<char>(0xE0))))}
                        << shift;
    }
  }

  // The bytes taken when all lanes decode as ASCII and two-byte sequences,
  // a lead in the last lane taking a continuation byte at
  // `bytes[kLanes]`: kLanes or kLanes + 1; else 0, and taken() tells how
  // far they do. The result comes from branches, which the processor
  // predicts, so that the next step need not wait for this one to know
  // where it starts.
  [[gnu::always_inline]] std::size_t whole(const std::uint8_t* bytes) const {
    std::size_t taken = kLanes;
    if ((leads_ >> (kLanes - 1)) != 0) {
      if ((bytes[kLanes] & 0xC0) != 0x80) return 0;
      taken = kLanes + 1;
    }
    if (three_or_more_ != 0 || continuations_ != ((leads_ << 1) & kAll)) {
      return 0;
    }
    return taken;
  }

  // The bytes the run takes among the first `length` (1 to kLanes); when
  // `followed` is 1, a byte follows the lanes, which a lead in the last
  // lane then takes whatever it is (kLanes + 1 bytes). 0 when the first
  // byte is of another kind.
  [[gnu::always_inline]] std::size_t taken(std::size_t length,
                                           int followed) const {
    // A continuation byte after no lead, or a byte other than a
    // continuation byte after a lead, is a mismatch at the byte; so is a
    // byte of 0xE0 or above, and the end. The run ends there, or one byte
    // earlier when a lead comes before, which then goes with the rest.
    const std::uint64_t mismatches = (continuations_ ^ (leads_ << 1)) |
                                     three_or_more_ |
                                     (std::uint64_t{1} << length);
    const int end = __builtin_ctzll(mismatches);
    const int lead_before = static_cast<int>((leads_ << 1) >> end & 1);
    const int pair_at_end =
        lead_before &
        static_cast<int>((std::uint64_t{static_cast<unsigned>(followed)}
                          << kLanes) >>
                         end);
    return static_cast<std::size_t>(end - lead_before + 2 * pair_at_end);
  }

  // Writes the units of the run when it takes `taken` bytes; `next` holds
  // the bytes one lane further on. Stores eight units at a time, so it may
  // write up to eight units beyond the last of the run.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) void store(
      const Windows& next, std::size_t taken, char16_t*& out) const {
    store_kept_lanes(
        next, ~continuations_ & ((std::uint64_t{1} << taken) - 1), out);
  }

  // The same for a run of kLanes or kLanes + 1 bytes.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) void store_all(
      const Windows& next, char16_t*& out) const {
    store_kept_lanes(next, ~continuations_ & kAll, out);
  }

 private:
  static constexpr std::uint64_t kAll = (std::uint64_t{1} << kLanes) - 1;

  [[gnu::always_inline]] __attribute__((target("ssse3"))) static unsigned
  lane_bits(__m128i lanes) {
    return static_cast<unsigned>(_mm_movemask_epi8(lanes));
  }

  // Each unit as first * multiplier + second over byte pairs: a lead's low
  // five bits times 64 plus the next byte's low six, or ASCII times 1.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) void
  store_kept_lanes(const Windows& next, std::uint64_t keep,
                   char16_t*& out) const {
    #pragma GCC unroll 3
    for (int w = 0; w < kWindows; ++w) {
      const __m128i lead_lanes = lead_lanes_.at[w];
      const __m128i low_six = _mm_and_si128(lead_lanes, _mm_set1_epi8(0x3F));
      const __m128i first = _mm_xor_si128(
          input_.at[w],
          _mm_and_si128(lead_lanes, _mm_set1_epi8(static_cast<char>(0xC0))));
      const __m128i second = _mm_and_si128(next.at[w], low_six);
      const __m128i multiplier = _mm_add_epi8(low_six, _mm_set1_epi8(1));
      const __m128i one = _mm_set1_epi8(1);
      const int kept = static_cast<int>(keep >> (16 * w));
      out += store_kept(_mm_maddubs_epi16(_mm_unpacklo_epi8(first, second),
                                          _mm_unpacklo_epi8(multiplier, one)),
                        kept & 0xFF, out);
      out += store_kept(_mm_maddubs_epi16(_mm_unpackhi_epi8(first, second),
                                          _mm_unpackhi_epi8(multiplier, one)),
                        kept >> 8 & 0xFF, out);
    }
  }

  [[gnu::always_inline]] __attribute__((target("ssse3"))) static __m128i
  high_three(__m128i bytes) {
    return _mm_and_si128(bytes, _mm_set1_epi8(-32));
  }

  Windows input_;
  Windows lead_lanes_{};
  std::uint64_t leads_ = 0;
  std::uint64_t continuations_ = 0;
  std::uint64_t three_or_more_ = 0;
};

// The same kind of run that admits four-byte sequences as well, for text
// with characters above U+FFFF, such as emoji, once a OneOrTwoByteRun stops
// at one. Each four-byte sequence is a surrogate pair: the high unit in
// the lead's lane, the low unit in the lane of its third byte. The run
// ends before a three-byte lead, a byte that starts none, a four-byte
// sequence whose value fits one unit (an overlong form), and a sequence
// that does not end within the lanes; the general step takes those.
template <int kWindows>
class RunWithFourByteSequences {
 public:
  static constexpr int kLanes = 16 * kWindows;
  using Windows = decoding::Windows<kWindows>;

  [[gnu::always_inline]] __attribute__((target("ssse3"))) explicit
  RunWithFourByteSequences(const Windows& input)
      : input_(input) {
    #pragma GCC unroll 3
    for (int w = 0; w < kWindows; ++w) {
      const __m128i bytes = input.at[w];
      const __m128i four_byte_leads = lanes_equal(bytes, 0xF8, 0xF0);
      // Three-byte leads and bytes that start none, and 0xF0 before a byte
      // whose bits 4 and 5 are clear: a value below 0x10000.
      const __m128i stops = _mm_or_si128(
          _mm_andnot_si128(four_byte_leads, lanes_equal(bytes, 0xE0, 0xE0)),
          _mm_and_si128(
              _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xF0))),
              lanes_equal(following(w, 1), 0x30, 0)));
      const int shift = 16 * w;
      two_byte_leads_ |= bits_of(lanes_equal(bytes, 0xE0, 0xC0)) << shift;
      four_byte_leads_ |= bits_of(four_byte_leads) << shift;
      continuations_ |= bits_of(lanes_equal(bytes, 0xC0, 0x80)) << shift;
      stops_ |= bits_of(stops) << shift;
    }
  }

  // The bytes the run takes among the first `length` (1 to kLanes); 0 when
  // the first byte starts no sequence of the run.
  [[gnu::always_inline]] std::size_t taken(std::size_t length) const {
    const std::uint64_t expected = two_byte_leads_ << 1 |
                                   four_byte_leads_ << 1 |
                                   four_byte_leads_ << 2 |
                                   four_byte_leads_ << 3;
    const std::uint64_t mismatches = (continuations_ ^ expected) | stops_ |
                                     (std::uint64_t{1} << length);
    const int end = __builtin_ctzll(mismatches);
    // The run ends at the start of the sequence that holds the first
    // mismatch: the last lane up to it where no continuation byte is due.
    const std::uint64_t starts = ~expected & ((std::uint64_t{2} << end) - 1);
    return static_cast<std::size_t>(63 - __builtin_clzll(starts));
  }

  // Writes the units of the run when it takes `taken` bytes. Stores eight
  // units at a time, so it may write up to eight units beyond the last of
  // the run.
  //
  // Within the run, a lane's high four bits tell what it holds: ASCII, a
  // continuation byte, a two-byte lead or a four-byte lead. Each unit is
  // (first * multiplier + second) * factor + addend: first holds the
  // lane's own bits, second the next byte's low six, and factor and addend
  // turn a four-byte lead's top nine bits of the value and the two after
  // them (in its third byte) into the high unit, less 0xD800 and the
  // 0x10000 taken off the value first, and a third byte's low four bits
  // with the fourth byte's six into the low unit. Lanes of other
  // continuation bytes are not kept.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) void store(
      std::size_t taken, char16_t*& out) const {
    const std::uint64_t keep = (~continuations_ | four_byte_leads_ << 2) &
                               ((std::uint64_t{1} << taken) - 1);
    const auto by_high_four = [](std::uint8_t ascii, std::uint8_t continuation,
                                 std::uint8_t two_byte_lead,
                                 std::uint8_t four_byte_lead) {
      const auto a = static_cast<char>(ascii);
      const auto c = static_cast<char>(continuation);
      const auto t = static_cast<char>(two_byte_lead);
      return _mm_setr_epi8(a, a, a, a, a, a, a, a, c, c, c, c, t, t, 0,
                           static_cast<char>(four_byte_lead));
    };
    const __m128i own_bits_cleared = by_high_four(0x00, 0xF0, 0xE0, 0xF8);
    const __m128i multipliers = by_high_four(1, 64, 64, 64);
    const __m128i next_bits = by_high_four(0, 0x3F, 0x3F, 0x3F);
    const __m128i factors = by_high_four(1, 1, 1, 4);
    const __m128i addend_high = by_high_four(0, 0xDC, 0, 0xD7);
    const __m128i addend_low = by_high_four(0, 0, 0, 0xC0);
    const __m128i third_byte_bits = by_high_four(0, 0, 0, 0x03);
    #pragma GCC unroll 3
    for (int w = 0; w < kWindows; ++w) {
      const __m128i bytes = input_.at[w];
      const __m128i high_four = high_four_bits(bytes);
      const __m128i first =
          _mm_andnot_si128(look_up(own_bits_cleared, high_four), bytes);
      const __m128i second =
          _mm_and_si128(following(w, 1), look_up(next_bits, high_four));
      const __m128i multiplier = look_up(multipliers, high_four);
      const __m128i factor = look_up(factors, high_four);
      const __m128i low = _mm_or_si128(
          look_up(addend_low, high_four),
          _mm_and_si128(_mm_srli_epi16(following(w, 2), 4),
                        look_up(third_byte_bits, high_four)));
      const __m128i high = look_up(addend_high, high_four);
      const __m128i one = _mm_set1_epi8(1);
      const __m128i zero = _mm_setzero_si128();
      const int kept = static_cast<int>(keep >> (16 * w));
      out += store_kept(
          _mm_add_epi16(
              _mm_mullo_epi16(
                  _mm_maddubs_epi16(_mm_unpacklo_epi8(first, second),
                                    _mm_unpacklo_epi8(multiplier, one)),
                  _mm_unpacklo_epi8(factor, zero)),
              _mm_unpacklo_epi8(low, high)),
          kept & 0xFF, out);
      out += store_kept(
          _mm_add_epi16(
              _mm_mullo_epi16(
                  _mm_maddubs_epi16(_mm_unpackhi_epi8(first, second),
                                    _mm_unpackhi_epi8(multiplier, one)),
                  _mm_unpackhi_epi8(factor, zero)),
              _mm_unpackhi_epi8(low, high)),
          kept >> 8 & 0xFF, out);
    }
  }

 private:
  // The lanes `lanes` (1 or 2) further on than window `w`, zeros past the
  // last window.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) __m128i following(
      int w, int lanes) const {
    if (w + 1 < kWindows) {
      return lanes == 1 ? _mm_alignr_epi8(input_.at[w + 1], input_.at[w], 1)
                        : _mm_alignr_epi8(input_.at[w + 1], input_.at[w], 2);
    }
    return lanes == 1 ? _mm_srli_si128(input_.at[w], 1)
                      : _mm_srli_si128(input_.at[w], 2);
  }

  // The entry of `table` for each lane's high four bits.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) static __m128i
  look_up(__m128i table, __m128i high_four) {
    return _mm_shuffle_epi8(table, high_four);
  }

  [[gnu::always_inline]] __attribute__((target("ssse3"))) static __m128i
  high_four_bits(__m128i bytes) {
    return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
  }

  // Lanes whose bits under `mask` are `value`.
  [[gnu::always_inline]] __attribute__((target("ssse3"))) static __m128i
  lanes_equal(__m128i bytes, int mask, int value) {
    return _mm_cmpeq_epi8(
        _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(mask))),
        _mm_set1_epi8(static_cast<char>(value)));
  }

  [[gnu::always_inline]] __attribute__((target("ssse3"))) static std::uint64_t
  bits_of(__m128i lanes) {
    return static_cast<unsigned>(_mm_movemask_epi8(lanes));
  }

  Windows input_;
  std::uint64_t two_byte_leads_ = 0;
  std::uint64_t four_byte_leads_ = 0;
  std::uint64_t continuations_ = 0;
  std::uint64_t stops_ = 0;
};

inline bool starts_four_byte(const std::uint8_t* bytes) {
  return (bytes[0] & 0xF8) == 0xF0;
}

// Where a run ends: the bytes it took and the end of its units.
struct RunEnd {
  std::size_t taken;
  char16_t* out;
};

template <int kWindows>
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline RunEnd
run_with_four_byte_sequences(const Windows<kWindows>& windows,
                             std::size_t length, char16_t* out) {
  const RunWithFourByteSequences<kWindows> run(windows);
  const std::size_t taken = run.taken(length);
  run.store(taken, out);
  return {taken, out};
}

// The most bytes that one run with four-byte sequences reads: three
// windows.
inline constexpr std::size_t kMostRunBytes = 48;
// The units of the five three-byte sequences that would start at lanes 0,
// 3, 6, 9 and 12 of `input`, in lanes 0 to 4; zeros in lanes 5 to 7.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline __m128i
three_byte_units(__m128i input) {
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
  return _mm_or_si128(low_twelve, high_four);
}

// Bit i set when lane i of `leads` holds a three-byte lead.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline unsigned
three_byte_lead_bits(__m128i leads) {
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_and_si128(leads, _mm_set1_epi8(-16)),
                     _mm_set1_epi8(static_cast<char>(0xE0)))));
}

// Decodes the three-byte sequences at the front of `input`, at most `most`
// (0 to 5) of them: writes eight units, the first ones theirs, and returns
// the bytes taken.
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline std::size_t
decode_three_byte_run(__m128i input, int most, char16_t*& out) {
  const unsigned leads = three_byte_lead_bits(_mm_shuffle_epi8(
      input, _mm_setr_epi8(0, 3, 6, 9, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                           -1, -1)));
  const int count = __builtin_ctz(~leads | (1u << most));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), three_byte_units(input));
  out += count;
  return static_cast<std::size_t>(3 * count);
}

// Decodes the three-byte sequences at `bytes`, up to 5 * kWindows (1 or 2),
// from windows that start 15 bytes apart, all in the text. Writes
// 5 * kWindows + 3 units, the first ones theirs, and returns how many
// sequences there are.
template <int kWindows>
[[gnu::always_inline]] __attribute__((target("ssse3"))) inline int
decode_three_byte_windows(const std::uint8_t* bytes, char16_t* out) {
  const __m128i first =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // The leads of the first window in lanes 0 to 4, of the second in 5 to 9.
  __m128i leads = _mm_shuffle_epi8(
      first, _mm_setr_epi8(0, 3, 6, 9, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                           -1, -1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), three_byte_units(first));
  if constexpr (kWindows == 2) {
    const __m128i second =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 15));
    leads = _mm_or_si128(
        leads, _mm_shuffle_epi8(second,
                                _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9,
                                              12, -1, -1, -1, -1, -1, -1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 5),
                     three_byte_units(second));
  }
  return __builtin_ctz(~three_byte_lead_bits(leads));
}

inline bool starts_three_byte(const std::uint8_t* bytes) {
  return (bytes[0] & 0xF0) == 0xE0;
}

}  // namespace decoding
}  // namespace qorv::functor::utf8
#endif
