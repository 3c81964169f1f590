// Log lines are checked in child processes: each starts with the logging
// library unconfigured, and its standard error is read whole.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/child_process.h"
#include "support/glog_lines.h"
#include "support/operator_fixture.h"

namespace {

using sorvane_test::LogLine;
using sorvane_test::parse_glog;
using sorvane_test::run_self;
using testing::ElementsAre;

// Names the environment variable that tells a child which scenario to run; the parents set it
// through run_self, and without it LogChild.Run skips, so the ordinary test run does nothing here.
constexpr char kScenario[] = "SORVANE_LOG_SCENARIO";

const char* scenario() {
  const char* value = std::getenv(kScenario);
  return value == nullptr ? "" : value;
}

// Child side: what a scenario does, and each exception text on stdout
// between markers (so that texts with any bytes survive).
void report(const std::exception& error) {
  std::cout << "<<" << error.what() << ">>\n" << std::flush;
}

// Two empty optionals of different types (int and long) are refused with a runtime_error whose
// text names both types; the text is reported so the parent can compare it with the logged line.
void reject_once(qorv::IFeatureOP& op) {
  std::vector<int> out;
  try {
    op.ProcessWithInt32Outputs({std::optional<int>(), std::optional<long>()},
                               out);
  } catch (const std::runtime_error& error) {
    report(error);
  }
}

// Each scenario runs in its own child, and the parent checks its exit code, so any exception not
// caught here fails the parent's test.
TEST(LogChild, Run) {
  const std::string what = scenario();
  if (what.empty()) GTEST_SKIP() << "runs only as a child";
  auto op = sorvane_test::make_operator();
  if (what == "configure") {
    op->Initialize(R"({"feature_name":"title_sim","encoding":"Utf8"})");
    op->Initialize(R"({"feature_name":"plain"})");
    try {
      // Trailing text after the JSON object makes parsing fail with a runtime_error.
      op->Initialize("{\"feature_name\":\"x\"} x");
    } catch (const std::runtime_error& error) {
      report(error);
    }
    // A null encoding throws the JSON library's type_error, which is not a runtime_error, hence
    // the wider catch; it logs no line.
    try {
      op->Initialize(R"({"feature_name":"x","encoding":null})");
    } catch (const std::exception& error) {
      report(error);
    }
  } else if (what == "reject") {
    op->Initialize(R"({"feature_name":"title_sim"})");
    reject_once(*op);
    reject_once(*op);
  } else if (what == "long_name") {
    // A 40000-byte feature name makes the rejection text longer than a log line can hold.
    op->Initialize(R"({"feature_name":")" + std::string(40000, 'n') + "\"}");
    reject_once(*op);
  } else if (what == "nul_name") {
    // The JSON escape gives the feature name an embedded NUL byte.
    op->Initialize(R"({"feature_name":"a\u0000b"})");
    reject_once(*op);
  }
}

// Takes each text from "<<" up to the next ">>\n" and resumes the search there, so a "<<" inside a
// text starts no new one: "<<a>>\n<<b>>\n" gives {"a", "b"}.
std::vector<std::string> reported_texts(const std::string& standard_output) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while ((at = standard_output.find("<<", at)) != std::string::npos) {
    const std::size_t end = standard_output.find(">>\n", at);
    texts.push_back(standard_output.substr(at + 2, end - at - 2));
    at = end;
  }
  return texts;
}

std::vector<std::string> messages(const std::vector<LogLine>& lines) {
  std::vector<std::string> out;
  for (const LogLine& line : lines) out.push_back(line.message);
  return out;
}

