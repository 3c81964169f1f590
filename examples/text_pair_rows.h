#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace example_host {

// The two texts of one input row.
struct TextPair {
  std::string first;
  std::string second;
};

// A line that is not a row; what() names the line number.
class RowFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits `line` (without its line feed), line `line_number` counted from 1,
// at its one tab; either text may be empty. A carriage return ending the
// line is dropped, so files with CRLF line ends read like the others.
// Throws RowFormatError for a line with no tab or with more than one.
TextPair parse_row(std::string_view line, std::size_t line_number);

}  // namespace example_host
