#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pattern-match words of a pattern cut in 64-row blocks: for the id of a
// text element (see pattern_ids.h), one word per block with bit r set where
// row r of the block holds that element. `words(id)` returns them.
namespace qorv::functor::block_match {

inline int block_count(int pattern_length) {
  return (pattern_length + 63) / 64;
}

inline std::uint64_t row_bit(int row) { return std::uint64_t{1} << (row % 64); }

// One table of ids x blocks words: one load per text element. Its size
// grows with the pattern's alphabet times its length.
class DenseTable {
 public:
  template <typename Pattern, typename Ids>
  DenseTable(const Pattern& pattern, const Ids& ids)
      : blocks_(static_cast<std::size_t>(block_count(pattern.size()))),
        words_(ids.size() * blocks_) {
    for (int i = 0; i < pattern.size(); ++i) {
      words_[ids(pattern[i]) * blocks_ + static_cast<std::size_t>(i / 64)] |=
          row_bit(i);
    }
  }

  // The size a table for `ids_in_use` ids would have, in words.
  static std::size_t words_for(int pattern_length, std::uint32_t ids_in_use) {
    return ids_in_use * static_cast<std::size_t>(block_count(pattern_length));
  }

  const std::uint64_t* words(std::uint32_t id) const {
    return words_.data() + id * blocks_;
  }

 private:
  std::size_t blocks_;
  std::vector<std::uint64_t> words_;
};

// The rows of each id, and one column of words filled for the id asked
// last: memory in proportion to the pattern's length whatever its alphabet,
// and work per text element in proportion to the rows that match it. The
// words returned stay valid until the next call.
class SparseTable {
 public:
  template <typename Pattern, typename Ids>
  SparseTable(const Pattern& pattern, const Ids& ids)
      : first_row_(ids.size() + 1, 0),
        rows_(static_cast<std::size_t>(pattern.size())),
        column_(static_cast<std::size_t>(block_count(pattern.size())), 0) {
    // Counting sort of the rows by id.
    for (int i = 0; i < pattern.size(); ++i) ++first_row_[ids(pattern[i]) + 1];
    for (std::size_t id = 1; id < first_row_.size(); ++id) {
      first_row_[id] += first_row_[id - 1];
    }
    std::vector<std::size_t> next(first_row_.begin(), first_row_.end() - 1);
    for (int i = 0; i < pattern.size(); ++i) rows_[next[ids(pattern[i])]++] = i;
  }

  const std::uint64_t* words(std::uint32_t id) {
    for_rows(filled_id_,
             [](std::uint64_t& word, std::uint64_t bit) { word &= ~bit; });
    for_rows(id, [](std::uint64_t& word, std::uint64_t bit) { word |= bit; });
    filled_id_ = id;
    return column_.data();
  }

 private:
  template <typename Change>
  void for_rows(std::uint32_t id, const Change& change) {
    for (std::size_t k = first_row_[id]; k < first_row_[id + 1]; ++k) {
      const int row = rows_[k];
      change(column_[static_cast<std::size_t>(row / 64)], row_bit(row));
    }
  }

  // The rows of id k are rows_[first_row_[k]] to rows_[first_row_[k + 1] - 1].
  std::vector<std::size_t> first_row_;
  std::vector<int> rows_;
  std::vector<std::uint64_t> column_;
  std::uint32_t filled_id_ = 0;  // id 0 has no rows
};

}  // namespace qorv::functor::block_match
