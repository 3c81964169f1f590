// Part C of the row benchmark: Latin pairs of a mebibyte that differ in a
// few places, and a list pair of a mebibyte of one-byte texts, against an
// unrelated pair of 64 KiB.

#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "random_texts.h"
#include "reference_distances.h"
#include "row_bench_sections.h"
#include "row_set.h"
#include "table_cells.h"

namespace row_bench {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// The 64 KiB unrelated pair is set 0 of checked_sets, and every row's time is also shown divided
// by its time on the same build.
constexpr std::size_t kReferenceBytes = 64 << 10;
// thinned_list empties the elements at indices 0, 1000, 2000 and so on.
constexpr int kEveryNth = 1000;
constexpr double kReferenceTarget = 1.0;
constexpr double kUnrelatedTarget = 1.2;

// A pair of texts with the distance its construction gives, which becomes the row's expected
// answer.
struct TextPair {
  std::string a;
  std::string b;
  int distance;
};

// `bytes` random letters against a copy with `substitutions` (at least 2)
// other letters spread evenly from the first byte to the last. As long as
// they lie far apart, no shift costs less: the distance is `substitutions`.
TextPair spread_substitutions(RandomTexts& texts, std::size_t bytes,
                              int substitutions) {
  TextPair pair{texts.letters(bytes), {}, substitutions};
  pair.b = pair.a;
  for (int s = 0; s < substitutions; ++s) {
    // The s-th substitution lands at (bytes - 1) * s / (substitutions - 1), so the first is always
    // byte 0 and the last is byte bytes - 1. For example, 16,384 bytes with 100 substitutions
    // gives positions 0, 165, 330, ... 16,383, each one distinct.
    char& letter = pair.b[(bytes - 1) * static_cast<std::size_t>(s) /
                          static_cast<std::size_t>(substitutions - 1)];
    letter = texts.other_letter(letter);
  }
  return pair;
}

struct ListPair {
  std::vector<std::string> a;
  std::vector<std::string> b;
  int distance;
};

// `elements` one-byte texts against the same list with the 0th, 1000th,
// 2000th, ... emptied. The operator compares the joined texts: one side is
// that many bytes shorter and otherwise the same, so that is the distance.
ListPair thinned_list(RandomTexts& texts, int elements) {
  ListPair pair;
  for (const char letter : texts.letters(static_cast<std::size_t>(elements))) {
    pair.a.emplace_back(1, letter);
  }
  pair.b = pair.a;
  // Clearing an element keeps the list's length, so elements stay aligned and only the joined text
  // loses one byte.
  for (std::size_t i = 0; i < pair.b.size(); i += kEveryNth) pair.b[i].clear();
  // Ceiling division counts the indices stepped over. For 1,048,576 elements, (1,048,576 + 999) /
  // 1000 = 1,049, which is indices 0 through 1,048,000.
  pair.distance = (elements + kEveryNth - 1) / kEveryNth;
  return pair;
}

std::string joined(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& element : list) text += element;
  return text;
}

// The constructions give the distances claimed, by the two-row algorithm,
// at sizes small enough for it.
void check_constructions(RandomTexts& texts, CheckTally& tally) {
  // These are the same constructions as the timed ones, at sizes the two-row algorithm handles; a
  // wrong construction throws before anything is timed.
  const TextPair ends = spread_substitutions(texts, 4096, 2);
  const TextPair spread = spread_substitutions(texts, 16384, 100);
  const ListPair list = thinned_list(texts, 4096);
  if (latin_reference(ends.a, ends.b) != ends.distance ||
      latin_reference(spread.a, spread.b) != spread.distance ||
      latin_reference(joined(list.a), joined(list.b)) != list.distance) {
    throw std::logic_error("the long pairs are not what they claim");
  }
  // One two-row check for each of the three pairs above.
  tally.by_two_row += 3;
}

