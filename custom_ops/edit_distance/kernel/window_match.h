#pragma once

#include <cstdint>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The pattern-match vector of 64 consecutive pattern elements that start
// anywhere in memory: bit b is set where window[b] equals the text
// element. Comparisons, with no table: for a window that slides along a
// long pattern, one table of the whole pattern would cost more to build
// than the comparisons of every text element.
//
// Bytes and 16-bit units. Each form reads exactly the 64 elements at
// `window`; the caller makes sure they may be read.
namespace qorv::functor::kernel {

template <typename Unit>
inline constexpr bool kMatchesWindows = std::is_integral_v<Unit> &&
                                        (sizeof(Unit) == 1 ||
                                         sizeof(Unit) == 2);

inline constexpr int kWindowLength = 64;

// The plain form, for every target.
template <typename Unit>
std::uint64_t scalar_window(const Unit* window, Unit element) {
  std::uint64_t vector = 0;
  for (int b = 0; b < kWindowLength; ++b) {
    vector |= static_cast<std::uint64_t>(window[b] == element) << b;
  }
  return vector;
}

#if defined(__x86_64__)

// Sixteen bytes or eight units to a 128-bit register (SSE2, which every
// x86-64 processor has).
template <typename Unit>
[[gnu::always_inline]] inline std::uint64_t sse2_window(const Unit* window,
                                                        Unit element) {
  const auto* const at = reinterpret_cast<const __m128i*>(window);
  std::uint64_t vector = 0;
  if constexpr (sizeof(Unit) == 1) {
    const __m128i unit = _mm_set1_epi8(static_cast<char>(element));
    for (int r = 0; r < 4; ++r) {
      const __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(at + r), unit);
      vector |= static_cast<std::uint64_t>(
                    static_cast<std::uint32_t>(_mm_movemask_epi8(equal)))
                << (16 * r);
    }
  } else {
    const __m128i unit = _mm_set1_epi16(static_cast<short>(element));
    for (int r = 0; r < 8; r += 2) {
      const __m128i equal =
          _mm_packs_epi16(_mm_cmpeq_epi16(_mm_loadu_si128(at + r), unit),
                          _mm_cmpeq_epi16(_mm_loadu_si128(at + r + 1), unit));
      vector |= static_cast<std::uint64_t>(
                    static_cast<std::uint32_t>(_mm_movemask_epi8(equal)))
                << (8 * r);
    }
  }
  return vector;
}

// Thirty-two bytes or sixteen units to a 256-bit register; only inside
// functions compiled for AVX2, where the processor has it.
template <typename Unit>
[[gnu::always_inline]] __attribute__((target("avx2"))) inline std::uint64_t
avx2_window(const Unit* window, Unit element) {
  const auto* const at = reinterpret_cast<const __m256i*>(window);
  if constexpr (sizeof(Unit) == 1) {
    const __m256i unit = _mm256_set1_epi8(static_cast<char>(element));
    const auto low = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), unit)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), unit)));
    return low | static_cast<std::uint64_t>(high) << 32;
  } else {
    const __m256i unit = _mm256_set1_epi16(static_cast<short>(element));
    // A pack narrows words to bytes within each 128-bit half, so the packed
    // quarters come as rows 0-7, 16-23, 8-15, 24-31; the permutation puts
    // them back in row order.
    const auto rows_of = [unit](__m256i first, __m256i second)
        __attribute__((target("avx2"))) {
      const __m256i packed = _mm256_packs_epi16(
          _mm256_cmpeq_epi16(first, unit), _mm256_cmpeq_epi16(second, unit));
      return static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, 0xD8)));
    };
    const std::uint64_t low =
        rows_of(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1));
    const std::uint64_t high =
        rows_of(_mm256_loadu_si256(at + 2), _mm256_loadu_si256(at + 3));
    return low | high << 32;
  }
}

// All 64 elements in one or two 512-bit registers; only inside functions
// compiled for AVX-512BW, where the processor has it
// (processor::features().avx512bw_and_bmi).
template <typename Unit>
[[gnu::always_inline]] __attribute__((target("avx512bw"))) inline std::uint64_t
avx512_window(const Unit* window, Unit element) {
  if constexpr (sizeof(Unit) == 1) {
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(window),
                                  _mm512_set1_epi8(static_cast<char>(element)));
  } else {
    const __m512i unit = _mm512_set1_epi16(static_cast<short>(element));
    const std::uint64_t low =
        _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(window), unit);
    const std::uint64_t high =
        _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(window + 32), unit);
    return low | high << 32;
  }
}

#endif

}  // namespace qorv::functor::kernel
