#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "custom_ops/edit_distance/kernel/unit_hash.h"

// Small ids for the alphabet of a pattern: the pattern's distinct elements
// get 1, 2, ... in order of first appearance and every other element gets
// 0, so that pattern-match vectors sit in a table indexed by id. Each kind
// offers `operator()(element)` and `size()`, the number of ids in use with
// 0 counted.
namespace qorv::functor::kernel {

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

// Units of any integral type: units below 256 through a direct table,
// every other unit through a hash table sized to the pattern, both built
// for this pattern alone.
template <typename Unit>
class UnitIds {
 public:
  template <typename Pattern>
  UnitIds(const Pattern& pattern, std::pmr::memory_resource& memory)
      : keys_(&memory), ids_(&memory) {
    int high_units = 0;
    for (int i = 0; i < pattern.size(); ++i) {
      high_units += is_below_256(pattern[i]) ? 0 : 1;
    }
    const int slots = slots_for(high_units);
    mask_ = static_cast<std::uint32_t>(slots - 1);
    shift_ = shift_for(slots);
    keys_.assign(static_cast<std::size_t>(slots), 0);
    ids_.assign(static_cast<std::size_t>(slots), 0);
    for (int i = 0; i < pattern.size(); ++i) {
      std::uint32_t& id = id_of(key_of(pattern[i]));
      distinct_ += id == 0 ? 1 : 0;
      id = id == 0 ? distinct_ : id;
    }
  }

  std::uint32_t operator()(Unit element) const {
    const Key unit = key_of(element);
    if (unit < 256) return low_[unit];
    const std::uint32_t slot =
        find_slot(keys_.data(), mask_, shift_, unit);
    return ids_[slot];
  }

  std::uint32_t size() const { return distinct_ + 1; }

 private:
  using Key = UnitKey<Unit>;

  // The id entry of a pattern unit, made on first sight.
  std::uint32_t& id_of(Key unit) {
    if (unit < 256) return low_[unit];
    const std::uint32_t slot =
        find_slot(keys_.data(), mask_, shift_, unit);
    keys_[slot] = unit;
    return ids_[slot];
  }

  std::array<std::uint32_t, 256> low_{};
  std::pmr::vector<Key> keys_;
  std::pmr::vector<std::uint32_t> ids_;  // 0 in every empty slot
  std::uint32_t mask_;
  int shift_;
  std::uint32_t distinct_ = 0;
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

}  // namespace qorv::functor::kernel
