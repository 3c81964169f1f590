#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace sorvane_test {

// The plain two-row algorithm over the cells within `band` of the diagonal
// (|i - j| <= band), the others taken as unreachable: every alignment of
// cost c stays within c of the diagonal, so the result is the distance
// whenever that is at most `band`, and above `band` otherwise. For long
// near-equal texts, where the full algorithm would take hours.
template <typename T>
int banded_two_row_edit_distance(const T& a, const T& b, int band) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  if (std::abs(n - m) > band) return band + 1;
  const int unreachable = n + m + 1;
  // Cell (i, j) sits at index j - i + band + 1 of its row; indices 0 and
  // 2 * band + 2 stay unreachable, so that no neighbour needs a check.
  const int width = 2 * band + 3;
  std::vector<int> previous(width, unreachable);
  std::vector<int> current(width, unreachable);
  for (int j = 0; j <= std::min(m, band); ++j) previous[j + band + 1] = j;
  for (int i = 1; i <= n; ++i) {
    std::fill(current.begin(), current.end(), unreachable);
    const int first = std::max(0, i - band);
    const int last = std::min(m, i + band);
    for (int j = first; j <= last; ++j) {
      const int at = j - i + band + 1;
      if (j == 0) {
        current[at] = i;
        continue;
      }
      const int diagonal = previous[at] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[at] =
          std::min({diagonal, previous[at + 1] + 1, current[at - 1] + 1});
    }
    std::swap(previous, current);
  }
  return std::min(previous[m - n + band + 1], band + 1);
}

}  // namespace sorvane_test
