/*
 * Checks that a single configured edit-distance operator gives correct results while eight threads
 * call it at once, and that operators can be created, initialized, used and destroyed on many
 * threads together. make_rows builds a fixed, seeded list of rows per thread, each with its
 * expected status, distance or rejection message. count_wrong_results sends each row through one
 * of the five output-type methods and counts mismatches. The shared test reads each thread's count
 * only after every thread has joined.
 */
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "custom_ops/edit_distance/utf8/utf8_decode.h"
#include "gtest/gtest.h"
#include "support/decode_utf8.h"
#include "support/feature_value_samples.h"
#include "support/operator_fixture.h"
#include "support/printed_type_names.h"
#include "support/two_row_edit_distance.h"

namespace {

using sorvane_test::make_configured_operator;

// Each thread checks 1500 rows, so the shared operator serves 12,000 calls per run.
constexpr int kThreads = 8;
constexpr int kRowsPerThread = 1500;

// One row and what every row operation must make of it.
struct Row {
  std::vector<FeatureValue> inputs;
  int status = 0;         // 0, or -1 for a short row
  int distance = 0;       // when computed
  std::string rejection;  // when refused
};

// Joins 0 to 39 pieces drawn from one- to four-byte sequences, so lengths in bytes and in decoded
// units usually differ.
std::string random_text(std::mt19937& random) {
  static const std::vector<std::string> pieces = {"a", "b", "c", "\xC3\xA9",
                                                  "\xE6\x97\xA5",
                                                  "\xF0\x9F\x98\x80"};
  std::string text;
  const int length = static_cast<int>(random() % 40);
  for (int k = 0; k < length; ++k) text += pieces[random() % pieces.size()];
  return text;
}

// Rows that mix computed pairs (in both kinds of optional text and as
// lists), refused pairs of every kind and rows with fewer than two inputs.
std::vector<Row> make_rows(unsigned seed, bool utf8) {
  std::mt19937 random(seed);
  const std::vector<FeatureValue> kinds =
      sorvane_test::one_value_of_every_kind();
  std::vector<Row> rows;
  for (int k = 0; k < kRowsPerThread; ++k) {
    Row row;
    // Out of ten draws, 0–5 give a computed pair, 6–8 a refused pair and 9 a short row; all draws
    // come from the seeded generator, so a thread's rows are the same on every run.
    const int shape = static_cast<int>(random() % 10);
    if (shape < 6) {
      const std::string a = random_text(random);
      const std::string b = random_text(random);
      const std::wstring units_a = qorv::functor::decode_utf8(a);
      const std::wstring units_b = qorv::functor::decode_utf8(b);
      // The expected distance uses decoded units in UTF-8 mode and raw bytes otherwise, matching
      // how the operator was configured.
      row.distance = utf8 ? sorvane_test::two_row_edit_distance(units_a, units_b)
                          : sorvane_test::two_row_edit_distance(a, b);
      if (shape < 4) {
        row.inputs = {sorvane_test::text(a), sorvane_test::text(b)};
      } else {
        // The list form splits a by bytes, possibly inside a character, yet it expects the
        // distance of the whole of a, so the operator must join the list's pieces before
        // measuring.
        row.inputs = {std::vector<std::string>{a.substr(0, a.size() / 2),
                                               a.substr(a.size() / 2)},
                      std::vector<std::string>{b}};
      }
    } else if (shape < 9) {
      std::size_t i = 0;
      std::size_t j = 0;
      // Draws again until the pair is not a typed pair, so every row of this shape must be
      // refused; the message names both printed types in input order.
      do {
        i = random() % kinds.size();
        j = random() % kinds.size();
      } while (sorvane_test::is_typed_pair(i, j));
      row.inputs = {kinds[i], kinds[j]};
      row.rejection = std::string("feature <shared> unsupported input type: ") +
                      sorvane_test::kPrintedTypeNames[i] + " vs " +
                      sorvane_test::kPrintedTypeNames[j];
    } else {
      row.inputs = {sorvane_test::text("only")};
      row.status = -1;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Runs every row through the operation chosen by its position and counts
// the results that differ from the expectation.
int count_wrong_results(qorv::IFeatureOP& op, const std::vector<Row>& rows) {
  int wrong = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Row& row = rows[k];
    // Sentinel contents show whether a call cleared, overwrote or kept the output vector.
    std::vector<int> ints = {-7};
    std::vector<std::string> strings = {"before"};
    std::vector<long> longs = {-7};
    std::vector<float> floats = {-7.0f};
    std::vector<double> doubles = {-7.0};
    try {
      int status = 0;
      bool outputs_right = true;
      // Row index picks the method: row 7 gives 7 % 5 = 2, the 64-bit path, so each row shape
      // reaches every output type across the run.
      switch (k % 5) {
        case 0:
          status = op.ProcessWithInt32Outputs(row.inputs, ints);
          // On a nonzero status the 32-bit path must leave exactly {0}, while the other paths must
          // keep their sentinel.
          outputs_right = status == 0 ? ints == std::vector<int>{row.distance}
                                      : ints == std::vector<int>{0};
          break;
        case 1:
          status = op.ProcessWithStrOutputs(row.inputs, strings);
          outputs_right =
              strings == std::vector<std::string>{
                             status == 0 ? std::to_string(row.distance)
                                         : "before"};
          break;
        case 2:
          status = op.ProcessWithInt64Outputs(row.inputs, longs);
          outputs_right = longs == std::vector<long>{status == 0 ? row.distance
                                                                 : -7L};
          break;
        case 3:
          status = op.ProcessWithFloatOutputs(row.inputs, floats);
          outputs_right = floats == std::vector<float>{
                                        status == 0 ? float(row.distance)
                                                    : -7.0f};
          break;
        default:
          status = op.ProcessWithDoubleOutputs(row.inputs, doubles);
          outputs_right = doubles == std::vector<double>{
                                         status == 0 ? double(row.distance)
                                                     : -7.0};
          break;
      }
      // A call that returns normally is wrong if the row expected a rejection, even when the
      // status and outputs match.
      if (status != row.status || !row.rejection.empty() || !outputs_right) {
        ++wrong;
      }
    } catch (const std::runtime_error& error) {
      // After a throw, the 32-bit output must be empty and the other vectors must still hold one
      // element each.
      const bool outputs_kept = k % 5 == 0 ? ints.empty()
                                           : strings.size() == 1 &&
                                                 longs.size() == 1 &&
                                                 floats.size() == 1 &&
                                                 doubles.size() == 1;
      // A computed or short row has an empty rejection, so any exception thrown on such a row
      // counts as wrong.
      if (error.what() != row.rejection || !outputs_kept) ++wrong;
    }
  }
  return wrong;
}

class SharedOperator : public testing::TestWithParam<bool> {};

TEST_P(SharedOperator, EightThreadsGetEveryResultRight) {
  const bool utf8 = GetParam();
  auto op = make_configured_operator(
      utf8 ? R"({"feature_name":"shared","encoding":"utf-8"})"
           : R"({"feature_name":"shared"})");
  std::vector<std::vector<Row>> work;
  // Rows are built before any thread starts, and seeds 100 to 107 give each thread its own rows.
  for (int t = 0; t < kThreads; ++t) work.push_back(make_rows(100 + t, utf8));
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes only its own slot of wrong, and the vector is read only after every join.
    threads.emplace_back(
        [&, t] { wrong[t] = count_wrong_results(*op, work[t]); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

INSTANTIATE_TEST_SUITE_P(Encodings, SharedOperator, testing::Bool());

TEST(OperatorLifecycles, CreatedUsedAndDestroyedOnManyThreadsAtOnce) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&failures, t] {
      for (int round = 0; round < 200; ++round) {
        auto op = sorvane_test::make_operator();
        const std::string name = "t" + std::to_string(t) + "r" +
                                 std::to_string(round);
        // A distinct name in each round lets the rejection check below detect one operator
        // reporting another operator's name.
        op->Initialize(R"({"feature_name":")" + name +
                       R"(","encoding":"utf8"})");
        // In bytes this pair is two apart (one substitution, one deletion); the expected 1 holds
        // only if the first two bytes decode to a single unit.
        if (sorvane_test::row_distance(*op, sorvane_test::text("\xC3\xA9x"),
                                       sorvane_test::view("ex")) != 1) {
          ++failures;
        }
        if (sorvane_test::rejection_text(*op) !=
            "feature <" + name +
                "> unsupported input type: St8optionalIiE vs St8optionalIiE") {
          ++failures;
        }
        // The plugin registry is looked up from every thread while operators are being created and
        // destroyed.
        if (get_plugin_creator("EditDistance") != &createEditDistance) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
