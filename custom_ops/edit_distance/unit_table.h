#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

// The calling thread's direct table over the 16-bit range, for the
// pattern-match vectors or pattern ids of 16-bit units. Every entry is 0
// between two uses: a use writes only the entries of its pattern's units
// and clears them again before it ends, exceptions included, so a thread
// holds one use at a time.
namespace qorv::functor::unit_table {

using Table = std::array<std::uint64_t, 0x10000>;

inline Table& of_this_thread() {
  thread_local Table table{};
  return table;
}

// Whether an integral element is a unit of 0 to 0xFFFF.
template <typename Element>
bool fits(Element element) {
  return static_cast<std::make_unsigned_t<Element>>(element) <= 0xFFFF;
}

// The entry of a unit that fits; the low 16 bits of any other.
template <typename Element>
std::uint16_t index_of(Element element) {
  return static_cast<std::uint16_t>(element);
}

// One use of the thread's table by a pattern. The constructor hands each
// pattern unit's entry, in order, to `fill`; the destructor sets those
// entries back to 0. all_fit() tells whether every unit of the pattern lies
// in the 16-bit range; the table serves the pattern only then. The pattern
// must outlive the use.
template <typename Pattern>
class PatternUse {
 public:
  template <typename Fill>
  PatternUse(const Pattern& pattern, Fill fill)
      : table_(of_this_thread()), pattern_(pattern) {
    // The units OR-ed together have a bit above the 16-bit range set
    // exactly when one of them has: one test for the whole pattern instead
    // of a branch per unit.
    std::make_unsigned_t<typename Pattern::Element> all_units = 0;
    for (int i = 0; i < pattern_.size(); ++i) {
      all_units |= pattern_[i];
      fill(table_[index_of(pattern_[i])]);
    }
    all_fit_ = fits(all_units);
  }

  ~PatternUse() {
    for (int i = 0; i < pattern_.size(); ++i) {
      table_[index_of(pattern_[i])] = 0;
    }
  }

  PatternUse(const PatternUse&) = delete;
  PatternUse& operator=(const PatternUse&) = delete;

  bool all_fit() const { return all_fit_; }
  const Table& table() const { return table_; }

 private:
  Table& table_;
  const Pattern& pattern_;
  bool all_fit_ = false;
};

}  // namespace qorv::functor::unit_table
