#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

namespace example_host {

// What the command line asks for.
struct HostOptions {
  std::string library_path;
  std::string config;
  std::string rows_path;  // "-" for standard input
  bool list_operators = false;
  bool show_help = false;
};

// A command line that cannot be followed; what() says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads argv[1..argc); unset values take the defaults that print_usage
// shows. Throws UsageError for an unknown option, an option without its
// value or more than one rows file.
HostOptions parse_options(int argc, const char* const* argv);

void print_usage(std::ostream& out, const std::string& program);

}  // namespace example_host
