// Part I of the row benchmark: real edited texts, the revisions of the
// files and trees of the git checkout it runs in, read at run time. Each
// pair's search for its distance d (kernel::sequence_distance, compiled
// into the benchmark from the library's headers) against one pass at d over
// the same units (tests/support/one_pass_at_distance.h), in time and in
// word steps, beside the library's row through each build.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checked_timing.h"
#include "git_history.h"
#include "row_bench_sections.h"
#include "table_cells.h"
#include "tests/support/one_pass_at_distance.h"
#include "tests/support/reference_utf8.h"
#include "tests/support/whole_matrix_distance.h"

namespace row_bench {
namespace {

namespace kernel = qorv::functor::kernel;

enum PairKind { kConsecutive, kFiveApart, kTreesTenApart, kTreesFiftyApart };
constexpr const char* kKindNames[] = {
    "consecutive revisions", "revisions 5 apart", "trees 10 commits apart",
    "trees 50 commits apart"};
constexpr int kLeastRevisions = 5;
// Pairs whose middles hold at most this many cells are checked against one
// pass over the whole matrix as well: about a second's work at most.
constexpr std::int64_t kWholeMatrixCells = std::int64_t{1} << 36;
// The classes of d / n in the summary, by their upper ends.
constexpr double kClassEnds[] = {0.01, 0.05, 0.20, 1e300};
constexpr const char* kClassNames[] = {"< 1%", "1-5%", "5-20%", "> 20%"};

struct RevisionPair {
  PairKind kind;
  std::string what;
  std::string older;
  std::string newer;
};

std::vector<RevisionPair> revision_pairs() {
  std::vector<RevisionPair> pairs;
  for (const FileRevisions& file : files_with_revisions(kLeastRevisions)) {
    for (const auto& [kind, apart] :
         {std::pair{kConsecutive, 1}, std::pair{kFiveApart, 5}}) {
      for (std::size_t r = 0; r + apart < file.texts.size(); ++r) {
        pairs.push_back({kind,
                         file.path + " " + std::to_string(r + 1) + "→" +
                             std::to_string(r + 1 + apart),
                         file.texts[r], file.texts[r + apart]});
      }
    }
  }
  const std::optional<std::string> head = joined_text_files("HEAD");
  for (const auto& [kind, apart] :
       {std::pair{kTreesTenApart, 10}, std::pair{kTreesFiftyApart, 50}}) {
    const std::string commit = "HEAD~" + std::to_string(apart);
    if (const auto older = joined_text_files(commit)) {
      pairs.push_back({kind, commit + "→HEAD", *older, *head});
    }
  }
  return pairs;
}

// The sides of a pair once the common prefix and suffix are cut.
template <typename View>
std::pair<View, View> middles(View a, View b) {
  const auto [prefix, suffix] = kernel::common_prefix_and_suffix(a, b);
  const auto middle = [prefix = prefix, suffix = suffix](View side) {
    return side.substr(prefix, side.size() - prefix - suffix);
  };
  return {middle(a), middle(b)};
}

// The shorter middle's length.
template <typename View>
int pattern_length(View a, View b) {
  const auto [a_middle, b_middle] = middles(a, b);
  return static_cast<int>(std::min(a_middle.size(), b_middle.size()));
}

// One pair in one encoding, measured.
struct Case {
  Case(const RevisionPair& measured, Encoding in)
      : pair(&measured), encoding(in) {}

  const RevisionPair* pair;
  Encoding encoding;
  int text = 0;  // n: the longer middle's length
  int distance = 0;
  sorvane_test::OnePass pass{0, ""};
  std::int64_t search_steps = 0;
  std::int64_t pass_steps = 0;
  std::vector<double> micros;  // the search, the pass, each build's row