TEST(LogLines, ConfigurationReportsEncodingAndParseFailures) {
  const auto child = run_self("LogChild.Run", {std::string(kScenario) + "=configure"});
  ASSERT_EQ(child.exit_code, 0) << child.standard_error;
  const auto log = parse_glog(child.standard_error);
  // Besides the parsed lines, stderr holds only the notice that logging was used before it was
  // initialised.
  EXPECT_THAT(log.other, ElementsAre(sorvane_test::kUninitialisedNotice));
  ASSERT_EQ(log.lines.size(), 4u) << child.standard_error;
  // The two info lines come from one site, one per Initialize; the failed parse logs two error
  // lines, the byte position and then the whole config. The null encoding adds none, so there are
  // four lines.
  const std::vector<std::pair<char, int>> expected_sites = {
      {'I', 146}, {'I', 146}, {'E', 136}, {'E', 137}};
  for (std::size_t k = 0; k < log.lines.size(); ++k) {
    EXPECT_EQ(log.lines[k].severity, expected_sites[k].first) << k;
    EXPECT_EQ(log.lines[k].line, expected_sites[k].second) << k;
    EXPECT_EQ(log.lines[k].file, "edit_distance.cc") << k;
  }
  // "Utf8" is logged as UTF-8, and a config without an encoding is logged as Latin.
  EXPECT_THAT(messages(log.lines),
              ElementsAre("title_sim with text encoding: UTF-8",
                          "plain with text encoding: Latin",
                          "parse error at byte 22",
                          "config: {\"feature_name\":\"x\"} x"));
  EXPECT_THAT(reported_texts(child.standard_output),
              ElementsAre("parse EditDistance config failed",
                          "[json.exception.type_error.302] type must be "
                          "string, but is null"));
}

const char kRejection[] =
    "feature <title_sim> unsupported input type: St8optionalIiE vs "
    "St8optionalIlE";

TEST(LogLines, EachRejectionLogsOneErrorLineEqualToItsException) {
  const auto child = run_self("LogChild.Run", {std::string(kScenario) + "=reject"});
  ASSERT_EQ(child.exit_code, 0) << child.standard_error;
  const auto log = parse_glog(child.standard_error);
  ASSERT_EQ(log.lines.size(), 3u) << child.standard_error;
  for (std::size_t k = 1; k < 3; ++k) {
    EXPECT_EQ(log.lines[k].severity, 'E');
    EXPECT_EQ(log.lines[k].file, "edit_distance.cc");
    EXPECT_EQ(log.lines[k].line, 187);
    EXPECT_EQ(log.lines[k].message, kRejection);
  }
  EXPECT_THAT(reported_texts(child.standard_output),
              ElementsAre(kRejection, kRejection));
}

TEST(LogLines, MinimumLevelAboveErrorSilencesTheLineButNotTheException) {
  // Level 3 is above ERROR, so the info line and both error lines are dropped, while the
  // exceptions are still thrown and reported.
  const auto child = run_self("LogChild.Run", {std::string(kScenario) + "=reject",
                                               "GLOG_minloglevel=3"});
  ASSERT_EQ(child.exit_code, 0) << child.standard_error;
  EXPECT_TRUE(parse_glog(child.standard_error).lines.empty())
      << child.standard_error;
  EXPECT_THAT(reported_texts(child.standard_output),
              ElementsAre(kRejection, kRejection));
}

TEST(LogLines, OverlongLineIsCutInTheLogButWholeInTheException) {
  const auto child =
      run_self("LogChild.Run", {std::string(kScenario) + "=long_name"});
  ASSERT_EQ(child.exit_code, 0) << child.standard_error;
  const std::string whole = "feature <" + std::string(40000, 'n') +
                            "> unsupported input type: St8optionalIiE vs "
                            "St8optionalIlE";
  EXPECT_THAT(reported_texts(child.standard_output), ElementsAre(whole));
  const auto log = parse_glog(child.standard_error);
  // The info line, then the one rejection, whose logged message must be a strict prefix of the
  // exception text.
  ASSERT_EQ(log.lines.size(), 2u);
  const std::string& logged = log.lines[1].message;
  EXPECT_EQ(log.lines[1].line, 187);
  EXPECT_LT(logged.size(), whole.size());
  EXPECT_EQ(whole.compare(0, logged.size(), logged), 0);
}

TEST(LogLines, FeatureNameWithNulIsLoggedWhole) {
  const auto child =
      run_self("LogChild.Run", {std::string(kScenario) + "=nul_name"});
  ASSERT_EQ(child.exit_code, 0) << child.standard_error;
  const auto log = parse_glog(child.standard_error);
  // The info line, then the rejection, logged with the bytes after the NUL.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1].message,
            std::string("feature <a") + '\0' +
                "b> unsupported input type: St8optionalIiE vs St8optionalIlE");
  // what() is a C string: a reader sees the text up to the NUL only.
  EXPECT_THAT(reported_texts(child.standard_output), ElementsAre("feature <a"));
}

}  // namespace
