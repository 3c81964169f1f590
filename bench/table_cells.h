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

// A count with thousands separators: 1,048,576.
std::string count(long value);

}  // namespace row_bench
