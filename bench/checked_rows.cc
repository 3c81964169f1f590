/*
 * Builds the rows of text pairs alongside each pair's reference distance in one encoding, kept at
 * matching indices.
 */
#include "checked_rows.h"

#include "reference_distances.h"

namespace row_bench {

RowSet checked_set(const std::vector<TextPair>& pairs, Encoding encoding) {
  RowSet set;
  for (const auto& [a, b] : pairs) {
    set.rows.push_back(text_row(a, b));
    set.expected.push_back(reference_distance(encoding, a, b));
  }
  return set;
}

}  // namespace row_bench
