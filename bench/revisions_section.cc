// Part I of the row benchmark: real edited texts, the revisions of the
// files and trees of the git checkout it runs in, read at run time. Each
// pair's search for its distance d (kernel::sequence_distance, compiled
// into the benchmark from the library's headers) against one pass at d over
// the same units (tests/support/one_pass_at_distance.h), in time and in
// word steps, beside the library's row through each build.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checked_timing.h"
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

// What the shell command prints, run in the working directory, whose git
// checkout gives the pairs; nullopt when it fails. The commands are the
// benchmark's own, with object names that need no quoting.
std::optional<std::string> output_of(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"),
                                             pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[1 << 16];
  for (std::size_t got;
       (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    output.append(buffer, got);
  }
  if (pclose(pipe.release()) != 0) return std::nullopt;
  return output;
}

std::string required(const std::string& command) {
  std::optional<std::string> output = output_of(command);
  if (!output) throw std::runtime_error("`" + command + "` failed");
  return *output;
}

// The contents of the blobs `names` that are text, in their order.
std::vector<std::string> texts_of(const std::vector<std::string>& names) {
  std::vector<std::string> texts;
  for (const std::string& name : names) {
    std::string contents = required("git cat-file blob " + name);
    if (contents.find('\0') == std::string::npos) {
      texts.push_back(std::move(contents));
    }
  }
  return texts;
}

// Every text file of the tree at `commit` (such as "HEAD~10"), joined in
// the order of their paths, as git grep prints them (a file's last line
// with its line break); nullopt when there is no such commit.
std::optional<std::string> joined_text_files(const std::string& commit) {
  return output_of("git grep --no-color -I -h -e '' " + commit +
                   " 2>/dev/null");
}

struct RevisionPair {
  PairKind kind;
  std::string what;
  std::string older;
  std::string newer;
};

// For every path with at least kLeastRevisions text revisions (the
// contents that commits other than merges gave it, each differing from the
// one before), its consecutive revisions and those 5 apart; then the trees.
std::vector<RevisionPair> revision_pairs() {
  // Lines ":MODE MODE OLD NEW STATUS<tab>PATH", newest commit first; the
  // second MODE is 000000 where the commit deleted the file.
  std::istringstream log(
      required("git log --no-merges --no-renames --raw --no-abbrev --format="));
  std::map<std::string, std::vector<std::string>> names;
  for (std::string line; std::getline(log, line);) {
    std::istringstream fields(line);
    std::string old_mode, mode, old_name, name;
    fields >> old_mode >> mode >> old_name >> name;
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos && mode.rfind("100", 0) == 0) {
      names[line.substr(tab + 1)].push_back(name);
    }
  }
  std::vector<RevisionPair> pairs;
  for (const auto& [path, revisions] : names) {
    if (static_cast<int>(revisions.size()) < kLeastRevisions) continue;
    std::vector<std::string> texts =
        texts_of({revisions.rbegin(), revisions.rend()});
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    if (static_cast<int>(texts.size()) < kLeastRevisions) continue;
    for (const auto& [kind, apart] :
         {std::pair{kConsecutive, 1}, std::pair{kFiveApart, 5}}) {
      for (std::size_t r = 0; r + apart < texts.size(); ++r) {
        pairs.push_back({kind,
                         path + " " + std::to_string(r + 1) + "→" +
                             std::to_string(r + 1 + apart),
                         texts[r], texts[r + apart]});
      }
    }
  }
  const std::optional<std::string> head = joined_text_files("HEAD");
  for (const auto& [kind, apart] :
       {std::pair{kTreesTenApart, 10}, std::pair{kTreesFiftyApart, 50}}) {
    const std::string commit = "HEAD~" + std::to_string(apart);
    const std::optional<std::string> older = joined_text_files(commit);
    if (older && head) {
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

// Whether the shorter middle is long enough for the search over long
// pairs.
template <typename View>
bool reaches_the_search(const std::pair<View, View>& sides) {
  return std::min(sides.first.size(), sides.second.size()) >
         static_cast<std::size_t>(kernel::kTriesFrom);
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
  double d_over_n() const { return static_cast<double>(distance) / text; }
  // Search / pass, the after build's row / pass, and the search's and the
  // pass's steps / (W n), W = ceil((d + 1) / 64).
  std::array<double, 4> ratios() const {
    const double band = static_cast<double>((distance + 64) / 64) * text;
    return {micros[0] / micros[1], micros[2] / micros[1],
            static_cast<double>(search_steps) / band,
            static_cast<double>(pass_steps) / band};
  }
};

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
  const auto require_d = [&c, d](int found, const char* by) {
    if (found == d) return;
    throw WrongResult(c.what() + ": the search gives " + std::to_string(d) +
                      ", " + by + " " + std::to_string(found));
  };
  require_d(c.pass.distance, "the pass at it");
  const auto [a_middle, b_middle] = middles(a_view, b_view);
  c.text = static_cast<int>(std::max(a_middle.size(), b_middle.size()));
  if (static_cast<std::int64_t>(std::min(a_middle.size(), b_middle.size())) *
          c.text <=
      kWholeMatrixCells) {
    require_d(sorvane_test::WholeMatrixDistance().distance(a_middle, b_middle),
              "the whole matrix");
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
  const auto bytes = middles(a, b);
  const bool latin = reaches_the_search(bytes);
  if (latin) {
    measure(a, b, builds, cases.emplace_back(pair, Encoding::kLatin), tally);
    ++counts.latin;
  }
  const auto ascii = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c & 0x80) == 0; });
  };
  if (ascii(bytes.first) && ascii(bytes.second)) {
    counts.utf8_bytes += latin ? 1 : 0;
    return;
  }
  const std::u16string a_units = padded_units(a);
  const std::u16string b_units = padded_units(b);
  if (reaches_the_search(
          middles<std::u16string_view>(unpadded(a_units), unpadded(b_units)))) {
    measure(unpadded(a_units), unpadded(b_units), builds,
            cases.emplace_back(pair, Encoding::kUtf8), tally);
    ++counts.utf8_units;
  }
}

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
    const std::array<double, 4> ratios = c.ratios();
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |",
                kKindNames[c.pair->kind], c.pair->what.c_str(),
                c.encoding == Encoding::kLatin ? "latin" : "utf-8",
                pass.c_str(), count(c.text).c_str(), count(c.distance).c_str(),
                share, figure(c.micros[0]).c_str(), figure(c.micros[1]).c_str(),
                ratio(ratios[0]).c_str());
    for (std::size_t b = 0; b < all.size(); ++b) {
      std::printf(" %s |", ratio(c.micros[2 + b] / c.micros[1]).c_str());
    }
    std::printf(" %s | %s |\n", ratio(ratios[2]).c_str(),
                ratio(ratios[3]).c_str());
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
    std::array<double, 4> worst{};
    std::array<double, 4> log_sum{};
    int pairs = 0;
    for (const Case& c : cases) {
      const auto in = std::upper_bound(std::begin(kClassEnds),
                                       std::end(kClassEnds), c.d_over_n());
      if (k >= 0 && in - std::begin(kClassEnds) != k) continue;
      const std::array<double, 4> ratios = c.ratios();
      for (std::size_t r = 0; r < ratios.size(); ++r) {
        worst[r] = std::max(worst[r], ratios[r]);
        log_sum[r] += std::log(ratios[r]);
      }
      ++pairs;
    }
    std::printf("| %s | %d |", k < 0 ? "all" : kClassNames[k], pairs);
    for (std::size_t r = 0; r < worst.size(); ++r) {
      std::printf(pairs == 0 ? " — | — |" : " %s | %s |",
                  ratio(worst[r]).c_str(),
                  ratio(std::exp(log_sum[r] / pairs)).c_str());
    }
    std::printf("\n");
  }
}

}  // namespace

