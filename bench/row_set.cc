/*
 * Builds rows of two values as FeatureValue vectors and passes them through an operator's
 * ProcessWithInt32Outputs. A row set either runs once, timed, with its statuses and distances kept
 * (run_rows), or is wrapped as a repeatable closure for timing (row_pass). The kept results are
 * checked by require_answered or require_expected. Both paths reuse one output vector across all
 * rows.
 */
#include "row_set.h"

#include <chrono>
#include <optional>
#include <utility>

namespace row_bench {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps the distances alive so that no row is optimised away.
volatile long g_sink = 0;

std::vector<int> reserved_outputs() {
  std::vector<int> outputs;
  outputs.reserve(1);
  return outputs;
}

// A row of the two values, held as `Value`.
template <typename Value>
Row row_of(Value a, Value b) {
  Row row;
  row.reserve(2);
  // std::in_place_type names the held type, so text_row stores its strings as
  // std::optional<std::string>.
  row.emplace_back(std::in_place_type<Value>, std::move(a));
  row.emplace_back(std::in_place_type<Value>, std::move(b));
  return row;
}

}  // namespace

Row text_row(std::string a, std::string b) {
  return row_of<std::optional<std::string>>(std::move(a), std::move(b));
}

Row list_row(std::vector<std::string> a, std::vector<std::string> b) {
  return row_of(std::move(a), std::move(b));
}

RowSet single_row(std::string a, std::string b, int expected) {
  RowSet set;
  set.rows.push_back(text_row(std::move(a), std::move(b)));
  set.expected.push_back(expected);
  return set;
}

RowResults run_rows(qorv::IFeatureOP& op, const RowSet& set) {
  std::vector<int> outputs = reserved_outputs();
  RowResults results;
  results.statuses.resize(set.rows.size());
  results.distances.resize(set.rows.size());
  const auto start = Clock::now();
  for (std::size_t i = 0; i < set.rows.size(); ++i) {
    results.statuses[i] = op.ProcessWithInt32Outputs(set.rows[i], outputs);
    // A row that leaves anything but exactly one output is recorded as -1, which require_answered
    // then treats as unanswered.
    results.distances[i] = outputs.size() == 1 ? outputs[0] : -1;
  }
  results.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return results;
}

void require_answered(const RowResults& results, const std::string& what,
                      const std::string& build) {
  for (std::size_t i = 0; i < results.statuses.size(); ++i) {
    if (results.statuses[i] != 0 || results.distances[i] < 0) {
      throw WrongResult(what + ", row " + std::to_string(i) + ": " + build +
                        " answered " + std::to_string(results.statuses[i]) +
                        " without one distance");
    }
  }
}

void require_expected(const RowResults& results, const RowSet& set,
                      const std::string& what, const std::string& build) {
  require_answered(results, what, build);
  // run_rows sizes the distances to the rows, so this fails when `expected` has a different count
  // from `rows`.
  if (results.distances.size() != set.expected.size()) {
    throw WrongResult(what + ": " + build +
                      " answered the wrong number of rows");
  }
  for (std::size_t i = 0; i < set.expected.size(); ++i) {
    if (results.distances[i] != set.expected[i]) {
      throw WrongResult(what + ", row " + std::to_string(i) + ": " + build +
                        " computed " + std::to_string(results.distances[i]) +
                        ", expected " + std::to_string(set.expected[i]));
    }
  }
}

Pass row_pass(qorv::IFeatureOP& op, const RowSet& set, double checked_seconds) {
  // The closure owns its output vector and is mutable so that the vector can be reused on every
  // call. It holds `op` and `set` by reference, so both must outlive the returned Pass.
  auto run = [&op, &set, outputs = reserved_outputs()]() mutable {
    long sum = 0;
    for (const Row& row : set.rows) {
      op.ProcessWithInt32Outputs(row, outputs);
      sum += outputs[0];
    }
    // Writing the sum to the volatile sink keeps every call's result observable, so no row can be
    // dropped.
    g_sink = g_sink + sum;
  };
  return {std::move(run), static_cast<int>(set.rows.size()), checked_seconds};
}

}  // namespace row_bench
