#include "custom_ops/edit_distance/processor/processor_features.h"
#include "custom_ops/edit_distance/utf8/utf8_decode.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "custom_ops/edit_distance/utf8/four_byte_sequence.h"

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
    default:
      out += four_byte_sequence_units(bytes, out);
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
  if (left >= 3 && (lead & 0xF0) == 0xE0) {
    *out++ = static_cast<char16_t>(((lead & 0x0F) << 12) |
                                   (continuation(bytes[1]) << 6) |
                                   continuation(bytes[2]));
    bytes += 3;
    return true;
  }
  if (left >= 4 && (lead & 0xF8) == 0xF0) {
    out += four_byte_sequence_units(bytes, out);
    bytes += 4;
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
  using Windows = qorv::functor::Windows<kWindows>;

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
  using Windows = qorv::functor::Windows<kWindows>;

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

bool starts_four_byte(const std::uint8_t* bytes) {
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
constexpr std::size_t kMostRunBytes = 48;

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

bool starts_three_byte(const std::uint8_t* bytes) {
  return (bytes[0] & 0xF0) == 0xE0;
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
  if (processor::features().ssse3) decoder = decode_wide;
#endif
  chosen_decoder.store(decoder, std::memory_order_relaxed);
  return decoder(text, units);
}

}  // namespace

std::size_t decode_utf8_units(std::string_view text, char16_t* units) {
  return chosen_decoder.load(std::memory_order_relaxed)(text, units);
}

std::size_t decode_utf8_units_by_sequence(std::string_view text,
                                          char16_t* units) {
  return decode_scalar(text, units);
}

bool decodes_to_no_unit(std::string_view text) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::uint8_t lead = bytes[at];
    if (lead < 0x80) return false;
    const std::size_t length = bytes_taken(lead);
    // Only a lead byte takes more than one; the others are skipped.
    if (length > 1) return length > text.size() - at;
  }
  return true;
}

std::wstring decode_utf8(std::string_view text) {
  const std::unique_ptr<char16_t[]> units(
      new char16_t[text.size() + kDecodePadding]);
  const std::size_t count = decode_utf8_units(text, units.get());
  return std::wstring(units.get(), units.get() + count);
}

}  // namespace qorv::functor