  std::string what() const {
    return std::string(kKindNames[pair->kind]) + ", " + pair->what +
           (encoding == Encoding::kLatin ? ", latin" : ", utf-8");
  }
  // steps / (W n), W = ceil((d + 1) / 64).
  double per_band(std::int64_t steps) const {
    return static_cast<double>(steps) / ((distance + 64) / 64) / text;
  }
  double d_over_n() const { return static_cast<double>(distance) / text; }
};

volatile long g_sink = 0;

// A pass of `distance()`, after one run checked to give `expected`.
template <typename Distance>
Pass checked_pass(Distance distance, int expected, const std::string& what) {
  const auto start = std::chrono::steady_clock::now();
  const int found = distance();
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - start;
  if (found != expected) {
    throw WrongResult(what + " gives " + std::to_string(found) +
                      ", the search " + std::to_string(expected));
  }
  return {[distance] { g_sink = g_sink + distance(); }, 1, took.count()};
}

// Measures `c` over `a` and `b`, bytes or decoded units: the search's
// distance and steps, the pass at it and the checks; then the search, the
// pass and each build's row, timed with their samples alternating.
template <typename Sequence>
void measure(const Sequence& a, const Sequence& b, const Builds& builds,
             Case& c, CheckTally& tally) {
  using View = std::basic_string_view<typename Sequence::value_type>;
  const View a_view(a);
  const View b_view(b);
  const int d = c.distance =
      kernel::sequence_distance(a, b, kernel::StepCount{&c.search_steps});
  c.pass = sorvane_test::one_pass_at_distance(a_view, b_view, d,
                                              kernel::StepCount{&c.pass_steps});
  if (c.pass.distance != d) {
    throw WrongResult(c.what() + ": the search gives " + std::to_string(d) +
                      ", the pass at it " + std::to_string(c.pass.distance));
  }
  const auto [a_middle, b_middle] = middles(a_view, b_view);
  c.text = static_cast<int>(std::max(a_middle.size(), b_middle.size()));
  if (static_cast<std::int64_t>(std::min(a_middle.size(), b_middle.size())) *
          c.text <=
      kWholeMatrixCells) {
    const int exact =
        sorvane_test::WholeMatrixDistance().distance(a_middle, b_middle);
    if (exact != d) {
      throw WrongResult(c.what() + ": the search gives " + std::to_string(d) +
                        ", the whole matrix " + std::to_string(exact));
    }
    ++tally.by_whole_matrix;
  } else {
    ++tally.by_pass_at_distance;
  }
  std::vector<Pass> passes = {
      checked_pass([&a, &b] { return kernel::sequence_distance(a, b); }, d,
                   c.what() + ": the search"),
      checked_pass(
          [a_view, b_view, d] {
            return sorvane_test::one_pass_at_distance(a_view, b_view, d)
                .distance;
          },
          d, c.what() + ": the pass at d")};
  const RowSet set = single_row(c.pair->older, c.pair->newer, d);
  for (Pass& row : checked_passes(builds, {{&set, c.encoding, c.what()}})) {
    passes.push_back(std::move(row));
  }
  for (const PassTiming& timing : time_alternating(passes)) {
    c.micros.push_back(timing.seconds_per_item * 1e6);
  }
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

// How many pairs of a kind there are, and which were kept.
struct KindCounts {
  int found = 0;
  int latin = 0;
  int utf8_units = 0;  // utf-8 rows on decoded units
  int utf8_bytes = 0;  // utf-8 rows of ASCII middles, on the byte path
};

// The units of `text` as the library decodes them, followed by the
// padding of its buffers (kernel::PaddedUnits).
std::u16string padded_units(std::string_view text) {
  std::u16string units = sorvane_test::reference_utf8_units(text);
  units.append(kernel::PaddedUnits::kPaddingUnits, u'\0');
  return units;
}

kernel::PaddedUnits unpadded(const std::u16string& units) {
  return {units.data(), units.size() - kernel::PaddedUnits::kPaddingUnits};
}

// Measures `pair` in each encoding where its pattern reaches the search
// over long pairs, in utf-8 only where the row decodes its middles.
void measure_pair(const RevisionPair& pair, const Builds& builds,
                  std::vector<Case>& cases, KindCounts& counts,
                  CheckTally& tally) {
  ++counts.found;
  const std::string_view a(pair.older);
  const std::string_view b(pair.newer);
  const bool latin = pattern_length(a, b) > kernel::kTriesFrom;
  if (latin) {
    measure(a, b, builds, cases.emplace_back(pair, Encoding::kLatin), tally);
    ++counts.latin;
  }
  const auto [a_middle, b_middle] = middles(a, b);
  if (is_ascii(a_middle) && is_ascii(b_middle)) {
    counts.utf8_bytes += latin ? 1 : 0;
    return;
  }
  const std::u16string a_units = padded_units(a);
  const std::u16string b_units = padded_units(b);
  if (pattern_length<std::u16string_view>(unpadded(a_units),
                                          unpadded(b_units)) >
      kernel::kTriesFrom) {
    measure(unpadded(a_units), unpadded(b_units), builds,
            cases.emplace_back(pair, Encoding::kUtf8), tally);
    ++counts.utf8_units;
  }
}

// The worst and the geometric mean of some ratios, as two cells.
struct Spread {
  double worst = 0;
  double log_sum = 0;
  int count = 0;

  void add(double value) {
    worst = std::max(worst, value);
    log_sum += std::log(value);
    ++count;
  }
  std::string cells() const {
    if (count == 0) return "— | —";
    return ratio(worst) + " | " + ratio(std::exp(log_sum / count));
  }
};

void print_cases(const std::vector<Case>& cases, const Builds& builds) {
  const auto all = builds.all();
  std::printf(
      "\n| kind | pair | encoding | pass at d | n | d | d/n %% | search (µs) "
      "| pass (µs) | search / pass |");
  for (const PluginBuild* build : all) {
    std::printf(" %s row / pass |", build->label().c_str());
  }
  std::printf(
      " search steps / (W n) | pass steps / (W n) |\n%s",
      header_rule("|---|---|---|---|", 7 + static_cast<int>(all.size()), false)
          .c_str());
  for (const Case& c : cases) {
    std::string pass = c.pass.name;
    if (c.pass.band_words > 0) {
      pass += " of " + std::to_string(c.pass.band_words) +
              (c.pass.band_words == 1 ? " word" : " words");
    }
    char share[32];
    std::snprintf(share, sizeof share, "%.2f", 100 * c.d_over_n());
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |",
                kKindNames[c.pair->kind], c.pair->what.c_str(),
                c.encoding == Encoding::kLatin ? "latin" : "utf-8",
                pass.c_str(), count(c.text).c_str(), count(c.distance).c_str(),
                share, figure(c.micros[0]).c_str(), figure(c.micros[1]).c_str(),
                ratio(c.micros[0] / c.micros[1]).c_str());
    for (std::size_t b = 0; b < all.size(); ++b) {
      std::printf(" %s |", ratio(c.micros[2 + b] / c.micros[1]).c_str());
    }
    std::printf(" %s | %s |\n", ratio(c.per_band(c.search_steps)).c_str(),
                ratio(c.per_band(c.pass_steps)).c_str());
  }
}

void print_summary(const std::vector<Case>& cases) {
  std::printf(
      "\nSummary by d / n: the worst and the geometric mean of each ratio\n\n"
      "| d / n | pairs | search / pass, worst | mean | after row / pass, "
      "worst | mean | search steps / (W n), worst | mean | pass steps / (W "
      "n), worst | mean |\n%s",
      header_rule("|---|", 9, false).c_str());
  for (int k = -1; k < static_cast<int>(std::size(kClassEnds)); ++k) {
    Spread time, row, search_steps, pass_steps;
    for (const Case& c : cases) {
      const auto in = std::upper_bound(std::begin(kClassEnds),
                                       std::end(kClassEnds), c.d_over_n());
      if (k >= 0 && in - std::begin(kClassEnds) != k) continue;
      time.add(c.micros[0] / c.micros[1]);
      row.add(c.micros[2] / c.micros[1]);
      search_steps.add(c.per_band(c.search_steps));
      pass_steps.add(c.per_band(c.pass_steps));
    }
    std::printf("| %s | %d | %s | %s | %s | %s |\n",
                k < 0 ? "all" : kClassNames[k], time.count,
                time.cells().c_str(), row.cells().c_str(),
                search_steps.cells().c_str(), pass_steps.cells().c_str());
  }
}

}  // namespace

void time_revisions(const Builds& builds, CheckTally& tally) {
  const auto start = std::chrono::steady_clock::now();
  std::fprintf(stderr, "I: reading the history with git\n");
  const std::string top = checkout_top();
  const std::vector<RevisionPair> pairs = revision_pairs();
  std::vector<Case> cases;
  KindCounts counts[std::size(kKindNames)];
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    if (p % 50 == 0 || pairs[p].kind >= kTreesTenApart) {
      std::fprintf(stderr, "I: pair %zu of %zu, %s\n", p + 1, pairs.size(),
                   pairs[p].what.c_str());
    }
    measure_pair(pairs[p], builds, cases, counts[pairs[p].kind], tally);
  }
  std::printf(
      "\n## I. Revisions of this repository against one pass at their "
      "distance\n\n"
      "Read with git from `%s` as the section ran: for every file with at "
      "least %d text revisions (by commits other than merges, under each "
      "path it had), its consecutive revisions and those 5 apart; and every "
      "text file of the tree at HEAD~10 and at HEAD~50, joined in path "
      "order, against those at HEAD. A pair is kept in an encoding when the "
      "shorter of its middles (the sides once the common prefix and suffix "
      "are cut) has more than %d elements (kernel::kTriesFrom), so that the "
      "search over long pairs serves it: latin over bytes; utf-8 over the "
      "16-bit units of the decoded texts, only where the middles are not "
      "both ASCII (else the utf-8 row takes the byte path, as the latin row "
      "does). Search: kernel::sequence_distance on those units, compiled "
      "into the benchmark at -O2 from the library's headers. Pass: one pass "
      "at the distance d that the search found, over the same units, as the "
      "search would end had it guessed d: the narrowest diagonal band that "
      "holds d where the search would try it, else the narrowing pass over "
      "blocks with the library's table for those units "
      "(tests/support/one_pass_at_distance.h). Rows: each build's, through "
      "ProcessWithInt32Outputs, decoding included. Medians of their "
      "alternating samples. Steps: word steps (kernel::StepCount) over W n, "
      "W = ceil((d + 1) / 64), n the longer middle. Every distance is "
      "checked: the pass at d must give d, and so must every build's row, "
      "and one pass over the whole matrix where the middles hold at most %s "
      "cells.\n\n"
      "| kind | found | latin | utf-8 on units | utf-8 on the byte path |\n"
      "|---|---:|---:|---:|---:|\n",
      top.c_str(), kLeastRevisions, kernel::kTriesFrom,
      count(kWholeMatrixCells).c_str());
  for (std::size_t k = 0; k < std::size(kKindNames); ++k) {
    std::printf("| %s | %d | %d | %d | %d |\n", kKindNames[k], counts[k].found,
                counts[k].latin, counts[k].utf8_units, counts[k].utf8_bytes);
  }
  print_cases(cases, builds);
  print_summary(cases);
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - start;
  std::printf("\nThe section took %.0f s.\n", took.count());
}

}  // namespace row_bench
