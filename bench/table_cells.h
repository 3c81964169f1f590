#pragma once

// Cells of the markdown tables that the row benchmark prints.

#include <string>

namespace row_bench {

// A time or size with as many decimals as its magnitude calls for.
std::string figure(double value);

// A ratio with two decimals (three significant digits below 0.1).
std::string ratio(double value);

// The same, in bold when it is over `target`.
std::string ratio(double value, double target);

// The "holds" cell of a row of ratios with targets: yes, or no in bold.
std::string holds(bool within_targets);

// The rule under a markdown table's header: `left` for its first columns
// (such as "|---|---:|"), then `numbers` right-aligned columns, then a
// "holds" column when `holds_column`; with its line break.
std::string header_rule(const std::string& left, int numbers,
                        bool holds_column);

// A count with thousands separators: 1,048,576.
std::string count(long value);

}  // namespace row_bench
