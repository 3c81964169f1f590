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

// A window's key.
using WindowKey = std::uint32_t;

// How windows are keyed and sampled. A key is the sum of mix(x) << shift
// x t over the window's elements x (t = 0 for the last), so with 32-bit keys
// it is a function of the last 32 / shift elements alone and rolls on with
// one shift and one add an element. A window whose key has its top
// `sample_bits` zero is a candidate anchor; as that depends on the
// window's content alone, both sides pick the same windows where they
// agree. Keys of 32 bits leave room for the samples of a pattern of
// millions of elements: they share their top bits, and the rest tell
// apart the few tens of thousands of windows sampled. The rare key that two
// windows share is taken as no anchor (anchored_bound.h): one anchor
// fewer, never a wrong one, as anchors are compared element by element.
struct WindowShape {
  int shift;
  int sample_bits;
  constexpr int window() const { return 32 / shift; }
};

namespace window_keys_detail {

inline constexpr WindowKey kGolden = 0x9E3779B9u;

// A byte's share of a window key is the sum of one of 32 values, by its
// low five bits, and one of 8, by its high three: tables that 512-bit
// registers hold, so that the sampling of sixteen windows a step reads
// them with two permutes. The values are well-spread, fixed for every
// build.
struct ByteShares {
  WindowKey by_low[32];
  WindowKey by_high[16];  // the last 8 unused: a 512-bit register's worth
  WindowKey of[256];      // the two summed, for one read an element
};

constexpr ByteShares make_byte_shares() {
  ByteShares shares{};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // splitmix64's high half.
  const auto next = [&state] {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<WindowKey>((z ^ (z >> 31)) >> 32);
  };
  for (auto& share : shares.by_low) share = next();
  for (int high = 0; high < 8; ++high) shares.by_high[high] = next();
  for (int value = 0; value < 256; ++value) {
    shares.of[value] = shares.by_low[value & 31] + shares.by_high[value >> 5];
  }
  return shares;
}

alignas(64) inline constexpr ByteShares kByteShares = make_byte_shares();

}  // namespace window_keys_detail

// An element's share of the keys of the windows that hold it.
template <typename Unit>
inline WindowKey mix(Unit element) {
  const auto value = static_cast<std::make_unsigned_t<Unit>>(element);
  if constexpr (sizeof(Unit) == 1) {
    return window_keys_detail::kByteShares.of[value];
  } else {
    static_assert(sizeof(Unit) == 2, "window keys are made of bytes or 16-bit units");
    // A product's high bits, which the sampling reads, depend on every bit
    // of the unit; one multiply costs less than two table reads.
    return (WindowKey{value} + 1) * window_keys_detail::kGolden;
  }
}

inline bool sampled(WindowKey key, int sample_bits) {
  return (key >> (32 - sample_bits)) == 0;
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
  std::pmr::vector<WindowKey> keys;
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
  const auto roll = [shift, sample_bits](WindowKey& key, Unit element, int end,
                                         WindowSamples& samples) {
    key = (key << shift) + mix(element);
    if (__builtin_expect(sampled(key, sample_bits), 0)) {
      samples.ends.push_back(end);
      samples.keys.push_back(key);
    }
  };
  // Keys of the first window - 1 elements, which end no window.
  const auto start = [shift, window](const Unit* units, int length) {
    WindowKey key = 0;
    for (int i = 0; i < std::min(length, window - 1); ++i) key = (key << shift) + mix(units[i]);
    return key;
  };
  WindowKey a_key = start(a, a_length);
  WindowKey b_key = start(b, b_length);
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

// The shares of the sixteen elements at `units`, one to a 32-bit lane.
template <typename Unit>
[[gnu::always_inline]] __attribute__((target("avx512bw,bmi"))) inline __m512i avx512_mixes(
    const Unit* units) {
  if constexpr (sizeof(Unit) == 1) {
    const __m512i values =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units)));
    // The permutes read only the index bits they need: the low five, and
    // the high three of a byte shifted down (ByteShares).
    const __m512i by_low = _mm512_permutex2var_epi32(
        _mm512_load_si512(kByteShares.by_low), values,
        _mm512_load_si512(kByteShares.by_low + 16));
    const __m512i by_high = _mm512_permutexvar_epi32(_mm512_srli_epi32(values, 5),
                                                     _mm512_load_si512(kByteShares.by_high));
    return _mm512_add_epi32(by_low, by_high);
  } else {
    const __m512i values = _mm512_add_epi32(
        _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(units))),
        _mm512_set1_epi32(1));
    return _mm512_mullo_epi32(values, _mm512_set1_epi32(static_cast<int>(kGolden)));
  }
}

// Each lane's sums of the shares of its last `kPlaces` elements, `sums`,
// with those of the lane kPlaces before it (from `last_sums`, the last
// step's, where that lies before lane 0) added, shifted on by kPlaces
// ages: the sums of its last 2 x kPlaces.
template <int kPlaces, int kShift>
[[gnu::always_inline]] __attribute__((target("avx512bw,bmi"))) inline __m512i add_neighbours(
    __m512i sums, __m512i last_sums) {
  return _mm512_add_epi32(
      sums, _mm512_slli_epi32(_mm512_alignr_epi32(sums, last_sums, 16 - kPlaces),
                              kPlaces * kShift));
}

