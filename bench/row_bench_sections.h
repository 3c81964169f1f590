#pragma once

// The parts of the row benchmark. Each builds its pairs, checks every
// build's distance for each of them, then times the rows with alternating
// samples and prints its markdown tables to standard output.

#include <vector>

#include "plugin_build.h"

namespace row_bench {

// The build under test and, when given, the build it is compared with.
struct Builds {
  const PluginBuild& after;
  const PluginBuild* before = nullptr;

  std::vector<const PluginBuild*> all() const {
    if (before == nullptr) return {&after};
    return {&after, before};
  }
};

// How many distinct pairs had their distance checked, and how.
struct CheckTally {
  long by_two_row = 0;       // against the two-row algorithm
  long by_construction = 0;  // against a distance known by construction
  long between_builds = 0;   // only between the two builds
  long bounds_only = 0;      // only against 1..length, with no baseline
  long by_whole_matrix = 0;  // against one pass over the whole matrix
  long by_pass_at_distance = 0;  // by one pass at the search's distance
};

// Random pairs of 8 to 1,024 units with about 20% edits, in four kinds of
// text; time per row.
void time_matrix(const Builds& builds, CheckTally& tally);

// UTF-8 pairs of 26,000 and 40,000 units whose one side has a distinct
// character every ten units, beside all-distinct pairs of the same lengths.
void time_skewed_pairs(const Builds& builds, CheckTally& tally);

// Latin pairs of 1 MiB that differ little, a list pair of 1,048,576
// one-byte texts, against a 64 KiB unrelated pair; with `unrelated_mib`
// also a 1 MiB unrelated pair.
void time_long_pairs(const Builds& builds, bool unrelated_mib,
                     CheckTally& tally);

// Pairs of 1,024 to 8,192 units in every kind of text, and pairs just
// within and just past each of the library's size limits (size_limits.h)
// that texts of up to `longest_units` units cross.
void time_long_rows(const Builds& builds, int longest_units,
                    CheckTally& tally);

// Near-equal pairs of 16,384 to 1,048,576 units at distance 2 to 500, in
// four kinds of text, each beside the row of a 64-unit text against a text
// of its pair; and unrelated pairs of emoji text at 8,192 and 32,768 units
// beside Latin letters and CJK.
void time_near_equal_pairs(const Builds& builds, CheckTally& tally);

// Long pairs of `sizes` units whose 63 to 4,096 edits lie evenly, bunched
// at the start, the end, the middle or both ends, or as insertions early
// and deletions late, in four kinds of text, against the pair with 63
// edits placed evenly, against the same edits placed evenly, d = 64
// against d = 63, and against the baseline.
void time_placed_edits(const Builds& builds, const std::vector<int>& sizes,
                       CheckTally& tally);

// Long pairs of `sizes` units whose edits take the shapes of edit_shapes.h
// (blocks of insertions far ahead of deletions, long bunches of
// substitutions, edits bunched at the start, a block moved), in four kinds
// of text, against the same distance placed evenly and against the
// baseline.
void time_shaped_edits(const Builds& builds, const std::vector<int>& sizes,
                       CheckTally& tally);

// Unrelated pairs of 65 to 16,384 units in four kinds of text, each
// against one pass over the whole matrix of the same pair
// (tests/support/whole_matrix_distance.h).
void time_unrelated_against_one_pass(const Builds& builds, CheckTally& tally);

// Revisions of the files and trees of the git checkout the benchmark runs
// in: the search for each pair's distance d against one pass at d, in time
// and word steps, beside each build's row.
void time_revisions(const Builds& builds, CheckTally& tally);

// Rows of mixed lengths on 8 threads: short rows, then long ones of four
// kinds, mixed and each alone, in time and page faults per long row.
void time_mixed_lengths(const Builds& builds, CheckTally& tally);

}  // namespace row_bench
