// Section F of the row benchmark: rows of mixed lengths on 8 threads, as a
// host runs a column whose texts have every length. In each round every
// thread runs 32 short rows, then one long row; the long kind rotates over
// threads and rounds, so that each kind runs beside all the others. Each
// long kind is also run alone on the 8 threads, and the mix once more
// right after 1 MiB emoji pairs have run on them: a long row should cost
// what it costs alone, in time and in page faults, whatever else runs.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "alternating_samples.h"
#include "random_texts.h"
#include "reference_distances.h"
#include "round_barrier.h"
#include "row_bench_sections.h"
#include "row_set.h"
#include "table_cells.h"
#include "tests/support/process_memory.h"
#include "text_kinds.h"

namespace row_bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kThreads = 8;
constexpr int kShortPairsPerKind = 16;  // Latin and CJK: 32 short rows
constexpr int kShortUnits = 32;
constexpr int kTimedRounds = 8;
constexpr int kCycles = 7;
constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr double kTimeTarget = 1.15;
// What the library states it keeps for the process: mappings of at most
// this much (README, "Memory").
constexpr long kKeptBoundKib = 8 * 1024;

// A row and the distance it must come to in its encoding.
struct CheckedRow {
  std::string name;
  Encoding encoding;
  Row row;
  int expected;
};

std::vector<CheckedRow> short_rows(RandomTexts& texts, CheckTally& tally) {
  std::vector<CheckedRow> rows;
  for (const std::size_t kind : {kLatinKind, kCjkKind}) {
    const TextKind& text_kind = text_kinds()[kind];
    std::vector<TextPair> pairs;
    for (int p = 0; p < kShortPairsPerKind; ++p) {
      pairs.push_back(exact_pair(texts, text_kind, PairSize{kShortUnits},
                                 PairShape::kEdited));
    }
    RowSet set = checked_set(pairs, text_kind.encoding);
    tally.by_two_row += static_cast<long>(set.rows.size());
    for (std::size_t r = 0; r < set.rows.size(); ++r) {
      rows.push_back({std::string(text_kind.name) + ", 32 units",
                      text_kind.encoding, std::move(set.rows[r]),
                      set.expected[r]});
    }
  }
  return rows;
}

CheckedRow edited_cjk(RandomTexts& texts, int units, CheckTally& tally) {
  const TextKind& cjk = text_kinds()[kCjkKind];
  std::fprintf(stderr, "F: checking CJK pairs of %d units\n", units);
  RowSet set = checked_set(
      {exact_pair(texts, cjk, PairSize{units}, PairShape::kEdited)},
      Encoding::kUtf8);
  ++tally.by_two_row;
  return {"CJK, " + count(units) + " units, 20% edits", Encoding::kUtf8,
          std::move(set.rows[0]), set.expected[0]};
}

// A text of about 1 MiB of UTF-8 against a copy with its first and last
// character redrawn within their class: the same length, two units apart,
// so the distance is 2.
CheckedRow near_equal(std::string name, Encoding encoding, CodePoints a,
                      RandomTexts& texts, Alphabet wide_alphabet,
                      CheckTally& tally) {
  CodePoints b = a;
  texts.make_ends_differ(a, b, wide_alphabet);
  ++tally.by_construction;
  return {std::move(name), encoding, text_row(utf8_of(a), utf8_of(b)), 2};
}

// The long kinds, in the order they rotate.
std::vector<CheckedRow> long_rows(RandomTexts& texts, CheckTally& tally) {
  std::vector<CheckedRow> rows;
  rows.push_back(edited_cjk(texts, 8192, tally));
  rows.push_back(edited_cjk(texts, 31000, tally));
  rows.push_back(near_equal("near-equal letters, 1 MiB (Latin)",
                            Encoding::kLatin,
                            texts.text(static_cast<int>(kMiB), ascii_letter),
                            texts, ascii_letter, tally));
  rows.push_back(near_equal(
      "near-equal CJK, 1 MiB", Encoding::kUtf8,
      texts.text(static_cast<int>(kMiB / 3), cjk_character), texts,
      cjk_character, tally));
  return rows;
}

// Emoji text of 887,000 units, 1,048,272 bytes.
CheckedRow near_equal_emoji(RandomTexts& texts, CheckTally& tally) {
  return near_equal("near-equal emoji, 1 MiB", Encoding::kUtf8,
                    exact_text(texts, text_kinds()[kEmojiKind], 887000),
                    texts, emoji, tally);
}

long thread_page_faults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Runs `row` through `build`; the seconds of the call alone. Throws
// WrongResult unless it answered the expected distance.
double timed_row(const PluginBuild& build, const CheckedRow& row,
                 std::vector<int>& outputs) {
  const auto start = Clock::now();
  const int status =
      build.op(row.encoding).ProcessWithInt32Outputs(row.row, outputs);
  const double seconds =
      std::chrono::duration<double>(Clock::now() - start).count();
  if (status != 0 || outputs.size() != 1 || outputs[0] != row.expected) {
    throw WrongResult(row.name + ": " + build.label() + " answered " +
                      std::to_string(status) + " with " +
                      (outputs.size() == 1 ? std::to_string(outputs[0])
                                           : std::string("no distance")) +
                      ", expected " + std::to_string(row.expected));
  }
  return seconds;
}

