#pragma once

// Rows of text pairs with the distances that the two-row algorithm gives
// them in one encoding.

#include <vector>

#include "plugin_build.h"
#include "row_set.h"
#include "text_kinds.h"

namespace row_bench {

RowSet checked_set(const std::vector<TextPair>& pairs, Encoding encoding);

}  // namespace row_bench
