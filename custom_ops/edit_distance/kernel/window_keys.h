#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory_resource>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "custom_ops/edit_distance/processor/processor_builds.h"
#include "custom_ops/edit_distance/processor/processor_features.h"

// Keys of the windows of a text, sampled by content: the windows that the
// anchored bound (anchored_bound.h) looks for in both sides of a pair.
// Every build gives the same samples, in the same order.
namespace qorv::functor::kernel {

// How windows are keyed and sampled. A key is the sum of mix(x) << shift
// x t over the window's elements x (t = 0 for the last), so with 64-bit keys
// it is a function of the last 64 / shift elements alone and rolls on with
// one shift and one add an element. A window whose key has its top
// `sample_bits` zero is a candidate anchor; as that depends on the
// window's content alone, both sides pick the same windows where they
// agree.
struct WindowShape {
  int shift;
  int sample_bits;
  constexpr int window() const { return 64 / shift; }
};

namespace window_keys_detail {

inline constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// Shares of a window key by byte value: one table read an element, off the
// chain of shifts and adds that the key rolls on.
struct ByteShares {
  std::uint64_t of[256];
};

constexpr ByteShares make_byte_shares() {
  ByteShares shares{};
  std::uint64_t state = kGolden;
  // splitmix64: well-spread 64-bit values, fixed for every build.
  const auto next = [&state] {
    std::uint64_t z = (state += kGolden);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  for (auto& share : shares.of) share = next();
  return shares;
}

inline constexpr ByteShares kByteShares = make_byte_shares();

}  // namespace window_keys_detail

// An element's share of the keys of the windows that hold it.
template <typename Unit>
inline std::uint64_t mix(Unit element) {
  const auto value = static_cast<std::make_unsigned_t<Unit>>(element);
  if constexpr (sizeof(Unit) == 1) {
    return window_keys_detail::kByteShares.of[value];
  } else {
    static_assert(sizeof(Unit) == 2, "window keys are made of bytes or 16-bit units");
    // A product's high bits, which the sampling reads, depend on every bit
    // of the unit; one multiply costs less than two table reads.
    return (std::uint64_t{value} + 1) * window_keys_detail::kGolden;
  }
}

inline bool sampled(std::uint64_t key, int sample_bits) {
  return (key >> (64 - sample_bits)) == 0;
}

// The sampled windows of a side: where each ends, and its key, in the
// order of their ends.
struct WindowSamples {
  explicit WindowSamples(std::pmr::memory_resource& memory) : ends(&memory), keys(&memory) {}
  void reserve(int samples) {
    ends.reserve(static_cast<std::size_t>(samples));
    keys.reserve(static_cast<std::size_t>(samples));
  }
  std::pmr::vector<int> ends;
  std::pmr::vector<std::uint64_t> keys;
};

// The plain build: the two sides' keys roll on side by side, two chains of
// shifts and adds that the processor overlaps. A sample is taken behind a
// branch that is mostly not taken: its one mispredicted jump in
// 2^sample_bits windows costs less than storing every window's key would.
template <typename Unit>
void scalar_window_samples(const Unit* a, int a_length, const Unit* b, int b_length,
                           WindowShape shape, WindowSamples& a_samples,
                           WindowSamples& b_samples) {
  const int shift = shape.shift;
  const int sample_bits = shape.sample_bits;
  const int window = shape.window();
  const auto roll = [shift, sample_bits](std::uint64_t& key, Unit element, int end,
                                         WindowSamples& samples) {
    key = (key << shift) + mix(element);
    if (__builtin_expect(sampled(key, sample_bits), 0)) {
      samples.ends.push_back(end);
      samples.keys.push_back(key);
    }
  };
  // Keys of the first window - 1 elements, which end no window.
  const auto start = [shift, window](const Unit* units, int length) {
    std::uint64_t key = 0;
    for (int i = 0; i < std::min(length, window - 1); ++i) key = (key << shift) + mix(units[i]);
    return key;
  };
  std::uint64_t a_key = start(a, a_length);
  std::uint64_t b_key = start(b, b_length);
  const int both = std::min(a_length, b_length);
  for (int i = window - 1; i < both; ++i) {
    roll(a_key, a[i], i, a_samples);
    roll(b_key, b[i], i, b_samples);
  }
  // The longer side's rest alone.
  for (int i = std::max(both, window - 1); i < a_length; ++i) roll(a_key, a[i], i, a_samples);
  for (int i = std::max(both, window - 1); i < b_length; ++i) roll(b_key, b[i], i, b_samples);
}

#if defined(__x86_64__)

// g++ 12's AVX-512 intrinsics pass a vector they leave undefined, on
// purpose, as the merge source of their unmasked forms, and its flow
// analysis reports that as a read of an uninitialised value wherever they
// are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace window_keys_detail {

// The shares of the eight elements at `units`, one to a 64-bit lane.
template <typename Unit>
[[gnu::always_inline]] __attribute__((target("avx512bw,bmi"))) inline __m512i avx512_mixes(
    const Unit* units) {
  if constexpr (sizeof(Unit) == 1) {
    const __m512i values =
        _mm512_cvtepu8_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(units)));
    return _mm512_i64gather_epi64(values, reinterpret_cast<const long long*>(kByteShares.of),
                                  sizeof(std::uint64_t));
  } else {
    // (value + 1) x kGolden modulo 2^64 from two 32 x 32-bit products:
    // value + 1 has at most 17 bits.
    const __m512i values = _mm512_add_epi64(
        _mm512_cvtepu16_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units))),
        _mm512_set1_epi64(1));
    const __m512i low = _mm512_mul_epu32(values, _mm512_set1_epi64(kGolden & 0xFFFFFFFFu));
    const __m512i high = _mm512_mul_epu32(values, _mm512_set1_epi64(kGolden >> 32));
    return _mm512_add_epi64(low, _mm512_slli_epi64(high, 32));
  }
}

