#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace sorvane_test {

// One line of the logging library's standard-error output, split at its
// prefix: severity letter, yyyymmdd, hh:mm:ss.micros, thread id, file:line.
struct LogLine {
  char severity = '?';
  std::string file;
  int line = 0;
  std::string message;
};

struct ParsedLog {
  std::vector<LogLine> lines;
  std::vector<std::string> other;  // lines without the prefix
};

inline ParsedLog parse_glog(const std::string& text) {
  static const std::regex prefix(
      R"(^([IWEF])\d{8} \d{2}:\d{2}:\d{2}\.\d{6} +\d+ ([^ :]+):(\d+)\] )");
  ParsedLog parsed;
  std::istringstream stream(text);
  std::string raw;
  while (std::getline(stream, raw)) {
    std::smatch match;
    if (std::regex_search(raw, match, prefix)) {
      parsed.lines.push_back(LogLine{match[1].str()[0], match[2].str(),
                                     std::stoi(match[3].str()),
                                     match.suffix().str()});
    } else {
      parsed.other.push_back(raw);
    }
  }
  return parsed;
}

// The logging library's one-time notice before its first line in a process
// that never initialised it.
inline const char kUninitialisedNotice[] =
    "WARNING: Logging before InitGoogleLogging() is written to STDERR";

}  // namespace sorvane_test
