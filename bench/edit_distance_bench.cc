// Times the bit-parallel distance against the plain two-row algorithm, the
// 16-bit-unit instance against the byte instance, and a row of the operator
// against the bare distance. Every number is the median of several samples
// taken in this one run; kernel and baseline samples alternate so that a
// noisy machine slows both alike. Before timing a set of pairs it checks
// that kernel and baseline agree on every one of them.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alternating_samples.h"
#include "custom_ops/edit_distance/edit_distance.h"
#include "custom_ops/edit_distance/kernel/padded_units.h"
#include "custom_ops/edit_distance/kernel_instances.h"
#include "custom_ops/edit_distance/sequence_edit_distance.h"
#include "framework/feature_value.h"
#include "random_texts.h"
#include "tests/support/reference_utf8.h"
#include "tests/support/two_row_edit_distance.h"

namespace {

using qorv::functor::kernel::PaddedUnits;

constexpr int kLengths[] = {8, 16, 32, 64, 128, 256, 1024};
constexpr int kPairsPerLength = 64;

// Keeps results alive so that no call is optimised away.
volatile long g_sink = 0;

template <typename Text>
using Pairs = std::vector<std::pair<Text, Text>>;

// kPairsPerLength random texts of `length` letters a-z and copies of them
// with about a fifth of their length substituted, inserted or deleted.
Pairs<row_bench::CodePoints> letter_pairs(row_bench::RandomTexts& texts,
                                          int length) {
  Pairs<row_bench::CodePoints> pairs;
  for (int p = 0; p < kPairsPerLength; ++p) {
    row_bench::CodePoints a = texts.text(length, row_bench::ascii_letter);
    row_bench::CodePoints b = texts.edited(a, row_bench::ascii_letter);
    pairs.emplace_back(std::move(a), std::move(b));
  }
  return pairs;
}

// The same texts in three-byte UTF-8 characters, U+4E00 for 'a' on.
std::string cjk_of(row_bench::CodePoints letters) {
  for (char32_t& c : letters) c = U'\u4E00' + (c - U'a');
  return row_bench::utf8_of(letters);
}

// The units of a UTF-8 text as the operator's UTF-8 rows hand them to the
// kernel: decoded into a buffer with room for the padding that the kernel
// may read past their end (PaddedUnits).
class DecodedText {
 public:
  explicit DecodedText(std::string_view utf8)
      : buffer_(sorvane_test::reference_utf8_units(utf8)),
        size_(buffer_.size()) {
    buffer_.append(PaddedUnits::kPaddingUnits, u'\0');
  }

  std::u16string_view units() const { return {buffer_.data(), size_}; }
  PaddedUnits padded() const { return {buffer_.data(), size_}; }

