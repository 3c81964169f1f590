#pragma once

#include <string>
#include <vector>

namespace sorvane_test {

struct ChildResult {
  int exit_code = -1;
  std::string standard_output;
  std::string standard_error;
};

// Runs `argv` (argv[0] a path) with `extra_environment` ("NAME=value")
// added to this process's environment, and collects both output streams.
ChildResult run_child(const std::vector<std::string>& argv,
                      const std::vector<std::string>& extra_environment);

// Runs this test program again, limited to `gtest_filter`, with the given
// environment additions. The child's tests decide by the environment what
// to do.
ChildResult run_self(const std::string& gtest_filter,
                     const std::vector<std::string>& extra_environment);

}  // namespace sorvane_test
