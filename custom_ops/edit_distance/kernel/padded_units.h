#pragma once

#include <string_view>
#include <type_traits>

namespace qorv::functor {

// 16-bit units followed in memory by at least kPaddingUnits more that may
// be read, whatever they hold: decoded texts in buffers with their
// decoder's room. A short pattern of such units is loaded into registers
// straight from memory (UnitCompare), past its end.
class PaddedUnits : public std::u16string_view {
 public:
  static constexpr int kPaddingUnits = 32;

  PaddedUnits(const char16_t* units, std::size_t size)
      : std::u16string_view(units, size) {}
};

// Whether the elements of the slice type Slice are PaddedUnits.
template <typename Slice>
inline constexpr bool kHasPaddedUnits =
    std::is_same_v<typename Slice::Sequence, PaddedUnits>;

}  // namespace qorv::functor
