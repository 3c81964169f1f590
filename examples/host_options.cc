/*
 * Turns the command line into HostOptions and prints the help that describes it. parse_options
 * starts from the defaults and walks the arguments once. An option that needs a value takes the
 * next argument. Unknown options and a second rows file raise UsageError. print_usage prints the
 * same default constants that parse_options starts from.
 */
#include "host_options.h"

#include <string_view>

namespace example_host {
namespace {

// The library built alongside this program, set by the build.
constexpr const char* kDefaultLibraryPath = SORVANE_LIBRARY_PATH;
constexpr const char* kDefaultConfig = R"({"feature_name":"edit_distance"})";
constexpr const char* kStandardInput = "-";

}  // namespace

HostOptions parse_options(int argc, const char* const* argv) {
  HostOptions options{kDefaultLibraryPath, kDefaultConfig, kStandardInput};
  // rows_path already starts as "-", so this flag records whether a rows file was named, and an
  // explicit "-" counts too.
  bool rows_given = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The value of the option at argv[i], which is the next argument.
    const auto value = [&]() -> std::string {
      // Checked before reading so that a trailing "--config" (argc 2, i 1) throws rather than
      // reading argv[2], the terminating null; on success ++i makes the loop skip the value taken.
      if (i + 1 == argc) {
        throw UsageError(std::string(arg) + " needs a value");
      }
      return argv[++i];
    };

    if (arg == "-h" || arg == "--help") {
      options.show_help = true;
    } else if (arg == "--list") {
      options.list_operators = true;
    } else if (arg == "--library") {
      options.library_path = value();
    } else if (arg == "--config") {
      options.config = value();
    } else if (arg.size() > 1 && arg.front() == '-') {
      throw UsageError("unknown option " + std::string(arg));
    } else if (rows_given) {
      throw UsageError("more than one rows file: " + options.rows_path +
                       ", " + std::string(arg));
    } else {
      options.rows_path = arg;
      rows_given = true;
    }
  }
  return options;
}

void print_usage(std::ostream& out, const std::string& program) {
  out << "Usage: " << program << " [OPTIONS] [ROWS]\n"
      << R"(
Loads a plug-in library with dlopen, creates its "EditDistance" operator,
configures it and prints, for each row of ROWS, the edit distance of the
row's two texts: one number per line, in row order.

  ROWS             file of rows, each two texts separated by one tab (a CR
                   before the line feed is dropped); standard input when
                   absent or "-"

Options:
  --library PATH   plug-in library to load
                   (default: )" << kDefaultLibraryPath << R"()
  --config JSON    operator configuration
                   (default: )" << kDefaultConfig << R"()
                   "encoding":"latin" (the operator's default) counts bytes,
                   "encoding":"utf-8" counts the 16-bit units of the
                   decoded text (an emoji counts 2)
  --list           print the library's operator names, one per line, and exit
  -h, --help       print this help and exit

Exit status: 0 on success; 1 when loading the library, configuring the
operator or a row fails (a row's message names its line number); 2 for a
bad command line.
)";
}

}  // namespace example_host