 private:
  std::u16string buffer_;
  std::size_t size_;
};

template <typename Text, typename Source, typename Convert>
Pairs<Text> convert(const Pairs<Source>& pairs, Convert convert) {
  Pairs<Text> result;
  for (const auto& [a, b] : pairs) result.emplace_back(convert(a), convert(b));
  return result;
}

using row_bench::Pass;

// A pass of `run` over kPairsPerLength pairs, its samples sized by the
// time of one run.
Pass pass_of(std::function<void()> run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  const double seconds = std::chrono::duration<double>(
                             std::chrono::steady_clock::now() - start)
                             .count();
  return {std::move(run), kPairsPerLength, seconds};
}

// For each pass, the median time per pair in nanoseconds; the samples of
// the passes alternate.
std::vector<double> medians_ns(const std::vector<Pass>& passes) {
  std::vector<double> ns;
  for (const row_bench::PassTiming& timing :
       row_bench::time_alternating(passes)) {
    ns.push_back(timing.seconds_per_item * 1e9);
  }
  return ns;
}

template <typename Text, typename Distance>
Pass pass_over(const Pairs<Text>& pairs, Distance distance) {
  return pass_of([&pairs, distance] {
    long sum = 0;
    for (const auto& [a, b] : pairs) sum += distance(a, b);
    g_sink = g_sink + sum;
  });
}

template <typename Text>
int two_row(const Text& a, const Text& b) {
  return sorvane_test::two_row_edit_distance(a, b);
}

// The kernel's instance that the UTF-8 rows call on their decoded units.
int padded_units_distance(const DecodedText& a, const DecodedText& b) {
  return qorv::functor::kernel::sequence_distance(a.padded(), b.padded());
}

int two_row_on_units(const DecodedText& a, const DecodedText& b) {
  return two_row(a.units(), b.units());
}

// Stops the run unless `kernel` gives the distance of `reference` for
// every pair.
template <typename Text, typename Kernel, typename Reference>
void check_same_results(const Pairs<Text>& pairs, Kernel kernel,
                        Reference reference) {
  for (const auto& [a, b] : pairs) {
    if (kernel(a, b) != reference(a, b)) {
      std::fprintf(stderr, "kernel and two-row algorithm disagree\n");
      std::exit(1);
    }
  }
}

// The kernel's target against the two-row algorithm, by index in kLengths.
constexpr int kTargetRatios[] = {3, 10, 15, 30, 25, 25, 40};
static_assert(std::size(kTargetRatios) == std::size(kLengths));

void letters_table(row_bench::RandomTexts& texts) {
  std::printf(
      "Random letters (26), about 20%% edits: time per pair, bytes\n\n"
      "| length | two-row (ns) | kernel (ns) | ratio | target |\n"
      "|---:|---:|---:|---:|---:|\n");
  for (std::size_t l = 0; l < std::size(kLengths); ++l) {
    const int length = kLengths[l];
    const auto pairs =
        convert<std::string>(letter_pairs(texts, length), row_bench::utf8_of);
    const Pairs<std::string_view> views(pairs.begin(), pairs.end());
    check_same_results(views,
                       qorv::functor::edit_distance<std::string_view>,
                       two_row<std::string_view>);
    const auto ns = medians_ns(
        {pass_over(views, two_row<std::string_view>),
         pass_over(views, qorv::functor::edit_distance<std::string_view>)});
    std::printf("| %d | %.0f | %.1f | %.1fx | %dx |\n", length, ns[0], ns[1],
                ns[0] / ns[1], kTargetRatios[l]);
  }
}

void utf8_table(row_bench::RandomTexts& texts) {
  std::printf(
      "\nThree-byte UTF-8 characters (26 of them), about 20%% edits: time "
      "per pair over decoded units, beside bytes of the same count. The "
      "kernel on units is the instance that the operator's UTF-8 rows call "
      "on the units they decode, kernel::sequence_distance over PaddedUnits "
      "(16-bit units with room after them for what the kernel reads past "
      "their end), on units decoded before timing; the byte kernel is "
      "edit_distance<std::string_view> on letters, as many bytes as the "
      "texts have units.\n\n"
      "| units | two-row on units (ns) | kernel on units (ns) | ratio | "
      "byte kernel (ns) | units / bytes (target <= 1.3) | functor utf-8, "
      "decoding included (ns) |\n"
      "|---:|---:|---:|---:|---:|---:|---:|\n");
  qorv::functor::EditDistanceFunctor utf8("utf-8");
  for (const int length : kLengths) {
    const auto symbols = letter_pairs(texts, length);
    const auto cjk = convert<std::string>(symbols, cjk_of);
    const auto units = convert<DecodedText>(
        cjk, [](const std::string& text) { return DecodedText(text); });
    const auto letters = convert<std::string>(symbols, row_bench::utf8_of);
    const Pairs<std::string_view> letter_views(letters.begin(), letters.end());
    check_same_results(units, padded_units_distance, two_row_on_units);
    const auto ns = medians_ns(
        {pass_over(units, two_row_on_units),
         pass_over(units, padded_units_distance),
         pass_over(letter_views,
                   qorv::functor::edit_distance<std::string_view>),
         pass_over(cjk, [&utf8](const std::string& a, const std::string& b) {
           return utf8(a, b);
         })});
    std::printf("| %d | %.0f | %.1f | %.1fx | %.1f | %.2f | %.1f |\n", length,
                ns[0], ns[1], ns[0] / ns[1], ns[2], ns[1] / ns[2], ns[3]);
  }
}

void row_table(row_bench::RandomTexts& texts) {
  std::printf(
      "\nProcessWithInt32Outputs in Latin mode on two optional texts, beside "
      "the bare byte kernel on the same texts: time per row\n\n"
      "| bytes | bare kernel (ns) | row (ns) | row / kernel (target <= 1.3 "
      "at 32) |\n"
      "|---:|---:|---:|---:|\n");
  const std::unique_ptr<qorv::IFeatureOP> op(createEditDistance());
  op->Initialize("{\"feature_name\":\"f\"}");
  for (const int length : {8, 32, 64, 256}) {
    const auto pairs =
        convert<std::string>(letter_pairs(texts, length), row_bench::utf8_of);
    const Pairs<std::string_view> views(pairs.begin(), pairs.end());
    std::vector<std::vector<FeatureValue>> rows;
    for (const auto& [a, b] : pairs) {
      rows.push_back(
          {std::optional<std::string>(a), std::optional<std::string>(b)});
    }
    std::vector<int> outputs;
    outputs.reserve(1);
    const auto row_pass = [&] {
      long sum = 0;
      for (const auto& row : rows) {
        op->ProcessWithInt32Outputs(row, outputs);
        sum += outputs[0];
      }
      g_sink = g_sink + sum;
    };
    const auto ns = medians_ns(
        {pass_over(views, qorv::functor::edit_distance<std::string_view>),
         pass_of(row_pass)});
    std::printf("| %d | %.1f | %.1f | %.2f |\n", length, ns[0], ns[1],
                ns[1] / ns[0]);
  }
}

}  // namespace

int main() {
  row_bench::RandomTexts texts(2024);
  letters_table(texts);
  utf8_table(texts);
  row_table(texts);
  return 0;
}
