#pragma once

// Rows handed to an operator the way a host hands them: a vector of
// FeatureValue per row, through qorv::IFeatureOP::ProcessWithInt32Outputs.

#include <stdexcept>
#include <string>
#include <vector>

#include "alternating_samples.h"
#include "framework/feature_op.h"
#include "framework/feature_value.h"

namespace row_bench {

using Row = std::vector<FeatureValue>;

// A row of two optional texts.
Row text_row(std::string a, std::string b);
// A row of two lists of texts.
Row list_row(std::vector<std::string> a, std::vector<std::string> b);

// Rows and the distance that each must come to.
struct RowSet {
  std::vector<Row> rows;
  std::vector<int> expected;
};

// One row of two texts that must come to `expected`.
RowSet single_row(std::string a, std::string b, int expected);

// A distance or status that is not the one expected.
class WrongResult : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RowResults {
  std::vector<int> statuses;
  std::vector<int> distances;  // -1 for a row that gave no output
  double seconds = 0;          // for all the rows
};

// Every row of `set` once through `op`, timed.
RowResults run_rows(qorv::IFeatureOP& op, const RowSet& set);

// Throws WrongResult, naming `what` and `build`, unless every row answered
// 0 with one output.
void require_answered(const RowResults& results, const std::string& what,
                      const std::string& build);

// Throws WrongResult, naming `what` and `build`, unless every row answered
// 0 with the distance that `set` expects.
void require_expected(const RowResults& results, const RowSet& set,
                      const std::string& what, const std::string& build);

// Times `set` through `op`; the run that checked it took `checked_seconds`.
Pass row_pass(qorv::IFeatureOP& op, const RowSet& set, double checked_seconds);

}  // namespace row_bench
