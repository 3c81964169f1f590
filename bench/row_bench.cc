// A benchmark host for libsorvane.so. Like a feature-generation host it
// loads the library with dlopen and reaches its operator through the C
// entry points and qorv::IFeatureOP only; it times single rows of
// ProcessWithInt32Outputs on two texts. With --baseline it loads an older
// build of the library as well, a second object of the same soname opened
// by its full path, and alternates the two builds' samples so that every
// figure has an after / before ratio from one run.

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plugin_build.h"
#include "row_bench_options.h"
#include "row_bench_sections.h"
#include "row_set.h"
#include "size_limits.h"
#include "table_cells.h"

namespace row_bench {
namespace {

void print_checks(const CheckTally& tally) {
  const std::pair<long, const char*> checks[] = {
      {tally.by_two_row,
       "against the two-row algorithm (small instances of the constructions "
       "included)"},
      {tally.by_construction, "against distances known by construction"},
      {tally.by_whole_matrix, "against one pass over the whole matrix"},
      {tally.by_pass_at_distance, "only by one pass at the search's distance"},
      {tally.between_builds, "only between the two builds"},
      {tally.bounds_only, "only against their bounds"},
  };
  std::string checked;
  for (const auto& [pairs, how] : checks) {
    if (pairs == 0) continue;
    checked += (checked.empty() ? "" : ", ") + count(pairs) + " " + how;
  }
  std::printf("\nDistances checked before timing, on every build: %s.\n",
              checked.c_str());
}

// The sizes of G's placed edits and H's shaped ones: those named, else
// `sizes`, and 1,048,576 with --long.
std::vector<int> long_pair_sizes(const RowBenchOptions& options,
                                 std::vector<int> sizes) {
  if (!options.placement_sizes.empty()) return options.placement_sizes;
  if (options.long_run) sizes.push_back(1048576);
  return sizes;
}

int run(const RowBenchOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const PluginBuild after("after", options.library);
  std::unique_ptr<const PluginBuild> before;
  if (options.baseline) {
    before = std::make_unique<const PluginBuild>("before", *options.baseline);
  }
  std::printf("# EditDistance rows through ProcessWithInt32Outputs\n\n");
  std::printf("after: `%s`", after.path().c_str());
  if (before) std::printf("; before: `%s`", before->path().c_str());
  std::printf(
      ". Each figure is the median of alternating samples taken in this one "
      "run (%d samples of about %.0f ms each unless said otherwise).\n",
      kSamples, kSampleSeconds * 1e3);
  if (before) {
    std::printf("\n%s\n", require_separate_copies(after, *before).c_str());
  }
  std::printf("\n");

  const Builds builds{after, before.get()};
  CheckTally tally;
  try {
    const int limit_units =
        options.long_run ? kLongestLimitUnits : kLongestUnits;
    const auto placed = long_pair_sizes(options, {16384, 65536, 262144});
    const auto shaped = long_pair_sizes(options, {65536, 262144});
    const std::pair<char, std::function<void()>> sections[] = {
        {'A', [&] { time_matrix(builds, tally); }},
        {'B', [&] { time_skewed_pairs(builds, tally); }},
        {'C', [&] { time_long_pairs(builds, options.long_run, tally); }},
        {'D', [&] { time_long_rows(builds, limit_units, tally); }},
        {'E', [&] { time_near_equal_pairs(builds, tally); }},
        {'F', [&] { time_mixed_lengths(builds, tally); }},
        {'G', [&] { time_placed_edits(builds, placed, tally); }},
        {'G', [&] { time_unrelated_against_one_pass(builds, tally); }},
        {'H', [&] { time_shaped_edits(builds, shaped, tally); }},
        {'I', [&] { time_revisions(builds, tally); }},
    };
    for (const auto& [letter, section] : sections) {
      if (!options.runs(letter)) continue;
      section();
      std::fflush(stdout);
    }
  } catch (const WrongResult&) {
    throw;
  } catch (const std::exception& error) {
    // An exception from a library is read while the library is loaded; its
    // message leaves in one of ours.
    throw std::runtime_error(error.what());
  }
  print_checks(tally);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("\nThe run took %.0f s.\n", seconds);
  return 0;
}

}  // namespace
}  // namespace row_bench

int main(int argc, char** argv) {
  const std::string default_library = SORVANE_LIBRARY_PATH;
  try {
    const auto options =
        row_bench::parse_row_bench_options(argc, argv, default_library);
    if (options.help) {
      std::printf("%s", row_bench::row_bench_usage(default_library).c_str());
      return 0;
    }
    return row_bench::run(options);
  } catch (const row_bench::WrongResult& wrong) {
    std::fflush(stdout);
    std::fprintf(stderr, "edit_distance_row_bench: wrong distance: %s\n",
                 wrong.what());
    return 1;
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "edit_distance_row_bench: %s\n", error.what());
    return 2;
  }
}