// The samples of one side, eight windows a step: lane l holds the window
// that ends at i + l. A key is the sum of its elements' shares, each
// shifted by its age. The step sums the shares of the eight elements up
// to each lane's in three rounds, each lane taking in the sums of the lane
// 1, 2 and 4 places before it (from the last step where that lies before
// lane 0), then adds the lane's key of the last step, eight elements
// older, shifted on by eight ages.
template <int kShift, typename Unit>
__attribute__((target("avx512bw,bmi"))) void avx512_side_samples(const Unit* units, int length,
                                                                 int sample_bits,
                                                                 WindowSamples& samples) {
  static_assert(8 * kShift < 64, "a key spans more than eight elements");
  constexpr int kWindow = 64 / kShift;
  const __m512i most_sampled =
      _mm512_set1_epi64(static_cast<long long>(~std::uint64_t{0} >> sample_bits));
  // Each lane's sum of the shares of its last 1, 2 and 4 elements, and its
  // key, at the last step.
  __m512i ones = _mm512_setzero_si512();
  __m512i twos = ones;
  __m512i fours = ones;
  __m512i keys = ones;
  // Samples wait here, so that the loop calls nothing while none is full.
  constexpr int kWaiting = 256;
  int waiting_ends[kWaiting];
  std::uint64_t waiting_keys[kWaiting];
  int waiting = 0;
  const auto take_waiting = [&] {
    samples.ends.insert(samples.ends.end(), waiting_ends, waiting_ends + waiting);
    samples.keys.insert(samples.keys.end(), waiting_keys, waiting_keys + waiting);
    waiting = 0;
  };
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    const __m512i new_ones = avx512_mixes(units + i);
    const __m512i new_twos = _mm512_add_epi64(
        new_ones, _mm512_slli_epi64(_mm512_alignr_epi64(new_ones, ones, 7), kShift));
    const __m512i new_fours = _mm512_add_epi64(
        new_twos, _mm512_slli_epi64(_mm512_alignr_epi64(new_twos, twos, 6), 2 * kShift));
    const __m512i eights = _mm512_add_epi64(
        new_fours, _mm512_slli_epi64(_mm512_alignr_epi64(new_fours, fours, 4), 4 * kShift));
    keys = _mm512_add_epi64(eights, _mm512_slli_epi64(keys, 8 * kShift));
    ones = new_ones;
    twos = new_twos;
    fours = new_fours;
    unsigned hits = _mm512_cmple_epu64_mask(keys, most_sampled);
    // Lanes before position kWindow - 1 end no window.
    const int unready = kWindow - 1 - i;
    if (unready > 0) hits &= unready >= 8 ? 0u : 0xFFu << unready;
    if (__builtin_expect(hits != 0, 0)) {
      alignas(64) std::uint64_t lanes[8];
      _mm512_store_si512(lanes, keys);
      do {
        const int lane = __builtin_ctz(hits);
        hits &= hits - 1;
        waiting_ends[waiting] = i + lane;
        waiting_keys[waiting] = lanes[lane];
        ++waiting;
      } while (hits != 0);
      if (waiting > kWaiting - 8) take_waiting();
    }
  }
  take_waiting();
  // The last elements, fewer than eight, one at a time from the last key.
  alignas(64) std::uint64_t lanes[8];
  _mm512_store_si512(lanes, keys);
  std::uint64_t key = lanes[7];
  for (; i < length; ++i) {
    key = (key << kShift) + mix(units[i]);
    if (i >= kWindow - 1 && sampled(key, sample_bits)) {
      samples.ends.push_back(i);
      samples.keys.push_back(key);
    }
  }
}

}  // namespace window_keys_detail

