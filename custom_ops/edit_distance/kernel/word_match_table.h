#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// Pattern-match vectors of a pattern of at most 64 elements: for a text
// element, bit r set where pattern row r holds that element. `lookup()`
// returns a small function object that gives it and holds the table's
// address by value, so that a loop keeps that address in a register; it is
// valid while the table lives.
namespace qorv::functor::kernel {

inline constexpr int kSingleWordPatternLength = 64;

// Units of any integral type: vectors of the type Vector for a pattern of
// at most as many elements as Vector has bits, on the stack; no
// allocation. One table of 256 vectors per byte of the unit: the table of
// byte k holds, for each byte value, the pattern rows whose unit has that
// value in byte k. A row holds the text unit exactly when it agrees in every
// byte, so the AND of the unit's entries in all tables is its vector: as
// many loads as the unit has bytes, and no search, whatever the units.
//
// Only the entries of units that occur in the pattern or in the text are
// ever read. Clearing just those costs one store each, clearing all of them
// a fixed number of wide stores; the table does whichever is less work.
template <typename Vector, typename Unit>
class UnitTable {
 public:
  static constexpr int kMaxPatternLength = 8 * sizeof(Vector);

  template <typename Pattern, typename Text>
  UnitTable(const Pattern& pattern, const Text& text) {
    // Compared so that no sum of lengths can overflow.
    if (text.size() < kClearAllFromLength - pattern.size()) {
      for (int j = 0; j < text.size(); ++j) clear_entries(key_of(text[j]));
      for (int i = 0; i < pattern.size(); ++i) {
        clear_entries(key_of(pattern[i]));
      }
    } else {
      for (auto& plane : vectors_) {
        clear_plane(plane, std::make_index_sequence<kByteValues>());
      }
    }
    if constexpr (kBytes > 1) {
      const Key first = key_of(pattern[0]);
      const Key last = key_of(pattern[pattern.size() - 1]);
      if (((first ^ last) >> 8) == 0) {
        fill_by_first_high_bytes(pattern, first);
        return;
      }
    }
    fill_row_by_row(pattern);
  }

  auto lookup() const {
    return [vectors = &vectors_](auto element) -> std::uint64_t {
      const Key unit = key_of(element);
      Vector vector = (*vectors)[0][byte_of(unit, 0)];
      for (int k = 1; k < kBytes; ++k) {
        vector &= (*vectors)[k][byte_of(unit, k)];
      }
      return vector;
    };
  }

 private:
  using Key = std::make_unsigned_t<Unit>;
  static constexpr int kBytes = sizeof(Unit);
  static constexpr std::size_t kByteValues = 256;
  // Where one store per entry of both sequences starts to cost more than
  // clearing the whole table: the processor retires about two 16-byte
  // stores of the run in the time of one store to a scattered entry.
  static constexpr int kClearAllFromLength = sizeof(Vector) * kByteValues / 32;

  template <typename Element>
  static Key key_of(Element element) {
    return static_cast<Key>(static_cast<Unit>(element));
  }

  static std::uint8_t byte_of(Key unit, int k) {
    return static_cast<std::uint8_t>(unit >> (8 * k));
  }

  // Every row sets its bit in its unit's entry of each plane: a
  // read-modify-write, which waits for the last store to the same entry.
  template <typename Pattern>
  void fill_row_by_row(const Pattern& pattern) {
    Vector row = 1;
    for (int i = 0; i < pattern.size(); ++i, row <<= 1) {
      const Key unit = key_of(pattern[i]);
      for (int k = 0; k < kBytes; ++k) vectors_[k][byte_of(unit, k)] |= row;
    }
  }

  // Row by row, the high bytes of one script's units, which take few
  // values (0 for most Latin letters), would make a chain of such waits
  // through most rows. When the first and the last unit share their high
  // bytes, those of most rows likely equal them too: their rows gather in
  // a register and are stored once, and the other rows set their bits one
  // by one.
  template <typename Pattern>
  void fill_by_first_high_bytes(const Pattern& pattern, Key first) {
    std::array<Vector, kBytes> first_rows{};
    Vector row = 1;
    for (int i = 0; i < pattern.size(); ++i, row <<= 1) {
      const Key unit = key_of(pattern[i]);
      vectors_[0][byte_of(unit, 0)] |= row;
      for (int k = 1; k < kBytes; ++k) {
        const bool same = byte_of(unit, k) == byte_of(first, k);
        first_rows[k] |= same ? row : Vector{0};
      }
    }
    const std::uint64_t rows = ~std::uint64_t{0} >> (64 - pattern.size());
    for (int k = 1; k < kBytes; ++k) {
      vectors_[k][byte_of(first, k)] = first_rows[k];
      for (std::uint64_t other = rows & ~std::uint64_t{first_rows[k]};
           other != 0; other &= other - 1) {
        const int i = __builtin_ctzll(other);
        vectors_[k][byte_of(key_of(pattern[i]), k)] |=
            static_cast<Vector>(std::uint64_t{1} << i);
      }
    }
  }

  void clear_entries(Key unit) {
    for (int k = 0; k < kBytes; ++k) vectors_[k][byte_of(unit, k)] = 0;
  }

  // Spelled out one entry at a time so that the compiler emits a run of
  // wide stores: a memset of a small table goes through a string
  // instruction whose start-up alone costs more than the whole run.
  template <std::size_t... Value>
  static void clear_plane(std::array<Vector, kByteValues>& plane,
                          std::index_sequence<Value...>) {
    ((plane[Value] = 0), ...);
  }

  std::array<std::array<Vector, kByteValues>, kBytes> vectors_;
};

// Bytes, and units that all lie below 256: one table of 256 vectors.
template <typename Vector>
using ByteTable = UnitTable<Vector, unsigned char>;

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
  std::array<std::uint64_t, kSingleWordPatternLength + 1> vectors_{};
};

}  // namespace qorv::functor::kernel
