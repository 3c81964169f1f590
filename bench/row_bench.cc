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
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin_build.h"
#include "row_bench_options.h"
#include "row_bench_sections.h"
#include "row_set.h"
#include "size_limits.h"
#include "separate_copies.h"
#include "table_cells.h"

namespace row_bench {
namespace {

void print_checks(const CheckTally& tally) {
  std::printf(
      "\nChecked before timing, on every build: %s distances against the "
      "two-row algorithm (small instances of the constructions included), "
      "%s against distances known by construction",
      count(tally.by_two_row).c_str(), count(tally.by_construction).c_str());
  if (tally.between_builds > 0) {
    std::printf(", %s only between the two builds",
                count(tally.between_builds).c_str());
  }
  if (tally.by_whole_matrix > 0) {
    std::printf(", %s against one pass over the whole matrix",
                count(tally.by_whole_matrix).c_str());
  }
  if (tally.by_pass_at_distance > 0) {
    std::printf(", %s only by one pass at the search's distance",
                count(tally.by_pass_at_distance).c_str());
  }
  if (tally.bounds_only > 0) {
    std::printf(", %s only against its bounds",
                count(tally.bounds_only).c_str());
  }
  std::printf(".\n");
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
    if (options.runs('A')) time_matrix(builds, tally);
    std::fflush(stdout);
    if (options.runs('B')) time_skewed_pairs(builds, tally);
    std::fflush(stdout);
    if (options.runs('C')) {
      time_long_pairs(builds, options.long_run, tally);
    }
    std::fflush(stdout);
    if (options.runs('D')) {
      time_long_rows(builds,
                     options.long_run ? kLongestLimitUnits : kLongestUnits,
                     tally);
    }
    std::fflush(stdout);
    if (options.runs('E')) time_near_equal_pairs(builds, tally);
    std::fflush(stdout);
    if (options.runs('F')) time_mixed_lengths(builds, tally);
    std::fflush(stdout);
    if (options.runs('G')) {
      time_placed_edits(
          builds, long_pair_sizes(options, {16384, 65536, 262144}), tally);
      time_unrelated_against_one_pass(builds, tally);
    }
    std::fflush(stdout);
    if (options.runs('H')) {
      time_shaped_edits(builds, long_pair_sizes(options, {65536, 262144}),
                        tally);
    }
    std::fflush(stdout);
    if (options.runs('I')) time_revisions(builds, tally);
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
