#pragma once

#include <optional>
#include <string>
#include <vector>

namespace row_bench {

struct RowBenchOptions {
  std::string library;                  // the build under test ("after")
  std::optional<std::string> baseline;  // an older build ("before")
  bool long_run = false;                // --long
  // --sections, run in this order; F to I only when named.
  std::string sections = "ABCDE";
  // --placement-sizes: the sizes of G's placed edits and H's shaped ones;
  // empty for their defaults, which --long extends.
  std::vector<int> placement_sizes;

  bool runs(char section) const {
    return sections.find(section) != std::string::npos;
  }
  bool help = false;
};

// Reads the command line; `default_library` unless --library is given.
// Throws std::invalid_argument on an unknown or incomplete option.
RowBenchOptions parse_row_bench_options(int argc, const char* const* argv,
                                        std::string default_library);

// The --help text.
std::string row_bench_usage(const std::string& default_library);

}  // namespace row_bench
