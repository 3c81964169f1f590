#pragma once

// Timing on a shared, noisy machine, for both benchmarks: every figure is
// the median of samples taken in this one run, and the samples of the
// passes being compared alternate, so that a slow spell slows them all
// alike.

#include <functional>
#include <vector>

namespace row_bench {

// One workload to time: a run handles `items` items (rows or pairs).
struct Pass {
  std::function<void()> run;
  int items = 1;
  // The time of one run before the samples: in the row benchmark, the run
  // that checked the results. It sizes the samples, and it is the first
  // sample of a slow pass.
  double checked_seconds = 0;
};

struct PassTiming {
  double seconds_per_item = 0;  // the median
  int samples = 0;
};

// A pass whose checked run took under kSlowSeconds gets kSamples samples of
// as many runs as fill about kSampleSeconds; a slower one gets 3 samples
// of one run, one that took kVerySlowSeconds or more only the checked run.
inline constexpr int kSamples = 15;
inline constexpr double kSampleSeconds = 0.004;
inline constexpr double kSlowSeconds = 0.5;
inline constexpr double kVerySlowSeconds = 5.0;

// The middle one of `values` (the upper one of two), which must not be
// empty.
double median(std::vector<double> values);

// The timings of `passes`, in their order.
std::vector<PassTiming> time_alternating(const std::vector<Pass>& passes);

}  // namespace row_bench
