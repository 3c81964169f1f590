#pragma once

#include <string_view>
#include <type_traits>

namespace qorv::functor::kernel {

// 16-bit units followed in memory by at least kPaddingUnits more that may
// be read, whatever they hold: decoded texts in buffers with room for them.
// A short pattern of such units is loaded into registers straight from
// memory (UnitCompare, WideUnitCompare), past its end.
class PaddedUnits : public std::u16string_view {
 public:
  static constexpr int kPaddingUnits = 32;

  PaddedUnits(const char16_t* units, std::size_t size)
      : std::u16string_view(units, size) {}
};

// Whether `rows` units from the first of the slice `pattern` may be loaded
// in place: its own units, then the padding after them. False for slices
// of other sequences, and where `rows` units would reach past the padding;
// a slice ends no later than its sequence, so a pattern of at least
// `rows` - kPaddingUnits units never does.
template <int kRows, typename Slice>
bool loads_in_place(const Slice& pattern) {
  if constexpr (std::is_same_v<typename Slice::Sequence, PaddedUnits>) {
    return kRows - pattern.size() <= PaddedUnits::kPaddingUnits;
  } else {
    return false;
  }
}

}  // namespace qorv::functor::kernel
