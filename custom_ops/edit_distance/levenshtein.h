#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace qorv::functor {

// Distances are 32-bit; longer sequences are refused rather than counted
// with an overflowing length.
inline constexpr std::size_t kMaxSequenceLength = INT_MAX - 1;

inline void check_sequence_length(std::size_t length) {
  if (length > kMaxSequenceLength) {
    throw std::length_error(
        "edit_distance: sequences of 2147483647 or more elements are not "
        "supported");
  }
}

// Levenshtein distance with unit costs between two sequences with size(),
// operator[] and element equality.
template <typename T>
int edit_distance(T a, T b) {
  check_sequence_length(a.size());
  check_sequence_length(b.size());
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  if (n == 0 || m == 0) return n + m;
  std::vector<int> previous(m + 1);
  std::vector<int> current(m + 1);
  for (int j = 0; j <= m; ++j) previous[j] = j;
  for (int i = 1; i <= n; ++i) {
    current[0] = i;
    for (int j = 0; j < m; ++j) {
      current[j + 1] = a[i - 1] == b[j]
                           ? previous[j]
                           : 1 + std::min({current[j], previous[j + 1],
                                           previous[j]});
    }
    std::swap(previous, current);
  }
  return previous[m];
}

}  // namespace qorv::functor
