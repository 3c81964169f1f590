// Part D of the row benchmark: rows of 1,024 to 8,192 units in every kind
// of text, and rows just within and just past each of the library's size
// limits (size_limits.h) that texts of up to 8,192 units cross (32,768 with
// --long), each kind beside Latin rows of as many units.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "checked_timing.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "row_set.h"
#include "size_limits.h"
#include "table_cells.h"
#include "text_kinds.h"

namespace row_bench {
namespace {

constexpr PairShape kShapes[] = {PairShape::kEdited, PairShape::kUnrelated};
constexpr double kUtf8Target = 1.3;
constexpr double kStepTarget = 1.25;

// Fewer pairs for longer texts, whose rows and checks cost the square of
// their length: 100 pairs at 64 units, 16 at 1,024, 4 from 2,048 on.
int pairs_at(int units) {
  // With 16,777,216 over the square of the units, 64 units give 4,096 and clamp to 100, 1,024 give
  // exactly 16, and 2,048 give 4; 8,192 give 0 under integer division and clamp up to 4.
  return std::clamp((1 << 24) / (units * units), 4, 100);
}

// A limit as it falls for one kind: within it at `size`, past it at
// size.next().
struct LimitStep {
  // Points into kSizeLimits; print_limits finds a step by comparing this address, not the limit's
  // name.
  const SizeLimit* limit;
  std::size_t kind;
  PairSize size;
};

// Collects, limit by limit, each kind from kUtf8LettersKind up whose texts of up to
// `longest_units` cross that limit, with the last size still within it; kinds that never cross
// within the longest size get no step.
std::vector<LimitStep> limit_steps(int longest_units) {
  std::vector<LimitStep> steps;
  for (const SizeLimit& limit : kSizeLimits) {
    for (std::size_t k = kUtf8LettersKind; k < kKindCount; ++k) {
      if (const auto size =
              last_size_within(limit, text_kinds()[k], longest_units)) {
        steps.push_back({&limit, k, *size});
      }
    }
  }
  return steps;
}

// The kinds timed at one size, Latin always among them, and whether at the
// size after it too.
struct SizePoint {
  std::set<std::size_t> kinds;
  bool with_next = false;
};

// Groups steps that share a size, so a size is built and timed once however many limits or kinds
// fall there. The map keeps sizes in PairSize order, which sets the order in which time_long_rows
// times them.
std::map<PairSize, SizePoint> size_points(const std::vector<LimitStep>& steps) {
  std::map<PairSize, SizePoint> points;
  for (const LimitStep& step : steps) {
    SizePoint& point = points[step.size];
    // Each step kind gets a Latin row of as many units, which print_steps divides by.
    point.kinds.insert({kLatinKind, step.kind});
    point.with_next = true;
  }
  // Long sizes time every kind, Latin included, and set no with_next; a long size that is also a
  // step size keeps the with_next it already had.
  for (const int units : kLongSizes) {
    for (std::size_t k = 0; k < kKindCount; ++k) {
      points[PairSize{units}].kinds.insert(k);
    }
  }
  return points;
}

// Microseconds per row, one per build, by kind, shape and pair size.
using CellKey = std::tuple<std::size_t, PairShape, int, int>;
using Cells = std::map<CellKey, std::vector<double>>;

// "1,024", or "1,024 and 5,120" for texts of two sizes.
std::string size_name(PairSize size) {
  if (size.extra_units == 0) return count(size.units);
  return count(size.units) + " and " + count(size.units + size.extra_units);
}

// Keeps extra_units in the key, so a two-size pair never shares a cell with a one-size pair of the
// same first length.
CellKey key_of(std::size_t kind, PairShape shape, PairSize size) {
  return {kind, shape, size.units, size.extra_units};
}

std::vector<TextPair> exact_pairs(RandomTexts& texts, const TextKind& kind,
                                  PairSize size, PairShape shape) {
  std::vector<TextPair> pairs;
  // The pair count follows the longer text, units plus extra_units, since that sets the cost.
  for (int p = 0; p < pairs_at(size.units + size.extra_units); ++p) {
    pairs.push_back(exact_pair(texts, kind, size, shape));
  }
  return pairs;
}

// Checks and times every kind of `point` at its sizes, both shapes, every
// build, with all their samples alternating.
void time_point(const Builds& builds, PairSize first, const SizePoint& point,
                RandomTexts& texts, Cells& cells, CheckTally& tally) {
  const auto& kinds = text_kinds();
  std::fprintf(stderr, "D: %s units%s\n", size_name(first).c_str(),
               point.with_next ? " and one more" : "");
  // Timing the size past the limit in the same batch lets its samples alternate with those within
  // it.
  std::vector<PairSize> sizes = {first};
  if (point.with_next) sizes.push_back(first.next());
  // Passes refer to their sets, which stay where a deque puts them.
  std::deque<RowSet> sets;
  std::vector<std::pair<CellKey, TimedSet>> timed;
  for (const PairSize size : sizes) {
    for (const PairShape shape : kShapes) {
      // Latin and UTF-8 letters rows take the same pairs.
      const RowSet* letters = nullptr;
      for (const std::size_t k : point.kinds) {
        const bool on_letters = k == kLatinKind || k == kUtf8LettersKind;
        // The first letters kind met builds a set from Latin texts, and the second reuses it;
        // other kinds each build their own set from their own texts.
        if (!on_letters || letters == nullptr) {
          const TextKind& source = on_letters ? kinds[kLatinKind] : kinds[k];
          sets.push_back(checked_set(exact_pairs(texts, source, size, shape),
                                     source.encoding));
          // Counts every row whose distance checked_set compared with the two-row algorithm.
          tally.by_two_row += static_cast<long>(sets.back().rows.size());
          if (on_letters) letters = &sets.back();
        }
        // For a kind that is not letters, sets.back() is the set pushed just above for that kind.
        timed.push_back(
            {key_of(k, shape, size),
             {on_letters ? letters : &sets.back(), kinds[k].encoding,
              std::string(kinds[k].name) + ", " + shape_name(shape) + ", " +
                  size_name(size) + " units"}});
      }
    }
  }
  // Adds one sample per build under each key in `timed`; print_steps and print_long_sizes later
  // read them by build index.
  check_and_time(builds, timed, cells);
}

// "1,024 → 1,025", or "1,024 and 5,120 → 5,121" for texts of two sizes.
std::string step_sizes(PairSize size) {
  // Assumes next() lengthens the longer text by one unit: units 1,024 with 4,096 extra gives
  // "1,024 and 5,120 → 5,121".
  return size_name(size) + " → " + count(size.units + size.extra_units + 1);
}

std::string pair_bytes(const TextKind& kind, PairSize size) {
  return count(exact_pair_bytes(kind, size)) + " → " +
         count(exact_pair_bytes(kind, size.next()));
}

// Prints one table row per limit and one column per kind from kUtf8LettersKind on, each cell
// showing the step's sizes or "—" where limit_steps found no crossing.
void print_limits(const std::vector<LimitStep>& steps, int longest_units) {
  const auto& kinds = text_kinds();
  std::printf(
      "\nThe library's size limits, and where each kind of pair crosses "
      "them: the last size within → the first past, in units per text "
      "(— where texts of that kind up to %s units never cross it). Every "
      "kind is timed at both sizes, and Latin rows of as many units beside "
      "it.\n\n"
      "| limit | measured in | last within |",
      count(longest_units).c_str());
  for (std::size_t k = kUtf8LettersKind; k < kKindCount; ++k) {
    std::printf(" %s |", kinds[k].name);
  }
  std::printf("\n|---|---|---:|");
  for (std::size_t k = kUtf8LettersKind; k < kKindCount; ++k) {
    std::printf("---:|");
  }
  std::printf("\n");
  for (const SizeLimit& limit : kSizeLimits) {
    std::printf("| %s | %s | %s |", limit.name, measure_name(limit.measure),
                count(limit.last_within).c_str());
    for (std::size_t k = kUtf8LettersKind; k < kKindCount; ++k) {
      // limit_steps adds at most one step per limit and kind, so the first match is the only one.
      const auto step = std::find_if(
          steps.begin(), steps.end(),
          [&](const LimitStep& s) { return s.limit == &limit && s.kind == k; });
      std::printf(" %s |",
                  step == steps.end() ? "—" : step_sizes(step->size).c_str());
    }
    std::printf("\n");
  }
}

double cell(const Cells& cells, std::size_t kind, PairShape shape,
            PairSize size, std::size_t build) {
  // at() throws if the key was never timed; the keys read here are those size_points scheduled.
  return cells.at(key_of(kind, shape, size))[build];
}

// Each limit's step for build `b`, with the after / before ratios of its
// rows when `compared`.
void print_steps(const std::vector<LimitStep>& steps, const Cells& cells,
                 const PluginBuild& build, std::size_t b, bool compared) {
  const auto& kinds = text_kinds();
  std::printf(
      "\n%s (`%s`): each limit's step, µs per row (median). Step: the row "
      "at n + 1 units against n units; Latin step: the Latin row's own at "
      "the same n; in bold when the step is over 1.25 times the Latin "
      "step.\n\n"
      "| limit | kind | pair | n → n + 1 units | bytes per pair | µs at n "
      "| µs at n + 1 | step | Latin step | step / Latin step (target <= "
      "1.25) | against Latin at n, n + 1 |%s\n"
      "|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|%s\n",
      build.label().c_str(), build.path().c_str(),
      compared ? " after / before at n, n + 1, Latin at n, n + 1 |" : "",
      compared ? "---:|" : "");
  for (const LimitStep& step : steps) {
    const TextKind& kind = kinds[step.kind];
    for (const PairShape shape : kShapes) {
      const PairSize next = step.size.next();
      const double at = cell(cells, step.kind, shape, step.size, b);
      const double past = cell(cells, step.kind, shape, next, b);
      const double latin_at = cell(cells, kLatinKind, shape, step.size, b);
      const double latin_past = cell(cells, kLatinKind, shape, next, b);
      // A step is the row's cost past the limit over its cost within it; a kind at 10 → 13 µs has
      // a step of 1.3.
      const double kind_step = past / at;
      // Latin rows cross no limit of the kind at that size, so their step shows how much one more
      // unit costs by itself.
      const double latin_step = latin_past / latin_at;
      std::printf(
          "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s, %s |",
          step.limit->name, kind.name, shape_name(shape),
          step_sizes(step.size).c_str(), pair_bytes(kind, step.size).c_str(),
          figure(at).c_str(), figure(past).c_str(), ratio(kind_step).c_str(),
          ratio(latin_step).c_str(),
          ratio(kind_step / latin_step, kStepTarget).c_str(),
          ratio(at / latin_at).c_str(), ratio(past / latin_past).c_str());
      // Divides build 0's cell by build 1's; these ratios go into the last column when `compared`,
      // and otherwise the format prints only the line end.
      const auto after_before = [&](std::size_t k, PairSize size) {
        return ratio(cell(cells, k, shape, size, 0) /
                     cell(cells, k, shape, size, 1));
      };
      std::printf(compared ? " %s, %s, %s, %s |\n" : "\n",
                  after_before(step.kind, step.size).c_str(),
                  after_before(step.kind, next).c_str(),
                  after_before(kLatinKind, step.size).c_str(),
                  after_before(kLatinKind, next).c_str());
    }
  }
}

// The long rows of `build`, the b-th, in µs per row and against Latin;
// after / before instead when `build` is null.
void print_long_sizes(const Cells& cells, const PluginBuild* build,
                      std::size_t b) {
  const auto& kinds = text_kinds();
  // A null build turns the table into build 0 over build 1 for every kind, with no per-build
  // figures.
  const bool compared = build == nullptr;
  if (compared) {
    std::printf("\nAfter / before, the long rows of the tables above\n\n");
  } else {
    std::printf(
        "\n%s (`%s`): long rows, µs per row (median); each UTF-8 kind "
        "against the Latin row of as many units, in bold when over 1.3\n\n",
        build->label().c_str(), build->path().c_str());
  }
  std::printf("| units | pair |");
  for (const TextKind& kind : kinds) std::printf(" %s |", kind.name);
  // Ratio columns appear only in per-build tables, so `!compared` ends the loop at once in the
  // after / before table.
  for (std::size_t k = kUtf8LettersKind; k < kKindCount && !compared; ++k) {
    std::printf(" %s / Latin (target <= 1.3) |", kinds[k].name);
  }
  // Per-build tables have every kind plus kKindCount − 1 ratio columns; the after / before table
  // has the kind columns alone.
  std::printf("\n%s",
              header_rule("|---:|---|",
                          compared ? kKindCount : 2 * kKindCount - 1, false)
                  .c_str());
  for (const int units : kLongSizes) {
    for (const PairShape shape : kShapes) {
      const auto at = [&](std::size_t k, std::size_t build) {
        return cell(cells, k, shape, PairSize{units}, build);
      };
      std::printf("| %s | %s |", count(units).c_str(), shape_name(shape));
      for (std::size_t k = 0; k < kKindCount; ++k) {
        std::printf(" %s |", compared ? ratio(at(k, 0) / at(k, 1)).c_str()
                                      : figure(at(k, b)).c_str());
      }
      for (std::size_t k = kUtf8LettersKind; k < kKindCount && !compared; ++k) {
        // Each kind is divided by the Latin row of the same size and shape in the same build, and
        // shown in bold when over 1.3.
        std::printf(" %s |",
                    ratio(at(k, b) / at(kLatinKind, b), kUtf8Target).c_str());
      }
      std::printf("\n");
    }
  }
}

}  // namespace

void time_long_rows(const Builds& builds, int longest_units,
                    CheckTally& tally) {
  const auto all = builds.all();
  const std::vector<LimitStep> steps = limit_steps(longest_units);
  // Every pair of every size comes from this one generator, in the order the sizes are timed.
  RandomTexts texts(8192);
  Cells cells;
  // Every size is timed before anything is printed, because the tables read cells across sizes and
  // builds.
  for (const auto& [size, point] : size_points(steps)) {
    time_point(builds, size, point, texts, cells, tally);
  }
  std::printf(
      "\n## D. Long rows, and both sides of the library's size limits\n\n"
      "Sizes count 16-bit units per text, as \"utf-8\" mode does: an emoji "
      "is one character of two units and four bytes. Both texts of a pair "
      "have exactly n units and as many bytes, and differ in their first "
      "and their last character, so that no common prefix or suffix takes "
      "a pair below a limit; a pair of texts of two sizes (\"1,024 and "
      "5,120\") has a second text longer by random text of the kind after "
      "its shaped part. Letters: a-z, the same bytes in Latin and "
      "UTF-8 mode. Accented: a quarter of the characters two-byte letters. "
      "CJK: three-byte characters, 3,000 of them from U+4E00. Emoji: a "
      "tenth of the characters one of 64 emoji from U+1F600 (n / 11 of "
      "them), the rest a-z. 20%% edits: a copy with a fifth of its "
      "characters edited, by substitutions and by insertions each paired "
      "with a deletion, within the same class of character. Unrelated: "
      "two independent texts. %d pairs per cell at 64 units, %d at 1,024, "
      "%d from 2,048 on; every distance checked against the two-row "
      "algorithm first.\n",
      pairs_at(64), pairs_at(1024), pairs_at(2048));
  print_limits(steps, longest_units);
  for (std::size_t b = 0; b < all.size(); ++b) {
    // The after / before columns appear only in the first build's step table, and only when there
    // is a second build to divide by.
    print_steps(steps, cells, *all[b], b, b == 0 && all.size() > 1);
    print_long_sizes(cells, all[b], b);
  }
  // The extra table compares build 0 with build 1 and is printed only when a before build exists.
  if (builds.before != nullptr) print_long_sizes(cells, nullptr, 0);
}

}  // namespace row_bench
