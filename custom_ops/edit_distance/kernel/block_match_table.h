#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <type_traits>
#include <vector>

#include "custom_ops/edit_distance/kernel/pattern_blocks.h"

// Pattern-match words of a pattern cut in 64-row blocks: for the id of a
// text element (see pattern_ids.h), one word per block with bit r set where
// row r of the block holds that element. `words(id)` returns them.
namespace qorv::functor::kernel {


inline std::uint64_t row_bit(int row) { return std::uint64_t{1} << (row % 64); }

// One table of ids x blocks words: one load per text element. Its size
// grows with the pattern's alphabet times its length.
class DenseTable {
 public:
  template <typename Pattern, typename Ids>
  DenseTable(const Pattern& pattern, const Ids& ids,
             std::pmr::memory_resource& memory)
      : blocks_(static_cast<std::size_t>(blocks_of(pattern.size()))),
        words_(ids.size() * blocks_, 0, &memory) {
    for (int i = 0; i < pattern.size(); ++i) {
      words_[ids(pattern[i]) * blocks_ + static_cast<std::size_t>(i / 64)] |=
          row_bit(i);
    }
  }

  // The size a table for `ids_in_use` ids would have, in words.
  static std::size_t words_for(int pattern_length, std::uint32_t ids_in_use) {
    return ids_in_use * static_cast<std::size_t>(blocks_of(pattern_length));
  }

  const std::uint64_t* words(std::uint32_t id) const {
    return words_.data() + id * blocks_;
  }

  // For the block distance: every block of the band is exact at once.
  void rewind() const {}
  const std::uint64_t* words(std::uint32_t id, int, int) const {
    return words(id);
  }

 private:
  std::size_t blocks_;
  std::pmr::vector<std::uint64_t> words_;
};

// Units of any integral type, without ids: for each byte k of the unit and
// each of its values, the words of the rows whose unit has that value in
// byte k. A row holds a unit exactly when it agrees in every byte, so a
// unit's word in a block is the AND of its words in all byte tables: no
// search, whatever the units. The low byte has a row of words for each of
// its 256 values; a higher byte only for the values the pattern uses, and
// one row of zeros for all others, found through a 256-entry index: text
// in one script uses few values there.
template <typename Unit>
class BytePlaneTable {
 public:
  // Where each byte value's row is; computed from the pattern first, so
  // that the caller can weigh the table's size.
  struct Layout {
    static constexpr int kHighBytes = sizeof(Unit) - 1;
    // The low byte's value v has row v. Value v of high byte k (from 1) has
    // row first_row[k - 1] + row_of[k - 1][v], where row_of 0 is that
    // byte's row of zeros.
    std::array<std::array<std::uint16_t, 256>, kHighBytes> row_of{};
    std::array<std::size_t, kHighBytes> first_row{};
    std::size_t total_rows = 256;

    template <typename Pattern>
    explicit Layout(const Pattern& pattern) {
      std::array<int, kHighBytes> rows{};
      rows.fill(1);
      for (int i = 0; i < pattern.size(); ++i) {
        const Key unit = key_of(pattern[i]);
        for (int k = 0; k < kHighBytes; ++k) {
          std::uint16_t& row = row_of[k][byte_of(unit, k + 1)];
          if (row == 0) row = static_cast<std::uint16_t>(rows[k]++);
        }
      }
      for (int k = 0; k < kHighBytes; ++k) {
        first_row[k] = total_rows;
        total_rows += static_cast<std::size_t>(rows[k]);
      }
    }

    std::size_t words(int pattern_length) const {
      return total_rows * static_cast<std::size_t>(blocks_of(pattern_length));
    }
  };

  template <typename Pattern>
  BytePlaneTable(const Pattern& pattern, const Layout& layout,
                 std::pmr::memory_resource& memory)
      : layout_(layout),
        blocks_(static_cast<std::size_t>(blocks_of(pattern.size()))),
        words_(layout.words(pattern.size()), 0, &memory) {
    for (int i = 0; i < pattern.size(); ++i) {
      const Key unit = key_of(pattern[i]);
      const auto block = static_cast<std::size_t>(i / 64);
      for (int k = 0; k < kBytes; ++k) {
        words_[row_start(k, unit) + block] |= row_bit(i);
      }
    }
  }

