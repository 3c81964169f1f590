#pragma once

#include <array>
#include <cstdint>

#include "custom_ops/edit_distance/pattern_ids.h"
#include "custom_ops/edit_distance/unit_table.h"

// Pattern-match vectors of a pattern of at most 64 elements: for a text
// element, bit r set where pattern row r holds that element. `lookup()`
// returns a small function object that gives it and holds the table's
// address by value, so that a loop keeps that address in a register; it is
// valid while the table lives.
namespace qorv::functor::word_match {

inline constexpr int kMaxPatternLength = 64;

// Bytes: 256 vectors on the stack; no allocation. Only the vectors of
// bytes that occur in the pattern or in the text are ever read, so for
// short sequences only those are cleared, which costs less than clearing
// all 256.
class ByteTable {
 public:
  template <typename Pattern, typename Text>
  ByteTable(const Pattern& pattern, const Text& text) {
    if (pattern.size() + text.size() < kClearAllFromLength) {
      for (int j = 0; j < text.size(); ++j) vector_of(text[j]) = 0;
      for (int i = 0; i < pattern.size(); ++i) vector_of(pattern[i]) = 0;
    } else {
      vectors_.fill(0);
    }
    std::uint64_t row = 1;
    for (int i = 0; i < pattern.size(); ++i, row <<= 1) {
      vector_of(pattern[i]) |= row;
    }
  }

  auto lookup() const {
    return [vectors = vectors_.data()](auto element) {
      return vectors[pattern_ids::byte_of(element)];
    };
  }

 private:
  static constexpr int kClearAllFromLength = 96;

  template <typename Element>
  std::uint64_t& vector_of(Element element) {
    return vectors_[pattern_ids::byte_of(element)];
  }

  std::array<std::uint64_t, 256> vectors_;
};

// Units of 0 to 0xFFFF: vectors kept in the thread's direct table for one
// use (unit_table::PatternUse). The table is usable only when all_fit() says
// that the pattern holds only such units. A text unit outside the range
// matches nothing.
template <typename Pattern>
class UnitTable {
 public:
  explicit UnitTable(const Pattern& pattern)
      : use_(pattern, [](std::uint64_t& vector, int row) {
          vector |= std::uint64_t{1} << row;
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
