/*
 * Runs every set once on every build and checks its distances, then times all resulting passes in
 * one alternating round and regroups the per-row times by set.
 */
#include "checked_timing.h"

namespace row_bench {

std::vector<Pass> checked_passes(const Builds& builds,
                                 const std::vector<TimedSet>& sets) {
  std::vector<Pass> passes;
  for (const TimedSet& timed : sets) {
    for (const PluginBuild* build : builds.all()) {
      qorv::IFeatureOP& op = build->op(timed.encoding);
      const RowResults results = run_rows(op, *timed.set);
      require_expected(results, *timed.set, timed.what, build->label());
      passes.push_back(row_pass(op, *timed.set, results.seconds));
    }
  }
  return passes;
}

std::vector<std::vector<double>> checked_micros(
    const Builds& builds, const std::vector<TimedSet>& sets) {
  const std::size_t per_set = builds.all().size();
  // One call for all sets makes samples of every set and build alternate, rather than timing one
  // set after another.
  const std::vector<PassTiming> timings =
      time_alternating(checked_passes(builds, sets));
  std::vector<std::vector<double>> micros(sets.size());
  for (std::size_t p = 0; p < timings.size(); ++p) {
    // Passes arrive set by set, per_set to a set: with 2 builds, pass 5 belongs to set 2.
    micros[p / per_set].push_back(timings[p].seconds_per_item * 1e6);
  }
  return micros;
}

}  // namespace row_bench
