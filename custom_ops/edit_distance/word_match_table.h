#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "custom_ops/edit_distance/pattern_ids.h"
#include "custom_ops/edit_distance/unit_table.h"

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

// Units of 0 to 0xFFFF: vectors kept in the thread's direct table for one
// use (unit_table::PatternUse). The table is usable only when all_fit() says
// that the pattern holds only such units. A text unit outside the range
// matches nothing.
template <typename Pattern>
class UnitTable {
 public:
  explicit UnitTable(const Pattern& pattern)
      : use_(pattern, [row = std::uint64_t{1}](std::uint64_t& vector) mutable {
          vector |= row;
          row <<= 1;
        }) {}

  bool all_fit() const { return use_.all_fit(); }

  auto lookup() const {
    return [vectors = use_.table().data()](auto unit) -> std::uint64_t {
      // A branch rather than a select: decoded text never takes it, so it
      // costs less than making every lookup wait for the test.
      if (!unit_table::fits(unit)) return 0;
      return vectors[unit_table::index_of(unit)];
    };
  }

 private:
  unit_table::PatternUse<Pattern> use_;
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