// Eight windows a step in 512-bit registers; only where the processor has
// AVX-512BW (processor::features().avx512bw_and_bmi), for the shapes it is
// built for, the plain build for others.
template <typename Unit>
__attribute__((target("avx512bw,bmi"))) void avx512_window_samples(
    const Unit* a, int a_length, const Unit* b, int b_length, WindowShape shape,
    WindowSamples& a_samples, WindowSamples& b_samples) {
  using window_keys_detail::avx512_side_samples;
  if (shape.shift == 2) {
    avx512_side_samples<2>(a, a_length, shape.sample_bits, a_samples);
    avx512_side_samples<2>(b, b_length, shape.sample_bits, b_samples);
  } else if (shape.shift == 4) {
    avx512_side_samples<4>(a, a_length, shape.sample_bits, a_samples);
    avx512_side_samples<4>(b, b_length, shape.sample_bits, b_samples);
  } else {
    scalar_window_samples(a, a_length, b, b_length, shape, a_samples, b_samples);
  }
}

#pragma GCC diagnostic pop

#endif

// A build of the sampling for one instruction set, and whether this
// processor runs it.
template <typename Unit>
using WindowSamplesBuild = processor::Build<void (*)(
    const Unit*, int, const Unit*, int, WindowShape, WindowSamples&, WindowSamples&)>;

#if defined(__x86_64__)
inline constexpr int kWindowSamplesBuilds = 2;
#else
inline constexpr int kWindowSamplesBuilds = 1;
#endif

// The builds of the sampling, widest registers first: the table that
// sample_windows picks from and the tests run.
template <typename Unit>
std::array<WindowSamplesBuild<Unit>, kWindowSamplesBuilds> window_samples_builds() {
#if defined(__x86_64__)
  return {{
      {"avx512", processor::features().avx512bw_and_bmi, &avx512_window_samples<Unit>},
      {"scalar", true, &scalar_window_samples<Unit>},
  }};
#else
  return {{{"scalar", true, &scalar_window_samples<Unit>}}};
#endif
}

// The sampled windows of `a` and of `b`, by the position of their last
// element, in that order.
template <typename Unit>
void sample_windows(const Unit* a, int a_length, const Unit* b, int b_length, WindowShape shape,
                    WindowSamples& a_samples, WindowSamples& b_samples) {
  processor::picked_build<&window_samples_builds<Unit>>()(a, a_length, b, b_length, shape,
                                                          a_samples, b_samples);
}

}  // namespace qorv::functor::kernel
