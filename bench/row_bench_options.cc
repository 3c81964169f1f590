#include "row_bench_options.h"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace row_bench {
namespace {

constexpr int kLeastPlacementUnits = 1024;
constexpr int kMostPlacementUnits = 1 << 20;

// A comma-separated list of sizes in units, each within the range of G
// and H.
std::vector<int> placement_sizes_of(const std::string& list) {
  std::vector<int> sizes;
  std::istringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::size_t used = 0;
    int units = 0;
    try {
      units = std::stoi(item, &used);
    } catch (const std::logic_error&) {
      used = 0;
    }
    if (used == 0 || used != item.size() || units < kLeastPlacementUnits ||
        units > kMostPlacementUnits) {
      throw std::invalid_argument(
          "--placement-sizes takes sizes of 1024 to 1048576 units, "
          "separated by commas");
    }
    sizes.push_back(units);
  }
  if (sizes.empty()) {
    throw std::invalid_argument("--placement-sizes needs at least one size");
  }
  return sizes;
}

}  // namespace

RowBenchOptions parse_row_bench_options(int argc, const char* const* argv,
                                        std::string default_library) {
  RowBenchOptions options;
  options.library = std::move(default_library);
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 == argc) throw std::invalid_argument(option + " needs a value");
      return argv[++i];
    };
    if (option == "--library") {
      options.library = value();
    } else if (option == "--baseline") {
      options.baseline = value();
    } else if (option == "--sections") {
      options.sections = value();
      if (options.sections.empty() ||
          options.sections.find_first_not_of("ABCDEFGH") != std::string::npos) {
        throw std::invalid_argument("--sections takes letters of ABCDEFGH");
      }
    } else if (option == "--placement-sizes") {
      options.placement_sizes = placement_sizes_of(value());
    } else if (option == "--long") {
      options.long_run = true;
    } else if (option == "--help" || option == "-h") {
      options.help = true;
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  }
  return options;
}

std::string row_bench_usage(const std::string& default_library) {
  return "usage: edit_distance_row_bench [--library PATH] [--baseline PATH] "
         "[--long]\n"
         "                               [--sections LIST] "
         "[--placement-sizes LIST]\n"
         "\n"
         "Times rows of the EditDistance operator of a libsorvane.so loaded "
         "with dlopen, through ProcessWithInt32Outputs, and prints markdown "
         "tables. Every timed distance is checked first; a wrong one stops "
         "the run with exit status 1.\n"
         "\n"
         "  --library PATH   the build to time (\"after\"); default\n"
         "                   " +
         default_library +
         "\n"
         "  --baseline PATH  also load an older build (\"before\") into this "
         "process and\n"
         "                   alternate its samples with the first's, for "
         "after / before\n"
         "                   ratios (scripts/build_baseline.sh COMMIT makes "
         "one)\n"
         "  --long           also time a 1 MiB pair of unrelated letters "
         "(a minute or\n"
         "                   more per build), in D the limits that texts "
         "of up to\n"
         "                   32,768 units cross (ten minutes or more), and "
         "in G and H\n"
         "                   edits on 1,048,576 units (up to an hour more "
         "per build)\n"
         "  --sections LIST  only the parts named in LIST, letters of "
         "ABCDEFGH (ABCDE by\n"
         "                   default): A short rows, B skewed UTF-8 pairs, C "
         "long\n"
         "                   Latin pairs, D long rows of 1,024 to 8,192 units "
         "and both\n"
         "                   sides of each of the library's size limits, E "
         "near-equal\n"
         "                   pairs of 16,384 to 1,048,576 units at distance 2 "
         "to 500 and\n"
         "                   unrelated emoji pairs (under a minute, about two "
         "with\n"
         "                   --baseline), F rows of mixed lengths on 8 threads "
         "(a\n"
         "                   minute or more per build), G long pairs whose "
         "edits lie\n"
         "                   anywhere and unrelated pairs against one pass "
         "over the\n"
         "                   whole matrix (up to a quarter of an hour "
         "per build), H\n"
         "                   long pairs whose edits take other shapes (blocks "
         "of\n"
         "                   insertions far ahead of deletions, long bunches "
         "of\n"
         "                   substitutions, a block moved), each against the "
         "same edits\n"
         "                   placed evenly (about a minute per build)\n"
         "  --placement-sizes LIST\n"
         "                   the long pairs of G and H on these sizes only, "
         "units\n"
         "                   separated by commas (1024 to 1048576; by "
         "default\n"
         "                   16384,65536,262144 in G and 65536,262144 in H, "
         "and 1048576\n"
         "                   with --long); H times a shape only from "
         "max(8192, 4d) units\n";
}

}  // namespace row_bench
