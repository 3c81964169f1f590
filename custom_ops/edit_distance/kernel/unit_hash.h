#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Units of integral type split in two: the 256 lowest values, which index a
// direct table as bytes do, and every other value, which a small
// open-addressing hash table keyed by the unit serves. Such a table holds
// two slots per unit of a pattern, so its size follows the pattern rather
// than the unit range: nothing is kept between calls.
namespace qorv::functor::kernel {

// Units compared by value, as unsigned numbers of the unit's width.
template <typename Unit>
using UnitKey = std::make_unsigned_t<Unit>;

template <typename Unit>
UnitKey<Unit> key_of(Unit unit) {
  return static_cast<UnitKey<Unit>>(unit);
}

// Whether `unit` takes the direct table; every unit the hash holds is at
// least 256, so the key 0 can mark an empty slot.
template <typename Unit>
bool is_below_256(Unit unit) {
  return key_of(unit) < 256;
}

// Slot counts: a power of two with at least two slots per key, so that a
// probe for a missing unit meets an empty slot soon.
inline int slots_for(int keys) {
  int slots = 8;
  while (slots < 2 * keys) slots *= 2;
  return slots;
}

// The shift that leaves log2(slots) bits of a 32-bit hash.
inline int shift_for(int slots) {
  int shift = 32;
  for (int s = slots; s > 1; s /= 2) --shift;
  return shift;
}

// The first slot to probe: a multiplicative hash, whose high bits spread
// units of one script, which sit side by side, across the whole table.
template <typename K>
std::uint32_t home_slot(K key, int shift) {
  const auto mixed = static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15u) >> 32);
  return mixed >> shift;
}

// The slot that holds `key`, or the empty slot where it would go. `keys`
// has `mask + 1` slots, of which at least one is empty.
template <typename K>
std::uint32_t find_slot(const K* keys, std::uint32_t mask, int shift, K key) {
  std::uint32_t slot = home_slot(key, shift);
  while (keys[slot] != key && keys[slot] != 0) slot = (slot + 1) & mask;
  return slot;
}

}  // namespace qorv::functor::kernel
