#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "custom_ops/edit_distance/kernel/padded_units.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

// Pattern-match vectors of a short pattern of 16-bit units, found by
// comparing the text unit with all pattern units at once, eight to a
// 128-bit register (SSE2, which every x86-64 processor has). There is no
// table to clear and fill, which for a short pattern costs more than the
// comparisons of a text of its length. Elsewhere the tables of
// word_match_table.h serve such patterns.
namespace qorv::functor::kernel {

// Whether this target compares units of type Unit so.
template <typename Unit>
inline constexpr bool kComparesUnits =
#if defined(__x86_64__)
    std::is_integral_v<Unit> && sizeof(Unit) == 2;
#else
    false;
#endif

// A pattern of at most Rows units of type Unit, held in registers while
// the loop over the text runs. `lookup()` returns a function object, as the
// tables' lookup does, that holds the pattern by value.
//
// Slots past the pattern's end hold unit 0, or for PaddedUnits whatever
// follows the pattern, and so may set bits above the pattern's rows. No step of
// the column lets a row see the rows below it, and the distance reads the
// pattern's rows alone: those bits are harmless.
template <typename Unit, int Rows>
class UnitCompare;

#if defined(__x86_64__)

template <typename Unit, int Rows>
class UnitCompare {
  static_assert(kComparesUnits<Unit>, "16-bit units");
  static_assert(Rows > 0 && Rows % 16 == 0 && Rows <= 64,
                "registers are compared in pairs, up to 64 rows");

 public:
  static constexpr int kMaxPatternLength = Rows;

  template <typename Pattern>
  explicit UnitCompare(const Pattern& pattern) {
    // Loads of an array right after its stores would wait for them.
    if (loads_in_place<Rows>(pattern)) {
      load_rows(&pattern[0]);
      return;
    }
    alignas(16) std::array<std::uint16_t, Rows> units{};
    for (int i = 0; i < pattern.size(); ++i) {
      units[static_cast<std::size_t>(i)] = bits_of(pattern[i]);
    }
    load_rows(units.data());
  }

  auto lookup() const {
    return [pattern = pattern_](auto element) -> std::uint64_t {
      const __m128i unit = _mm_set1_epi16(static_cast<short>(bits_of(element)));
      std::uint64_t vector = 0;
      for (int r = 0; r < kRegisters; r += 2) {
        // Two registers' word masks narrowed to one byte per row.
        const __m128i equal =
            _mm_packs_epi16(_mm_cmpeq_epi16(pattern.registers[r], unit),
                            _mm_cmpeq_epi16(pattern.registers[r + 1], unit));
        vector |= static_cast<std::uint64_t>(
                      static_cast<std::uint32_t>(_mm_movemask_epi8(equal)))
                  << (8 * r);
      }
      return vector;
    };
  }

 private:
  static constexpr int kRegisters = Rows / 8;

  template <typename UnitType>
  void load_rows(const UnitType* units) {
    for (int r = 0; r < kRegisters; ++r) {
      pattern_.registers[r] =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8 * r));
    }
  }

  struct Registers {
    __m128i registers[kRegisters];
  };

  template <typename Element>
  static std::uint16_t bits_of(Element element) {
    return static_cast<std::uint16_t>(static_cast<Unit>(element));
  }

  Registers pattern_;
};

#endif

}  // namespace qorv::functor::kernel
