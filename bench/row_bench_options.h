#pragma once

#include <optional>
#include <string>

namespace row_bench {

struct RowBenchOptions {
  std::string library;                  // the build under test ("after")
  std::optional<std::string> baseline;  // an older build ("before")
  bool long_run = false;                // --long
  // --sections, run in this order; F only when named.
  std::string sections = "ABCDE";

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
