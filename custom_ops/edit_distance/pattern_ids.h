#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "custom_ops/edit_distance/unit_table.h"

// Small ids for the alphabet of a pattern: the pattern's distinct elements
// get 1, 2, ... in order of first appearance and every other element gets
// 0, so that pattern-match vectors sit in a table indexed by id. Each kind
// offers `operator()(element)` and `size()`, the number of ids in use with
// 0 counted.
namespace qorv::functor::pattern_ids {

// Any element of one byte, by its unsigned value.
template <typename Element>
unsigned char byte_of(Element element) {
  return static_cast<unsigned char>(element);
}

// Bytes: a 256-entry table on the stack.
class ByteIds {
 public:
  template <typename Pattern>
  explicit ByteIds(const Pattern& pattern) {
    for (int i = 0; i < pattern.size(); ++i) {
      std::uint16_t& id = ids_[byte_of(pattern[i])];
      distinct_ += id == 0 ? 1 : 0;
      id = id == 0 ? static_cast<std::uint16_t>(distinct_) : id;
    }
  }

  template <typename Element>
  std::uint32_t operator()(Element element) const {
    return ids_[byte_of(element)];
  }

  std::uint32_t size() const { return distinct_ + 1; }

 private:
  std::array<std::uint16_t, 256> ids_{};
  std::uint32_t distinct_ = 0;
};

// Units of 0 to 0xFFFF: ids kept in the thread's direct table for one use
// (unit_table::PatternUse). The ids are usable only when all_fit() says that
// the pattern holds only such units. A text unit outside the range has id 0.
template <typename Pattern>
class UnitIds {
 public:
  explicit UnitIds(const Pattern& pattern)
      : use_(pattern, [this](std::uint64_t& id) {
          distinct_ += id == 0 ? 1 : 0;
          id = id == 0 ? distinct_ : id;
        }) {}

  bool all_fit() const { return use_.all_fit(); }

  template <typename Element>
  std::uint32_t operator()(Element unit) const {
    const std::uint64_t id = use_.table()[unit_table::index_of(unit)];
    return unit_table::fits(unit) ? static_cast<std::uint32_t>(id) : 0;
  }

  std::uint32_t size() const { return distinct_ + 1; }

 private:
  // Declared before the use, whose construction counts them.
  std::uint32_t distinct_ = 0;
  unit_table::PatternUse<Pattern> use_;
};

// Any element type with equality: a linear search among the distinct
// elements. Slow, and used only where the tables above do not apply.
template <typename Element>
class EqualityIds {
 public:
  template <typename Pattern>
  explicit EqualityIds(const Pattern& pattern) {
    for (int i = 0; i < pattern.size(); ++i) {
      if ((*this)(pattern[i]) == 0) distinct_.push_back(pattern[i]);
    }
  }

  std::uint32_t operator()(const Element& element) const {
    const auto found = std::find(distinct_.begin(), distinct_.end(), element);
    return found == distinct_.end()
               ? 0
               : static_cast<std::uint32_t>(found - distinct_.begin()) + 1;
  }

  std::uint32_t size() const {
    return static_cast<std::uint32_t>(distinct_.size()) + 1;
  }

 private:
  std::vector<Element> distinct_;
};

}  // namespace qorv::functor::pattern_ids
