#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "custom_ops/edit_distance/kernel/pattern_ids.h"
#include "custom_ops/edit_distance/kernel/unit_hash.h"

// Pattern-match vectors of a pattern of at most 64 elements: for a text
// element, bit r set where pattern row r holds that element. `lookup()`
// returns a small function object that gives it and holds the table's
// address by value, so that a loop keeps that address in a register; it is
// valid while the table lives.
namespace qorv::functor::word_match {

inline constexpr int kMaxPatternLength = 64;

// Bytes: 256 vectors of the type Vector on the stack, for a pattern of at
// most as many elements as Vector has bits; no allocation. Only the vectors
// of bytes that occur in the pattern or in the text are ever read. Clearing
// just those costs one store each, clearing all of them a fixed number of
// wide stores; the table does whichever is less work.
template <typename Vector>
class ByteTable {
 public:
  static constexpr int kMaxPatternLength = 8 * sizeof(Vector);

  template <typename Pattern, typename Text>
  ByteTable(const Pattern& pattern, const Text& text) {
    if (pattern.size() + text.size() < kClearAllFromLength) {
      for (int j = 0; j < text.size(); ++j) vector_of(text[j]) = 0;
      for (int i = 0; i < pattern.size(); ++i) vector_of(pattern[i]) = 0;
    } else {
      clear_all(std::make_index_sequence<kBytes>());
    }
    Vector row = 1;
    for (int i = 0; i < pattern.size(); ++i, row <<= 1) {
      vector_of(pattern[i]) |= row;
    }
  }

  auto lookup() const {
    return [vectors = vectors_.data()](auto element) -> std::uint64_t {
      return vectors[pattern_ids::byte_of(element)];
    };
  }

 private:
  static constexpr std::size_t kBytes = 256;
  // Where one store per element of both sequences starts to cost more than
  // clearing the whole table: the processor retires about two 16-byte
  // stores of the run in the time of one store to a scattered entry.
  static constexpr int kClearAllFromLength = sizeof(Vector) * kBytes / 32;

  // Spelled out one entry at a time so that the compiler emits a run of
  // wide stores: a memset of the 16-bit table goes through a string
  // instruction whose start-up alone costs more than the whole run.
  template <std::size_t... Byte>
  void clear_all(std::index_sequence<Byte...>) {
    ((vectors_[Byte] = 0), ...);
  }

  template <typename Element>
  Vector& vector_of(Element element) {
    return vectors_[pattern_ids::byte_of(element)];
  }

  std::array<Vector, kBytes> vectors_;
};

// Units of any integral type: vectors of the type Vector for a pattern of
// at most as many elements as Vector has bits, on the stack; no allocation.
// Units below 256 index a direct table, cleared as ByteTable clears its
// own; every other unit of the pattern takes a slot of a hash table with
// room for twice the pattern. A text unit that the pattern lacks matches
// nothing, whatever its value.
template <typename Vector, typename Unit>
class UnitTable {
 public:
  static constexpr int kMaxPatternLength = 8 * sizeof(Vector);

  template <typename Pattern, typename Text>
  UnitTable(const Pattern& pattern, const Text& text) {
    int high_units = 0;
    if (pattern.size() + text.size() < kClearAllFromLength) {
      for (int j = 0; j < text.size(); ++j) {
        if (unit_hash::is_low(text[j])) low_[key_of(text[j])] = 0;
      }
      for (int i = 0; i < pattern.size(); ++i) {
        if (unit_hash::is_low(pattern[i])) {
          low_[key_of(pattern[i])] = 0;
        } else {
          ++high_units;
        }
      }
    } else {
      clear_all(std::make_index_sequence<kLowUnits>());
      for (int i = 0; i < pattern.size(); ++i) {
        high_units += unit_hash::is_low(pattern[i]) ? 0 : 1;
      }
    }
    const int slots = unit_hash::slots_for(high_units);
    mask_ = static_cast<std::uint32_t>(slots - 1);
    shift_ = unit_hash::shift_for(slots);
    for (int s = 0; s < slots; ++s) keys_[s] = 0;
    Vector row = 1;
    for (int i = 0; i < pattern.size(); ++i, row <<= 1) {
      const Key unit = key_of(pattern[i]);
      if (unit < 256) {
        low_[unit] |= row;
        continue;
      }
      const std::uint32_t slot =
          unit_hash::find_slot(keys_.data(), mask_, shift_, unit);
      if (keys_[slot] == 0) {
        keys_[slot] = unit;
        high_[slot] = 0;
      }
      high_[slot] |= row;
    }
  }

  auto lookup() const {
    return [low = low_.data(), keys = keys_.data(), high = high_.data(),
            mask = mask_, shift = shift_](auto element) -> std::uint64_t {
      const Key unit = key_of(element);
      if (unit < 256) return low[unit];
      const std::uint32_t slot = unit_hash::find_slot(keys, mask, shift, unit);
      return keys[slot] == 0 ? 0 : high[slot];
    };
  }

 private:
  using Key = unit_hash::Key<Unit>;
  static constexpr std::size_t kLowUnits = 256;
  static constexpr int kClearAllFromLength = sizeof(Vector) * kLowUnits / 32;
  static constexpr std::size_t kSlots = 2 * kMaxPatternLength;

  template <typename Element>
  static Key key_of(Element element) {
    return unit_hash::key_of(static_cast<Unit>(element));
  }

  template <std::size_t... Low>
  void clear_all(std::index_sequence<Low...>) {
    ((low_[Low] = 0), ...);
  }

  std::array<Vector, kLowUnits> low_;
  std::array<Key, kSlots> keys_;
  std::array<Vector, kSlots> high_;
  std::uint32_t mask_;
  int shift_;
};

// Any element, through pattern ids (pattern_ids.h) that outlive the table.
template <typename Ids>
class IdTable {
 public:
  template <typename Pattern>
  IdTable(const Pattern& pattern, const Ids& ids) : ids_(ids) {
    std::uint64_t row = 1;
    for (int i = 0; i < pattern.size(); ++i, row <<= 1) {
      vectors_[ids(pattern[i])] |= row;
    }
  }

  auto lookup() const {
    return [vectors = vectors_.data(), ids = &ids_](const auto& element) {
      return vectors[(*ids)(element)];
    };
  }

 private:
  const Ids& ids_;
  std::array<std::uint64_t, kMaxPatternLength + 1> vectors_{};
};

}  // namespace qorv::functor::word_match
