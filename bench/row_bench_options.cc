/*
 * Parses the benchmark's command line into RowBenchOptions and builds its --help text. Arguments
 * are read left to right: an option that takes a value consumes the next argument, and a repeated
 * option overwrites the earlier one. Any unknown option, missing value, bad section letter or
 * out-of-range size throws std::invalid_argument, which main reports with exit status 2. The
 * --placement-sizes list is split and range-checked by a helper before it replaces the default
 * sizes of sections G and H.
 */
#include "row_bench_options.h"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace row_bench {
namespace {

// Each --placement-sizes entry must lie in this range, from 1,024 to 1,048,576 units inclusive.
constexpr int kLeastPlacementUnits = 1024;
constexpr int kMostPlacementUnits = 1 << 20;

// A comma-separated list of sizes in units, each within the range of G
// and H.
std::vector<int> placement_sizes_of(const std::string& list) {
  std::vector<int> sizes;
  std::istringstream items(list);
  std::string item;
  // Items are split on commas, so "1024,,2048" yields an empty item, which stoi rejects below.
  while (std::getline(items, item, ',')) {
    std::size_t used = 0;
    int units = 0;
    try {
      // stoi throws std::invalid_argument or std::out_of_range, both std::logic_error. Zeroing
      // `used` sends either case to the same message below.
      units = std::stoi(item, &used);
    } catch (const std::logic_error&) {
      used = 0;
    }
    // A check of `used` against the item's length refuses trailing characters: "2048k" parses as
    // 2048 with 4 of its 5 characters used.
    if (used == 0 || used != item.size() || units < kLeastPlacementUnits ||
        units > kMostPlacementUnits) {
      throw std::invalid_argument(
          "--placement-sizes takes sizes of 1024 to 1048576 units, "
          "separated by commas");
    }
    sizes.push_back(units);
  }
  // An empty argument yields no items at all, so it is caught here rather than in the loop.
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
    // Takes the next argument and advances i past it, so the loop resumes after the value. At the
    // last argument it throws rather than reading past argv. The next argument is taken as it
    // stands, so "--baseline --long" uses "--long" as the path.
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
      if (options.sections.empty() || options.sections.find_first_not_of(
                                          "ABCDEFGHI") != std::string::npos) {
        throw std::invalid_argument("--sections takes letters of ABCDEFGHI");
      }
    } else if (option == "--placement-sizes") {
      options.placement_sizes = placement_sizes_of(value());
    } else if (option == "--long") {
      options.long_run = true;
    } else if (option == "--help" || option == "-h") {
      // The flag is only recorded, and parsing goes on. An unknown option after --help still
      // throws, and main prints the usage only once the whole line has parsed.
      options.help = true;
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  }
  return options;
}

// The default library path is spliced in on its own indented line under --library.
std::string row_bench_usage(const std::string& default_library) {
  return "usage: edit_distance_row_bench [--library PATH] [--baseline PATH] "
         "[--long]\n"
         "         [--sections LIST] [--placement-sizes LIST]\n\n"
         "Times rows of the EditDistance operator of a libsorvane.so loaded "
         "with dlopen and prints markdown tables; every timed distance is "
         "checked first, and a wrong one stops the run with exit status 1. "
         "bench/README.md says what each section measures and how long it "
         "runs.\n\n"
         "  --library PATH   the build to time (\"after\"); default\n"
         "                   " +
         default_library +
         "\n"
         "  --baseline PATH  also an older build (\"before\"), its samples "
         "alternating with\n"
         "                   the first's (scripts/build_baseline.sh COMMIT "
         "makes one)\n"
         "  --long           also a 1 MiB unrelated pair in C, the limits of "
         "texts of up to\n"
         "                   32,768 units in D, edits on 1,048,576 units in "
         "G and H\n"
         "  --sections LIST  letters of ABCDEFGHI (ABCDE by default): A short "
         "rows, B skewed\n"
         "                   UTF-8 pairs, C long Latin pairs, D long rows and "
         "size limits,\n"
         "                   E near-equal pairs, F mixed lengths on 8 "
         "threads, G edits\n"
         "                   anywhere and unrelated pairs against one pass, H "
         "other shapes\n"
         "                   of edits, I revisions of the git checkout it "
         "runs in\n"
         "  --placement-sizes LIST\n"
         "                   the sizes of G's and H's long pairs, units "
         "separated by commas\n"
         "                   (1024 to 1048576)\n";
}

}  // namespace row_bench