// Takes the pair by value so that both strings can be moved into the row rather than copied.
RowSet text_set(TextPair pair) {
  return single_row(std::move(pair.a), std::move(pair.b), pair.distance);
}

RowSet list_set(ListPair pair) {
  RowSet set;
  // The list and its expected distance are pushed together, so rows[i] and expected[i] stay
  // paired.
  set.rows.push_back(list_row(std::move(pair.a), std::move(pair.b)));
  set.expected.push_back(pair.distance);
  return set;
}

struct NamedSet {
  std::string name;
  RowSet set;
};

std::vector<NamedSet> checked_sets(RandomTexts& texts, CheckTally& tally) {
  std::vector<NamedSet> sets;
  std::fprintf(stderr,
               "C: checking the 64 KiB unrelated pair with the two-row "
               "algorithm\n");
  // The 0 is only a placeholder; the next line replaces it with the two-row algorithm's answer on
  // these texts.
  TextPair reference{texts.letters(kReferenceBytes),
                     texts.letters(kReferenceBytes), 0};
  reference.distance = latin_reference(reference.a, reference.b);
  ++tally.by_two_row;
  sets.push_back({"64 KiB unrelated letters", text_set(std::move(reference))});
  sets.push_back({"1 MiB letters, first and last byte differ",
                  text_set(spread_substitutions(texts, kMiB, 2))});
  sets.push_back({"1 MiB letters, 100 substitutions spread evenly",
                  text_set(spread_substitutions(texts, kMiB, 100))});
  sets.push_back({"list of 1,048,576 one-byte texts, every 1000th emptied",
                  list_set(thinned_list(texts, static_cast<int>(kMiB)))});
  // The three pairs known by construction; the unrelated pair was counted under by_two_row.
  tally.by_construction += 3;
  return sets;
}

void time_unrelated_mib(const Builds& builds, RandomTexts& texts,
                        CheckTally& tally) {
  const auto all = builds.all();
  // The distance of a mebibyte of unrelated letters is not computed in advance. Clearing expected
  // lets the first build's answer set it, and each later build must then match that answer.
  RowSet set = text_set({texts.letters(kMiB), texts.letters(kMiB), 0});
  set.expected.clear();
  std::vector<Pass> passes;
  for (const PluginBuild* build : all) {
    std::fprintf(stderr, "C: 1 MiB unrelated pair on %s\n",
                 build->label().c_str());
    const std::string what = "1 MiB unrelated letters";
    qorv::IFeatureOP& op = build->op(Encoding::kLatin);
    const RowResults results = run_rows(op, set);
    if (set.expected.empty()) {
      require_answered(results, what, build->label());
      // No shorter route than substituting every byte; not 0 unless equal.
      if (results.distances[0] <= 0 ||
          results.distances[0] > static_cast<int>(kMiB)) {
        throw WrongResult(what + ": " + build->label() + " computed " +
                          std::to_string(results.distances[0]));
      }
      set.expected = results.distances;
    } else {
      require_expected(results, set, what, build->label());
    }
    passes.push_back(row_pass(op, set, results.seconds));
  }
  // With a before build, the answer is checked between builds; with none, only against the bounds.
  ++(builds.before != nullptr ? tally.between_builds : tally.bounds_only);
  const std::vector<PassTiming> timed = time_alternating(passes);
  std::printf(
      "\n1 MiB unrelated letters, distance %s: no two-row check at this size; "
      "checked to lie in 1..1,048,576%s. Sampled once (its checked run) when "
      "it takes %.0f s or more.\n\n"
      "| build | ms per pair | samples |\n|---|---:|---:|\n",
      count(set.expected[0]).c_str(),
      builds.before != nullptr ? " and to be the same on both builds" : "",
      kVerySlowSeconds);
  for (std::size_t b = 0; b < all.size(); ++b) {
    std::printf("| %s | %s | %d |\n", all[b]->label().c_str(),
                figure(timed[b].seconds_per_item * 1e3).c_str(),
                timed[b].samples);
  }
  if (builds.before != nullptr) {
    // Divides the time at index 0 by the time at index 1, in the order builds.all() gives them.
    std::printf("\nafter / before: %s (target <= 1.2)\n",
                ratio(timed[0].seconds_per_item / timed[1].seconds_per_item,
                      kUnrelatedTarget)
                    .c_str());
  }
}

}  // namespace

