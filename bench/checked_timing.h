#pragma once

// Rows checked on every build and then timed together, their samples
// alternating, into the cells of a section's tables; and passes of the
// benchmark's own, checked alike.

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "row_bench_sections.h"
#include "row_set.h"

namespace row_bench {

// Rows to check and time on every build.
struct TimedSet {
  const RowSet* set;
  Encoding encoding;
  std::string what;  // names the rows when a build answers wrong
};

// Checks every set on every build against the distances it expects, and
// returns the passes that time them: by set, then by build in the order of
// builds.all().
std::vector<Pass> checked_passes(const Builds& builds,
                                 const std::vector<TimedSet>& sets);

// Times every set of checked_passes with the samples of all alternating:
// µs per row, by set and then by build.
std::vector<std::vector<double>> checked_micros(
    const Builds& builds, const std::vector<TimedSet>& sets);

// The same, each set's times into cells[key].
template <typename Key>
void check_and_time(const Builds& builds,
                    const std::vector<std::pair<Key, TimedSet>>& sets,
                    std::map<Key, std::vector<double>>& cells) {
  std::vector<TimedSet> timed;
  for (const auto& keyed : sets) timed.push_back(keyed.second);
  std::vector<std::vector<double>> micros = checked_micros(builds, timed);
  for (std::size_t s = 0; s < sets.size(); ++s) {
    cells[sets[s].first] = std::move(micros[s]);
  }
}

// Keeps what checked_pass computes alive, so that no run is optimised away.
inline volatile long g_kept = 0;

// A pass of `run`, which computes the distances of `items` pairs, after
// one run of it timed and checked to give `expected`: one distance, or a
// vector of them. Throws WrongResult, naming `what`, otherwise.
template <typename Run, typename Result>
Pass checked_pass(Run run, const Result& expected, const std::string& what,
                  int items = 1) {
  const auto start = std::chrono::steady_clock::now();
  const bool right = run() == expected;
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - start;
  if (!right) throw WrongResult(what + " gives another distance");
  return {[run, expected] { g_kept = g_kept + (run() == expected); }, items,
          took.count()};
}

}  // namespace row_bench
