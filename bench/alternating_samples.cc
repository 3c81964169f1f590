#include "alternating_samples.h"

#include <algorithm>
#include <chrono>

namespace row_bench {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_for(int runs, const Pass& pass) {
  const auto start = Clock::now();
  for (int r = 0; r < runs; ++r) pass.run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// How one pass is sampled, and its samples so far (seconds per run).
struct Plan {
  explicit Plan(const Pass& pass) {
    const double once = std::max(pass.checked_seconds, 1e-7);
    if (once >= kVerySlowSeconds) {
      wanted = 1;
      seconds_per_run.push_back(once);
    } else if (once >= kSlowSeconds) {
      wanted = 3;
      seconds_per_run.push_back(once);
    } else {
      wanted = kSamples;
      runs = std::max(1, static_cast<int>(kSampleSeconds / once));
    }
  }

  int wanted = kSamples;
  int runs = 1;
  std::vector<double> seconds_per_run;  // one per sample taken
};

}  // namespace

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<PassTiming> time_alternating(const std::vector<Pass>& passes) {
  std::vector<Plan> plans(passes.begin(), passes.end());
  for (int s = 0; s < kSamples; ++s) {
    for (std::size_t k = 0; k < passes.size(); ++k) {
      Plan& plan = plans[k];
      if (static_cast<int>(plan.seconds_per_run.size()) >= plan.wanted)
        continue;
      // One untimed run first: the pass before it in the cycle worked on
      // other texts, or on the same ones through another build, and
      // whichever build came second would otherwise find its texts and
      // code warm where the first found them cold.
      if (plan.wanted == kSamples) passes[k].run();
      plan.seconds_per_run.push_back(seconds_for(plan.runs, passes[k]) /
                                     plan.runs);
    }
  }
  std::vector<PassTiming> timings;
  for (std::size_t k = 0; k < passes.size(); ++k) {
    const Plan& plan = plans[k];
    timings.push_back({median(plan.seconds_per_run) / passes[k].items,
                       static_cast<int>(plan.seconds_per_run.size())});
  }
  return timings;
}

}  // namespace row_bench
