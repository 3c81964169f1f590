// Rows of every length on several threads at once, as a host runs a column
// of texts: short rows, then long ones whose tables and decoded texts come
// from the process's kept mappings, each kind beside the others. Every
// distance agrees with the two-row algorithm, whichever blocks the rows
// found kept, replaced or mapped anew.
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/operator_fixture.h"
#include "support/reference_utf8.h"
#include "support/two_row_edit_distance.h"

namespace {

using sorvane_test::make_configured_operator;

constexpr int kThreads = 8;
constexpr int kRounds = 4;

struct CheckedRow {
  bool utf8;
  std::vector<FeatureValue> inputs;
  int distance;
};

// `count` characters drawn from `alphabet`.
std::u32string draw(std::mt19937& random, const std::u32string& alphabet,
                    int count) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::u32string text;
  for (int k = 0; k < count; ++k) text += alphabet[pick(random)];
  return text;
}

// `text` with a fifth of its characters replaced, inserted or deleted.
std::u32string edited(std::mt19937& random, std::u32string text,
                      const std::u32string& alphabet) {
  const int edits = static_cast<int>(text.size()) / 5;
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = random() % text.size();
    const char32_t c = draw(random, alphabet, 1)[0];
    switch (random() % 3) {
      case 0: text[at] = c; break;
      case 1: text.insert(at, 1, c); break;
      default: text.erase(at, 1);
    }
  }
  return text;
}

CheckedRow utf8_row(const std::u32string& a, const std::u32string& b) {
  const std::string a_bytes = sorvane_test::utf8_of(a);
  const std::string b_bytes = sorvane_test::utf8_of(b);
  return {true,
          {std::optional<std::string>(a_bytes),
           std::optional<std::string>(b_bytes)},
          sorvane_test::two_row_edit_distance(
              sorvane_test::reference_utf8_units(a_bytes),
              sorvane_test::reference_utf8_units(b_bytes))};
}

CheckedRow latin_row(const std::string& a, const std::string& b) {
  return {false,
          {std::optional<std::string>(a), std::optional<std::string>(b)},
          sorvane_test::two_row_edit_distance(a, b)};
}

std::u32string letters() {
  std::u32string alphabet;
  for (char32_t c = 'a'; c <= 'z'; ++c) alphabet += c;
  return alphabet;
}

std::u32string cjk() {
  std::u32string alphabet;
  for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) alphabet += c;
  return alphabet;
}

// Letters with a tenth of them emoji, two units each.
std::u32string emoji_mix() {
  std::u32string alphabet = letters();
  for (char32_t c = 0x1F600; c < 0x1F603; ++c) alphabet += c;
  return alphabet;
}

std::string as_latin(const std::u32string& text) {
  return std::string(text.begin(), text.end());
}

TEST(MixedLengths, EveryThreadsRowsAgreeWithTheTwoRowAlgorithm) {
  std::mt19937 random(24);
  std::vector<CheckedRow> short_rows;
  for (int k = 0; k < 16; ++k) {
    const std::u32string a = draw(random, letters(), 32);
    short_rows.push_back(
        latin_row(as_latin(a), as_latin(edited(random, a, letters()))));
    const std::u32string c = draw(random, cjk(), 32);
    short_rows.push_back(utf8_row(c, edited(random, c, cjk())));
  }
  // Tables of 128 KiB to 512 KiB from mapped blocks: several size classes,
  // wanted at once by different threads.
  std::vector<CheckedRow> long_rows;
  const std::u32string c8 = draw(random, cjk(), 8192);
  long_rows.push_back(utf8_row(c8, edited(random, c8, cjk())));
  long_rows.push_back(
      utf8_row(draw(random, cjk(), 3000), draw(random, cjk(), 3000)));
  const std::u32string e = draw(random, emoji_mix(), 6000);
  long_rows.push_back(utf8_row(e, edited(random, e, emoji_mix())));
  const std::u32string c = draw(random, cjk(), 20000);
  std::u32string c_near = c;
  c_near[0] = c[1];
  c_near[c.size() / 2] = c[0];
  long_rows.push_back(utf8_row(c, c_near));
  const std::u32string l = draw(random, letters(), 20000);
  long_rows.push_back(
      latin_row(as_latin(l), as_latin(edited(random, l, letters()))));

  const auto latin = make_configured_operator(R"({"feature_name":"f"})");
  const auto utf8 = make_configured_operator(
      R"({"feature_name":"f","encoding":"utf-8"})");
  std::mutex mutex;
  std::vector<std::string> wrong;
  const auto check = [&](const CheckedRow& row, const std::string& what) {
    std::vector<int> out;
    auto& op = row.utf8 ? *utf8 : *latin;
    if (op.ProcessWithInt32Outputs(row.inputs, out) != 0 || out.size() != 1 ||
        out[0] != row.distance) {
      const std::lock_guard<std::mutex> lock(mutex);
      wrong.push_back(what);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        for (const CheckedRow& row : short_rows) check(row, "a short row");
        const std::size_t kind = (t + r) % long_rows.size();
        check(long_rows[kind], "long row " + std::to_string(kind));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first "
                             << wrong.front();
}

}  // namespace