void time_revisions(const Builds& builds, CheckTally& tally) {
  const auto start = std::chrono::steady_clock::now();
  std::fprintf(stderr, "I: reading the history with git\n");
  const std::optional<std::string> top =
      output_of("git rev-parse --show-toplevel 2>/dev/null");
  if (!top) {
    throw std::runtime_error(
        "section I reads the history of the git checkout it runs in: run "
        "the benchmark from inside one (git rev-parse found none here)");
  }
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
      "Read with git from `%s` as the section ran: for each file with at "
      "least %d text revisions, its consecutive revisions and those 5 apart; "
      "every text file of the trees at HEAD~10 and HEAD~50, joined in path "
      "order, against HEAD's. Kept in an encoding where the shorter middle "
      "(the common prefix and suffix cut) has more than %d elements "
      "(kernel::kTriesFrom): latin over bytes; utf-8 over decoded units "
      "where the middles are not both ASCII (else its row takes the byte "
      "path, as latin). Search: kernel::sequence_distance over those units, "
      "compiled into the benchmark. Pass: one pass at the search's distance "
      "d over the same units, as the search would end had it guessed d "
      "(tests/support/one_pass_at_distance.h). Rows: each build's, decoding "
      "included. Steps: word steps over W n, W = ceil((d + 1) / 64), n the "
      "longer middle. Each distance checked by the pass at d, every build's "
      "row, and one pass over the whole matrix where the middles hold at "
      "most %s cells.\n\n"
      "| kind | found | latin | utf-8 on units | utf-8 on the byte path |\n"
      "|---|---:|---:|---:|---:|\n",
      top->substr(0, top->size() - 1).c_str(), kLeastRevisions,
      kernel::kTriesFrom, count(kWholeMatrixCells).c_str());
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
