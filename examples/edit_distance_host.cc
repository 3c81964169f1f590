// An example host. It reaches the plug-in library the way a
// feature-generation host does, through dlopen and the C entry points only,
// and prints the edit distance of each row of two tab-separated texts.

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/feature_value.h"
#include "host_options.h"
#include "operator_library.h"
#include "text_pair_rows.h"

namespace example_host {
namespace {

constexpr const char* kProgramName = "edit_distance_host";
constexpr const char* kOperatorName = "EditDistance";

// One row's inputs: the two texts as owned optional strings.
std::vector<FeatureValue> row_inputs(TextPair row) {
  using OwnedText = std::optional<std::string>;
  std::vector<FeatureValue> inputs;
  inputs.reserve(2);
  inputs.emplace_back(std::in_place_type<OwnedText>, std::move(row.first));
  inputs.emplace_back(std::in_place_type<OwnedText>, std::move(row.second));
  return inputs;
}

// Writes the distance of each row of `rows` to `out`, one per line, until
// the rows end or a row fails.
void print_distances(qorv::IFeatureOP& op, std::istream& rows,
                     std::ostream& out) {
  std::string line;
  std::vector<int> outputs;
  for (std::size_t line_number = 1; std::getline(rows, line); ++line_number) {
    const int status = op.ProcessWithInt32Outputs(
        row_inputs(parse_row(line, line_number)), outputs);
    if (status != 0 || outputs.size() != 1) {
      throw std::runtime_error(
          "line " + std::to_string(line_number) + ": the operator answered " +
          std::to_string(status) + " with " + std::to_string(outputs.size()) +
          " outputs");
    }
    out << outputs.front() << '\n';
  }
  if (rows.bad()) throw std::runtime_error("reading the rows failed");
}

void print_lines(const std::vector<std::string>& lines, std::ostream& out) {
  for (const std::string& line : lines) out << line << '\n';
}

void require_operator(const OperatorLibrary& library,
                      const std::vector<std::string>& names) {
  if (std::find(names.begin(), names.end(), kOperatorName) != names.end()) {
    return;
  }
  std::string offered;
  for (const std::string& name : names) offered += " " + name;
  throw std::runtime_error(library.path() + " registers no \"" +
                           kOperatorName + "\" (it registers:" +
                           (offered.empty() ? " nothing" : offered) + ")");
}

int report_failure(const std::string& message) {
  std::cerr << kProgramName << ": " << message << '\n';
  return 1;
}

int run(const HostOptions& options) {
  const OperatorLibrary library(options.library_path);
  // The handlers run while the library is still loaded: an exception it
  // threw has its type and its message in the library's code.
  try {
    const std::vector<std::string> names = library.operator_names();
    if (options.list_operators) {
      print_lines(names, std::cout);
      return 0;
    }
    require_operator(library, names);

    const OperatorHandle op = library.create(kOperatorName);
    op->Initialize(options.config);

    if (options.rows_path == "-") {
      print_distances(*op, std::cin, std::cout);
    } else {
      std::ifstream file(options.rows_path);
      if (!file) {
        throw std::runtime_error("cannot open rows file " + options.rows_path);
      }
      print_distances(*op, file, std::cout);
    }
    return 0;
  } catch (const std::exception& error) {
    return report_failure(error.what());
  } catch (...) {
    return report_failure("the operator threw a non-standard exception");
  }
}

}  // namespace
}  // namespace example_host

int main(int argc, char** argv) {
  using namespace example_host;
  try {
    const HostOptions options = parse_options(argc, argv);
    if (options.show_help) {
      print_usage(std::cout, kProgramName);
      return 0;
    }
    return run(options);
  } catch (const UsageError& error) {
    std::cerr << kProgramName << ": " << error.what() << " (see --help)\n";
    return 2;
  } catch (const std::exception& error) {
    return report_failure(error.what());
  }
}
