#pragma once

#include <array>
#include <cstdint>

#include "custom_ops/edit_distance/kernel/unit_compare_match.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Pattern-match vectors of a pattern of up to 64 16-bit units, found as
// UnitCompare finds them but sixteen units to a 256-bit register (AVX2):
// half the operations per text unit, which brings a text no longer than
// the pattern below the cost of clearing and filling a 64-bit unit table.
// AVX2 is not part of the baseline target: callers ask
// processor::features().avx2 at run time and use the class only inside
// functions compiled for AVX2 (target("avx2")), calling it directly, not
// through a function object, so that its instructions can be inlined there.
namespace qorv::functor::kernel {

#if defined(__x86_64__)

template <typename Unit>
class WideUnitCompare {
  static_assert(kComparesUnits<Unit>, "16-bit units");

 public:
  static constexpr int kMaxPatternLength = 64;

  // Slots past the pattern's end hold unit 0, or for PaddedUnits whatever
  // follows the pattern, with the same harmless effect as in UnitCompare.
  template <typename Pattern>
  [[gnu::always_inline]] __attribute__((
      target("avx2"))) explicit WideUnitCompare(const Pattern& pattern) {
    // As in UnitCompare: in place where the padding allows.
    if (loads_in_place<kMaxPatternLength>(pattern)) {
      load_rows(&pattern[0]);
      return;
    }
    alignas(32) std::array<std::uint16_t, kMaxPatternLength> units{};
    for (int i = 0; i < pattern.size(); ++i) {
      units[static_cast<std::size_t>(i)] =
          static_cast<std::uint16_t>(static_cast<Unit>(pattern[i]));
    }
    load_rows(units.data());
  }

  template <typename Element>
  [[gnu::always_inline]] __attribute__((target("avx2"))) std::uint64_t
  operator()(Element element) const {
    const __m256i unit = _mm256_set1_epi16(static_cast<short>(
        static_cast<std::uint16_t>(static_cast<Unit>(element))));
    return rows_of(registers_[0], registers_[1], unit) |
           rows_of(registers_[2], registers_[3], unit) << 32;
  }

 private:
  // Loads the 64 units at `units` into the registers. A pack narrows words
  // to bytes within each 128-bit half: of a pair of registers, the first
  // holds rows 0-7 and 16-23 of its 32 rows, the second 8-15 and 24-31, so
  // that the packed bytes come in row order.
  template <typename UnitType>
  [[gnu::always_inline]] __attribute__((target("avx2"))) void load_rows(
      const UnitType* units) {
    for (int half = 0; half < 2; ++half) {
      const __m256i first = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(units + 32 * half));
      const __m256i second = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(units + 32 * half + 16));
      registers_[2 * half] = _mm256_permute2x128_si256(first, second, 0x20);
      registers_[2 * half + 1] = _mm256_permute2x128_si256(first, second, 0x31);
    }
  }

  // The 32 rows of a pair of registers that hold `unit`, one bit each.
  [[gnu::always_inline]] __attribute__((target("avx2"))) static std::uint64_t
  rows_of(__m256i first, __m256i second, __m256i unit) {
    const __m256i equal = _mm256_packs_epi16(_mm256_cmpeq_epi16(first, unit),
                                             _mm256_cmpeq_epi16(second, unit));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(equal));
  }

  __m256i registers_[4];
};

#endif

}  // namespace qorv::functor::kernel
