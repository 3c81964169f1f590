#pragma once

#include <algorithm>
#include <vector>

namespace sorvane_test {

// The plain two-row Levenshtein algorithm: the oracle that every faster
// kernel must agree with, and the baseline of the benchmark.
template <typename T>
int two_row_edit_distance(const T& a, const T& b) {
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

}  // namespace sorvane_test
