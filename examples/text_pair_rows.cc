/*
 * Splits a line into the texts on either side of its single tab, after dropping one trailing
 * carriage return. The tab count is checked first, so the find always succeeds.
 */
#include "text_pair_rows.h"

#include <algorithm>

namespace example_host {

TextPair parse_row(std::string_view line, std::size_t line_number) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

  const auto tabs = std::count(line.begin(), line.end(), '\t');
  if (tabs != 1) {
    throw RowFormatError(
        "line " + std::to_string(line_number) +
        ": expected two texts separated by one tab, found " +
        (tabs == 0 ? std::string("no tab") : std::to_string(tabs) + " tabs"));
  }
  const std::size_t tab = line.find('\t');
  return TextPair{std::string(line.substr(0, tab)),
                  std::string(line.substr(tab + 1))};
}

}  // namespace example_host
