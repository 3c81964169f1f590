#pragma once

// One pass of the library's kernel at a limit equal to a pair's distance,
// which the caller knows: the pass that the search over long pairs
// (kernel/long_pair_search.h) would end with, had it guessed the distance
// at once. Where the search tries diagonal bands (a pattern of more than
// kDiagonalBandFrom bytes or 16-bit units) and would try the narrowest band
// that holds the distance, that band, narrowing as it goes; otherwise the
// narrowing pass over 64-row blocks, with the table that the library builds
// for those elements (kernel/path_choice.h). A pass of limit L is exact
// when the distance is at most L and above L otherwise, so its result is
// `distance` exactly when `distance` is the pair's distance.

#include <cstdint>
#include <string_view>

#include "custom_ops/edit_distance/kernel/path_choice.h"

namespace sorvane_test {

struct OnePass {
  int distance;
  // Which pass: "diagonal band", or the table of the pass over blocks.
  const char* name;
  int band_words = 0;  // the diagonal band's width at the start
};

namespace one_pass_detail {

namespace kernel = qorv::functor::kernel;

template <typename Unit>
using Slice = kernel::SequenceSlice<std::basic_string_view<Unit>>;

template <typename Table, typename KeyOf, typename Work>
int narrowing_pass(int pattern_length, int text_length, int limit, Table& table,
                   KeyOf key_of, Work work) {
  kernel::BlockWords words(table, key_of);
  return kernel::banded_block_distance(
             pattern_length, text_length, limit, kernel::PassMode::kNarrowing,
             words, qorv::functor::memory::row_memory(), work)
      .distance;
}

// The pass over blocks through a table of `ids`: dense while it fits
// (kernel::dense_table_fits), else sparse.
template <typename Unit, typename Ids, typename Work>
OnePass pass_by_ids(const Slice<Unit>& pattern, const Slice<Unit>& text,
                    const Ids& ids, int limit, Work work, const char* dense,
                    const char* sparse) {
  std::pmr::memory_resource& memory = qorv::functor::memory::row_memory();
  const auto id_of = [&ids, &text](int j) { return ids(text[j]); };
  if (kernel::dense_table_fits(pattern.size(), ids.size())) {
    const kernel::DenseTable table(pattern, ids, memory);
    return {
        narrowing_pass(pattern.size(), text.size(), limit, table, id_of, work),
        dense};
  }
  kernel::SparseTable table(pattern, ids, memory);
  return {
      narrowing_pass(pattern.size(), text.size(), limit, table, id_of, work),
      sparse};
}

}  // namespace one_pass_detail

// The pass at `distance` over bytes or 16-bit units, after cutting the
// common prefix and suffix as the search does; its word steps are counted
// in `work`. For a pattern of more than 64 elements.
template <typename Unit, typename Work = qorv::functor::kernel::Uncounted>
OnePass one_pass_at_distance(std::basic_string_view<Unit> a,
                             std::basic_string_view<Unit> b, int distance,
                             Work work = {}) {
  namespace kernel = qorv::functor::kernel;
  using one_pass_detail::pass_by_ids;
  const auto [prefix, suffix] = kernel::common_prefix_and_suffix(a, b);
  a = a.substr(prefix, a.size() - prefix - suffix);
  b = b.substr(prefix, b.size() - prefix - suffix);
  const auto pattern = a.size() <= b.size() ? a : b;
  const auto text = a.size() <= b.size() ? b : a;
  const int m = static_cast<int>(pattern.size());
  const int n = static_cast<int>(text.size());
  const int words = kernel::diagonal_words_holding(distance, 1);
  if (m > kernel::kDiagonalBandFrom && words <= kernel::kWidestDiagonalBand &&
      words * kernel::kBlockEighthsPerDiagonalWord <=
          8 * kernel::blocks_of(m)) {
    std::int64_t steps = 0;
    return {kernel::diagonal_band_of(words, pattern.data(), m, text.data(), n,
                                     distance, work, steps)
                .distance,
            "diagonal band", words};
  }
  const one_pass_detail::Slice<Unit> p(pattern, 0, m);
  const one_pass_detail::Slice<Unit> t(text, 0, n);
  if constexpr (sizeof(Unit) > 1) {
    if (!kernel::all_below_256(p, t)) {
      std::pmr::memory_resource& memory = qorv::functor::memory::row_memory();
      using PlaneTable = kernel::BytePlaneTable<Unit>;
      const typename PlaneTable::Layout layout(p);
      if (layout.words(m) > kernel::kPlaneTableWordLimit) {
        return pass_by_ids(p, t, kernel::UnitIds<Unit>(p, memory), distance,
                           work, "unit ids, dense", "unit ids, sparse");
      }
      PlaneTable table(p, layout, memory);
      return {one_pass_detail::narrowing_pass(
                  m, n, distance, table, [&t](int j) { return t[j]; }, work),
              "plane table"};
    }
  }
  return pass_by_ids(p, t, kernel::ByteIds(p), distance, work,
                     "byte ids, dense", "byte ids, sparse");
}

}  // namespace sorvane_test