struct LongRowCost {
  int round;
  int kind;  // the position of the long row
  double seconds;
  long faults;
};

// The long row that thread `thread` runs in round `round`.
using LongRowOf = std::function<int(int thread, int round)>;

// `rounds` rounds on kThreads threads of `build`, each thread starting a
// round when all have finished the one before: every short row, then the
// long row that `long_row_of` names. The cost of each long row.
std::vector<LongRowCost> run_rounds(const PluginBuild& build,
                                    const std::vector<CheckedRow>& short_rows,
                                    const std::vector<CheckedRow>& long_rows,
                                    int rounds, const LongRowOf& long_row_of) {
  RoundBarrier barrier(kThreads);
  std::mutex mutex;
  std::vector<LongRowCost> costs;
  std::exception_ptr failure;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<int> outputs;
      outputs.reserve(1);
      std::vector<LongRowCost> own;
      for (int r = 0; r < rounds; ++r) {
        barrier.arrive_and_wait();
        try {
          for (const CheckedRow& row : short_rows) {
            timed_row(build, row, outputs);
          }
          const int kind = long_row_of(t, r);
          const long faults = thread_page_faults();
          const double seconds = timed_row(build, long_rows[kind], outputs);
          own.push_back({r, kind, seconds, thread_page_faults() - faults});
        } catch (...) {
          const std::lock_guard<std::mutex> lock(mutex);
          if (!failure) failure = std::current_exception();
        }
      }
      const std::lock_guard<std::mutex> lock(mutex);
      costs.insert(costs.end(), own.begin(), own.end());
    });
  }
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  return costs;
}

struct Workload {
  std::vector<CheckedRow> short_rows;
  std::vector<CheckedRow> long_rows;
  std::vector<CheckedRow> emoji;  // the warm-up's one long row
};

// What one pass runs: its long rows, and what runs before them untimed.
struct MixPass {
  std::string name;
  LongRowOf long_row_of;
  bool emoji_first = false;  // else one round of the pass itself
};

std::vector<MixPass> mix_passes(int long_kinds) {
  const LongRowOf rotating = [long_kinds](int thread, int round) {
    return (thread + round) % long_kinds;
  };
  std::vector<MixPass> passes = {{"mixed", rotating}};
  for (int k = 0; k < long_kinds; ++k) {
    passes.push_back({"alone", [k](int, int) { return k; }});
  }
  passes.push_back({"mixed after emoji", rotating, true});
  return passes;
}

std::vector<LongRowCost> run_pass(const PluginBuild& build,
                                  const Workload& work, const MixPass& pass) {
  if (pass.emoji_first) {
    run_rounds(build, work.short_rows, work.emoji, 1,
               [](int, int) { return 0; });
  } else {
    run_rounds(build, work.short_rows, work.long_rows, 1, pass.long_row_of);
  }
  return run_rounds(build, work.short_rows, work.long_rows, kTimedRounds,
                    pass.long_row_of);
}

// Per-round means of one long kind in one pass, over every cycle.
struct KindSamples {
  std::vector<double> seconds;
  std::vector<double> faults;
};

void add_round_means(const std::vector<LongRowCost>& costs,
                     std::vector<KindSamples>& kinds) {
  for (int r = 0; r < kTimedRounds; ++r) {
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      double seconds = 0;
      double faults = 0;
      int rows = 0;
      for (const LongRowCost& cost : costs) {
        if (cost.round != r || cost.kind != static_cast<int>(k)) continue;
        seconds += cost.seconds;
        faults += static_cast<double>(cost.faults);
        ++rows;
      }
      if (rows == 0) continue;
      kinds[k].seconds.push_back(seconds / rows);
      kinds[k].faults.push_back(faults / rows);
    }
  }
}

// Resident growth of the process over one mixed pass of `build` on fresh
// threads, joined before the second measure.
long mixed_pass_growth_kib(const PluginBuild& build, const Workload& work) {
  const MixPass mixed = mix_passes(static_cast<int>(work.long_rows.size()))[0];
  const long before = sorvane_test::resident_kib();
  run_pass(build, work, mixed);
  return sorvane_test::resident_kib() - before;
}

// samples[build][pass][kind]
using Samples = std::vector<std::vector<std::vector<KindSamples>>>;

