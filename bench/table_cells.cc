/*
 * Formats numbers as cells of the markdown tables. printed() runs a one-value printf format into a
 * 64-byte buffer, and each public helper picks the format it uses: by magnitude for figures and
 * ratios, bold for a ratio over its target, repeated column markers for a header rule, and grouped
 * digits for a count.
 */
#include "table_cells.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace row_bench {
namespace {

std::string printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string figure(double value) {
  const double size = std::fabs(value);
  // Fewer decimals as the magnitude grows: 1234.5 prints as 1235, 12.34 as 12.3, 0.5 as 0.50 and
  // 0.012 as 0.0120.
  if (size >= 1000) return printed("%.0f", value);
  if (size >= 10) return printed("%.1f", value);
  if (size >= 0.1) return printed("%.2f", value);
  return printed("%.4f", value);
}

std::string ratio(double value, double target) {
  const std::string text = ratio(value);
  return value > target ? "**" + text + "**" : text;
}

std::string ratio(double value) {
  // Two decimals, or three significant digits below 0.1, so that a
  // hundredfold speed-up does not print as 0.00.
  return printed(std::fabs(value) >= 0.1 ? "%.2f" : "%.3g", value);
}

std::string holds(bool within_targets) {
  return within_targets ? "yes" : "**no**";
}

std::string header_rule(const std::string& left, int numbers,
                        bool holds_column) {
  std::string rule = left;
  for (int c = 0; c < numbers; ++c) rule += "---:|";
  return rule + (holds_column ? "---|\n" : "\n");
}

std::string count(long value) {
  std::string digits = std::to_string(std::labs(value));
  // Commas go in from the right, every three digits. For 1048576, digits has seven characters, so
  // a comma goes in at 4 and then at 1, giving 1,048,576. The sign is kept out by labs and put
  // back in front.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return value < 0 ? "-" + digits : digits;
}

}  // namespace row_bench