// The samples of one side, sixteen windows a step: lane l holds the window
// that ends at i + l. A key is the sum of its elements' shares, each
// shifted by its age. The step sums the shares of the sixteen elements up
// to each lane's in four rounds, each lane taking in the sums of the lane
// 1, 2, 4 and 8 places before it (from the last step where that lies
// before lane 0): the key of a window of 16. A window of 32 adds the sum
// of the sixteen before, the lane's sum at the last step, shifted on by
// sixteen ages.
template <int kShift, typename Unit>
__attribute__((target("avx512bw,bmi"))) void avx512_side_samples(const Unit* units, int length,
                                                                 int sample_bits,
                                                                 WindowSamples& samples) {
  constexpr int kWindow = 32 / kShift;
  static_assert(kWindow == 16 || kWindow == 32, "a key spans sixteen or thirty-two elements");
  const __m512i most_sampled =
      _mm512_set1_epi32(static_cast<int>(~WindowKey{0} >> sample_bits));
  // Each lane's sum of the shares of its last 1, 2, 4 and 8 elements, and
  // of its last 16, at the last step.
  __m512i ones = _mm512_setzero_si512();
  __m512i twos = ones;
  __m512i fours = ones;
  __m512i eights = ones;
  __m512i sixteens = ones;
  // Samples wait here, so that the loop calls nothing while none is full.
  constexpr int kWaiting = 256;
  int waiting_ends[kWaiting];
  WindowKey waiting_keys[kWaiting];
  int waiting = 0;
  const auto take_waiting = [&] {
    samples.ends.insert(samples.ends.end(), waiting_ends, waiting_ends + waiting);
    samples.keys.insert(samples.keys.end(), waiting_keys, waiting_keys + waiting);
    waiting = 0;
  };
  __m512i keys = ones;
  int i = 0;
  for (; i + 16 <= length; i += 16) {
    const __m512i new_ones = avx512_mixes(units + i);
    const __m512i new_twos = add_neighbours<1, kShift>(new_ones, ones);
    const __m512i new_fours = add_neighbours<2, kShift>(new_twos, twos);
    const __m512i new_eights = add_neighbours<4, kShift>(new_fours, fours);
    const __m512i new_sixteens = add_neighbours<8, kShift>(new_eights, eights);
    if constexpr (kWindow == 32) {
      keys = _mm512_add_epi32(new_sixteens, _mm512_slli_epi32(sixteens, 16 * kShift));
    } else {
      keys = new_sixteens;
    }
    ones = new_ones;
    twos = new_twos;
    fours = new_fours;
    eights = new_eights;
    sixteens = new_sixteens;
    unsigned hits = _mm512_cmple_epu32_mask(keys, most_sampled);
    // Lanes before position kWindow - 1 end no window.
    const int unready = kWindow - 1 - i;
    if (unready > 0) hits &= unready >= 16 ? 0u : 0xFFFFu << unready;
    if (__builtin_expect(hits != 0, 0)) {
      alignas(64) WindowKey lanes[16];
      _mm512_store_si512(lanes, keys);
      do {
        const int lane = __builtin_ctz(hits);
        hits &= hits - 1;
        waiting_ends[waiting] = i + lane;
        waiting_keys[waiting] = lanes[lane];
        ++waiting;
      } while (hits != 0);
      if (waiting > kWaiting - 16) take_waiting();
    }
  }
  take_waiting();
  // The last elements, fewer than sixteen, one at a time from the last key.
  alignas(64) WindowKey lanes[16];
  _mm512_store_si512(lanes, keys);
  WindowKey key = lanes[15];
  for (; i < length; ++i) {
    key = (key << kShift) + mix(units[i]);
    if (i >= kWindow - 1 && sampled(key, sample_bits)) {
      samples.ends.push_back(i);
      samples.keys.push_back(key);
    }
  }
}

}  // namespace window_keys_detail

// Sixteen windows a step in 512-bit registers; only where the processor
// has AVX-512BW (processor::features().avx512bw_and_bmi), for the shapes
// it is built for, the plain build for others.
template <typename Unit>
__attribute__((target("avx512bw,bmi"))) void avx512_window_samples(
    const Unit* a, int a_length, const Unit* b, int b_length, WindowShape shape,
    WindowSamples& a_samples, WindowSamples& b_samples) {
  using window_keys_detail::avx512_side_samples;
  if (shape.shift == 1) {
    avx512_side_samples<1>(a, a_length, shape.sample_bits, a_samples);
    avx512_side_samples<1>(b, b_length, shape.sample_bits, b_samples);
  } else if (shape.shift == 2) {
    avx512_side_samples<2>(a, a_length, shape.sample_bits, a_samples);
    avx512_side_samples<2>(b, b_length, shape.sample_bits, b_samples);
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