  void rewind() const {}

  // The words of a unit, block by block: the AND of its rows of words.
  struct UnitWords {
    std::array<const std::uint64_t*, sizeof(Unit)> rows;

    std::uint64_t operator[](int block) const {
      std::uint64_t word = rows[0][block];
      for (std::size_t k = 1; k < rows.size(); ++k) word &= rows[k][block];
      return word;
    }
  };

  // The words of `element` in every block.
  template <typename Element>
  UnitWords words(Element element, int, int) const {
    const Key unit = key_of(element);
    UnitWords words{};
    for (int k = 0; k < kBytes; ++k) {
      words.rows[k] = words_.data() + row_start(k, unit);
    }
    return words;
  }

 private:
  using Key = std::make_unsigned_t<Unit>;
  static constexpr int kBytes = sizeof(Unit);

  template <typename Element>
  static Key key_of(Element element) {
    return static_cast<Key>(static_cast<Unit>(element));
  }

  static std::uint8_t byte_of(Key unit, int k) {
    return static_cast<std::uint8_t>(unit >> (8 * k));
  }

  // Where the words of byte k's row for `unit` start.
  std::size_t row_start(int k, Key unit) const {
    const std::uint8_t value = byte_of(unit, k);
    const std::size_t row =
        k == 0 ? value
               : layout_.first_row[k - 1] + layout_.row_of[k - 1][value];
    return row * blocks_;
  }

  const Layout& layout_;
  std::size_t blocks_;
  std::pmr::vector<std::uint64_t> words_;
};

// For each id, the words of only the blocks where the id occurs, sorted by
// block: memory in proportion to the pattern's length whatever its
// alphabet. A request names the band of blocks that the distance needs in
// its column; the words of those blocks are copied into one of two
// columns of words, in turn, and taken out again two requests later, so
// that the words of the last two requests stay valid. Within one pass the
// band only moves down, so each id keeps a cursor at its first block still
// in the band: a request costs at most the band's width plus the cursor's
// advance, and the cursors' advances in one pass add up to the table's
// size. Call rewind() before each pass.
//
// An id found in at least half of the blocks, as the common letters of a
// long text are, keeps a dense row of words instead, read where it lies:
// there are at most 128 such ids, and a row costs at most 4/3 of the
// entries it replaces, so memory stays in proportion to the pattern.
class SparseTable {
 public:
  template <typename Pattern, typename Ids>
  SparseTable(const Pattern& pattern, const Ids& ids,
              std::pmr::memory_resource& memory)
      : blocks_(static_cast<std::size_t>(blocks_of(pattern.size()))),
        first_entry_(ids.size() + 1, 0, &memory),
        cursor_(ids.size(), 0, &memory),
        dense_row_(ids.size(), kNoRow, &memory),
        entry_block_(&memory),
        entry_word_(&memory),
        dense_words_(&memory),
        columns_{Column(blocks_, memory), Column(blocks_, memory)} {
    // Entries counted, placed and filled id by id; an id's rows arrive in
    // ascending order, so a new block is a new entry. The cursors serve
    // meanwhile as each id's last block, then as its next free entry.
    std::fill(cursor_.begin(), cursor_.end(), kNoBlock);
    for (int i = 0; i < pattern.size(); ++i) {
      const std::uint32_t id = ids(pattern[i]);
      if (cursor_[id] != static_cast<std::uint32_t>(i / 64)) {
        cursor_[id] = static_cast<std::uint32_t>(i / 64);
        ++first_entry_[id + 1];
      }
    }
    // Ids in at least half of the blocks take dense rows and no entries.
    std::uint32_t rows = 0;
    for (std::size_t id = 0; id < dense_row_.size(); ++id) {
      if (2 * std::size_t{first_entry_[id + 1]} >= blocks_) {
        dense_row_[id] = rows++;
        first_entry_[id + 1] = 0;
      }
    }
    dense_words_.assign(std::size_t{rows} * blocks_, 0);
    for (std::size_t id = 1; id < first_entry_.size(); ++id) {
      first_entry_[id] += first_entry_[id - 1];
    }
    entry_block_.assign(first_entry_.back(), kNoBlock);
    entry_word_.assign(first_entry_.back(), 0);
    std::copy(first_entry_.begin(), first_entry_.end() - 1, cursor_.begin());
    for (int i = 0; i < pattern.size(); ++i) {
      const std::uint32_t id = ids(pattern[i]);
      const auto block = static_cast<std::uint32_t>(i / 64);
      if (dense_row_[id] != kNoRow) {
        dense_words_[dense_row_[id] * blocks_ + block] |= row_bit(i);
        continue;
      }
      // The id's entries so far end at cursor_[id].
      if (cursor_[id] == first_entry_[id] ||
          entry_block_[cursor_[id] - 1] != block) {
        entry_block_[cursor_[id]++] = block;
      }
      entry_word_[cursor_[id] - 1] |= row_bit(i);
    }
  }