void print_build(const PluginBuild& build, const Workload& work,
                 const std::vector<MixPass>& passes,
                 const std::vector<std::vector<KindSamples>>& samples) {
  const std::size_t kinds = work.long_rows.size();
  const std::size_t after_emoji = passes.size() - 1;
  std::printf(
      "\n%s (`%s`): ms per long row and page faults per long row (medians "
      "of per-round means)\n\n"
      "| long row | alone (ms) | mixed (ms) | mixed / alone (target <= "
      "1.15) | after emoji (ms) | after emoji / alone (target <= 1.15) | "
      "faults alone | mixed | after emoji | fault target (2 × alone + 5) "
      "|\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n",
      build.label().c_str(), build.path().c_str());
  for (std::size_t k = 0; k < kinds; ++k) {
    const KindSamples& alone = samples[1 + k][k];
    const KindSamples& mixed = samples[0][k];
    const KindSamples& emoji = samples[after_emoji][k];
    const double alone_ms = median(alone.seconds) * 1e3;
    const double mixed_ms = median(mixed.seconds) * 1e3;
    const double emoji_ms = median(emoji.seconds) * 1e3;
    const double alone_faults = median(alone.faults);
    const double fault_target = 2 * alone_faults + 5;
    const auto faults = [fault_target](double value) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", value);
      return value > fault_target ? "**" + std::string(text) + "**"
                                  : std::string(text);
    };
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                work.long_rows[k].name.c_str(), figure(alone_ms).c_str(),
                figure(mixed_ms).c_str(),
                ratio(mixed_ms / alone_ms, kTimeTarget).c_str(),
                figure(emoji_ms).c_str(),
                ratio(emoji_ms / alone_ms, kTimeTarget).c_str(),
                faults(alone_faults).c_str(),
                faults(median(mixed.faults)).c_str(),
                faults(median(emoji.faults)).c_str(),
                faults(fault_target).c_str());
  }
}

void print_after_before(const Workload& work,
                        const std::vector<MixPass>& passes,
                        const Samples& samples) {
  std::printf(
      "\nAfter / before, ms per long row\n\n"
      "| long row | alone | mixed | after emoji |\n|---|---:|---:|---:|\n");
  const std::size_t after_emoji = passes.size() - 1;
  for (std::size_t k = 0; k < work.long_rows.size(); ++k) {
    const auto after_before = [&](std::size_t pass) {
      return ratio(median(samples[0][pass][k].seconds) /
                   median(samples[1][pass][k].seconds));
    };
    std::printf("| %s | %s | %s | %s |\n", work.long_rows[k].name.c_str(),
                after_before(1 + k).c_str(), after_before(0).c_str(),
                after_before(after_emoji).c_str());
  }
}

}  // namespace

void time_mixed_lengths(const Builds& builds, CheckTally& tally) {
  const auto all = builds.all();
  RandomTexts texts(2401);
  Workload work;
  work.short_rows = short_rows(texts, tally);
  work.long_rows = long_rows(texts, tally);
  work.emoji.push_back(near_equal_emoji(texts, tally));
  const std::vector<MixPass> passes =
      mix_passes(static_cast<int>(work.long_rows.size()));

  // First, while the library has kept nothing from this section's rows.
  std::vector<long> growth_kib;
  for (const PluginBuild* build : all) {
    std::fprintf(stderr, "F: resident growth over a mixed pass on %s\n",
                 build->label().c_str());
    growth_kib.push_back(mixed_pass_growth_kib(*build, work));
  }

  Samples samples(all.size(),
                  std::vector<std::vector<KindSamples>>(
                      passes.size(),
                      std::vector<KindSamples>(work.long_rows.size())));
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    std::fprintf(stderr, "F: cycle %d of %d\n", cycle + 1, kCycles);
    for (std::size_t p = 0; p < passes.size(); ++p) {
      for (std::size_t b = 0; b < all.size(); ++b) {
        add_round_means(run_pass(*all[b], work, passes[p]), samples[b][p]);
      }
    }
  }

  std::printf(
      "\n## F. Rows of mixed lengths on %d threads\n\n"
      "Each round, every thread runs %d short rows of %d units (Latin "
      "letters and UTF-8 CJK, 20%% edits), then one long row; threads start "
      "a round together. Mixed: the long kind of thread t in round r is "
      "(t + r) mod %zu, so every kind runs beside the others. Alone: every "
      "thread runs the same long kind. After emoji: the mixed rounds right "
      "after a round of near-equal emoji pairs of 1 MiB on every thread. "
      "Each pass runs one untimed round, then %d timed ones; the passes "
      "alternate over %d cycles. Page faults: the thread's minor and major "
      "faults during the row (getrusage). Near-equal pairs differ in their "
      "first and last character (distance 2 by construction); the others' "
      "distances are checked against the two-row algorithm, and every "
      "row's distance is checked as it runs.\n",
      kThreads, 2 * kShortPairsPerKind, kShortUnits, work.long_rows.size(),
      kTimedRounds, kCycles);
  for (std::size_t b = 0; b < all.size(); ++b) {
    print_build(*all[b], work, passes, samples[b]);
  }
  if (builds.before != nullptr) print_after_before(work, passes, samples);
  std::printf(
      "\nResident growth of the process over its first mixed pass, threads "
      "joined (the mappings the library keeps, the arenas of the threads and "
      "their cached stacks; the library states at most %s KiB of kept "
      "mappings; meaningful when F runs first):",
      count(kKeptBoundKib).c_str());
  for (std::size_t b = 0; b < all.size(); ++b) {
    std::printf(" %s %s KiB%s", all[b]->label().c_str(),
                count(growth_kib[b]).c_str(),
                b + 1 < all.size() ? ";" : ".\n");
  }
}

}  // namespace row_bench