void time_long_pairs(const Builds& builds, bool unrelated_mib,
                     CheckTally& tally) {
  const auto all = builds.all();
  RandomTexts texts(7);
  check_constructions(texts, tally);
  const std::vector<NamedSet> sets = checked_sets(texts, tally);
  // Pair by pair, each build in turn, so that the checked runs of a slow
  // pair, its only samples, are taken close together: passes[p * builds + b].
  std::vector<Pass> passes;
  for (const NamedSet& named : sets) {
    for (const PluginBuild* build : all) {
      std::fprintf(stderr, "C: %s on %s\n", named.name.c_str(),
                   build->label().c_str());
      qorv::IFeatureOP& op = build->op(Encoding::kLatin);
      const RowResults results = run_rows(op, named.set);
      require_expected(results, named.set, named.name, build->label());
      passes.push_back(row_pass(op, named.set, results.seconds));
    }
  }
  const std::vector<PassTiming> timed = time_alternating(passes);

  std::printf(
      "\n## C. Long Latin pairs\n\n"
      "Each against the 64 KiB unrelated pair (its distance checked against "
      "the two-row algorithm; the others' known by construction, and the "
      "constructions checked against it at 4 KiB, 16 KiB and 4,096 "
      "elements). ms per pair; a pair that took %.1f s or more is sampled 3 "
      "times, %.0f s or more once (its checked run).\n\n"
      "| pair | distance |",
      kSlowSeconds, kVerySlowSeconds);
  for (const PluginBuild* build : all) {
    std::printf(" %s (ms) | %s / 64 KiB unrelated%s |", build->label().c_str(),
                build->label().c_str(),
                build == &builds.after ? " (target <= 1)" : "");
  }
  if (builds.before != nullptr) std::printf(" after / before |");
  std::printf(" samples (%s) |\n|---|---:|",
              builds.before != nullptr ? "after, before" : "after");
  for (std::size_t b = 0; b < all.size(); ++b) std::printf("---:|---:|");
  if (builds.before != nullptr) std::printf("---:|");
  std::printf("---:|\n");

  for (std::size_t s = 0; s < sets.size(); ++s) {
    std::printf("| %s | %s |", sets[s].name.c_str(),
                count(sets[s].set.expected[0]).c_str());
    // Points to pair s's block of per-build timings. timed[b] is set 0, the 64 KiB unrelated pair,
    // on build b, so `against` is always 1 for set 0.
    const PassTiming* row = &timed[s * all.size()];
    std::string samples;
    for (std::size_t b = 0; b < all.size(); ++b) {
      const double against =
          row[b].seconds_per_item / timed[b].seconds_per_item;
      std::printf(" %s | %s |", figure(row[b].seconds_per_item * 1e3).c_str(),
                  b == 0 ? ratio(against, kReferenceTarget).c_str()
                         : ratio(against).c_str());
      // Joins the sample counts in build order, matching the "after, before" header.
      samples += (b == 0 ? "" : ", ") + std::to_string(row[b].samples);
    }
    if (builds.before != nullptr) {
      std::printf(
          " %s |",
          ratio(row[0].seconds_per_item / row[1].seconds_per_item).c_str());
    }
    std::printf(" %s |\n", samples.c_str());
  }
  // Runs last, on the same RandomTexts, so its letters are drawn after all the other pairs'
  // letters; leaving it out does not change the texts of the other pairs.
  if (unrelated_mib) time_unrelated_mib(builds, texts, tally);
}

}  // namespace row_bench