  void rewind() {
    for (Column& column : columns_) clear(column);
    std::copy(first_entry_.begin(), first_entry_.end() - 1, cursor_.begin());
  }

  // The column of words for `id`, indexed by block, exact in blocks
  // `first` to `last`; valid until the request after the next. `first`
  // never decreases between rewinds.
  const std::uint64_t* words(std::uint32_t id, int first, int last) {
    Column& column = columns_[next_column_];
    next_column_ ^= 1;
    clear(column);
    if (dense_row_[id] != kNoRow) {
      return dense_words_.data() + dense_row_[id] * blocks_;
    }
    const std::uint32_t end = first_entry_[id + 1];
    std::uint32_t k = cursor_[id];
    while (k < end && entry_block_[k] < static_cast<std::uint32_t>(first)) ++k;
    cursor_[id] = k;
    column.written_begin = k;
    for (; k < end && entry_block_[k] <= static_cast<std::uint32_t>(last);
         ++k) {
      column.words[static_cast<std::size_t>(entry_block_[k])] = entry_word_[k];
    }
    column.written_end = k;
    return column.words.data();
  }

 private:
  // A column of words, zero but for the entries written into it.
  struct Column {
    Column(std::size_t blocks, std::pmr::memory_resource& memory)
        : words(blocks, 0, &memory) {}

    std::pmr::vector<std::uint64_t> words;
    std::uint32_t written_begin = 0;
    std::uint32_t written_end = 0;
  };

  void clear(Column& column) {
    for (std::uint32_t k = column.written_begin; k < column.written_end; ++k) {
      column.words[static_cast<std::size_t>(entry_block_[k])] = 0;
    }
    column.written_end = column.written_begin;
  }

  static constexpr std::uint32_t kNoBlock = ~std::uint32_t{0};
  static constexpr std::uint32_t kNoRow = ~std::uint32_t{0};

  std::size_t blocks_;
  // The entries of id k are first_entry_[k] to first_entry_[k + 1] - 1.
  std::pmr::vector<std::uint32_t> first_entry_;
  std::pmr::vector<std::uint32_t> cursor_;
  // The dense row of each id, or kNoRow for ids kept as entries.
  std::pmr::vector<std::uint32_t> dense_row_;

  std::pmr::vector<std::uint32_t> entry_block_;
  std::pmr::vector<std::uint64_t> entry_word_;
  // Row r of blocks_ words is the dense row r.
  std::pmr::vector<std::uint64_t> dense_words_;
  std::array<Column, 2> columns_;
  int next_column_ = 0;
};

// The words of text element j for the block distance: `rewind()` before
// each pass, then `(j, first, last)` for the blocks of the band. `key_of(j)`
// is what the table looks words up by: an id, or the element itself.
template <typename Table, typename KeyOf>
class BlockWords {
 public:
  BlockWords(Table& table, KeyOf key_of) : table_(table), key_of_(key_of) {}

  void rewind() { table_.rewind(); }

  auto operator()(int j, int first, int last) {
    return table_.words(key_of_(j), first, last);
  }

 private:
  Table& table_;
  KeyOf key_of_;
};

}  // namespace qorv::functor::kernel
