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

// The sections, in the order they run; each source says what its section
// measures.

// A: random pairs of 8 to 1,024 units (matrix_section.cc).
void time_matrix(const Builds& builds, CheckTally& tally);

// B: skewed UTF-8 pairs (skewed_section.cc).
void time_skewed_pairs(const Builds& builds, CheckTally& tally);

// C: long Latin pairs, with `unrelated_mib` a 1 MiB unrelated pair too
// (long_pairs_section.cc).
void time_long_pairs(const Builds& builds, bool unrelated_mib,
                     CheckTally& tally);

// D: long rows, and both sides of the size limits (size_limits.h) that
// texts of up to `longest_units` units cross (long_rows_section.cc).
void time_long_rows(const Builds& builds, int longest_units,
                    CheckTally& tally);

// E: near-equal long pairs and unrelated emoji pairs
// (near_equal_section.cc).
void time_near_equal_pairs(const Builds& builds, CheckTally& tally);

// F: rows of mixed lengths on 8 threads (mixed_lengths_section.cc).
void time_mixed_lengths(const Builds& builds, CheckTally& tally);

// G: long pairs of `sizes` units whose edits lie anywhere
// (edited_copies_section.cc); then unrelated pairs against one pass over
// the whole matrix (one_pass_section.cc).
void time_placed_edits(const Builds& builds, const std::vector<int>& sizes,
                       CheckTally& tally);
void time_unrelated_against_one_pass(const Builds& builds, CheckTally& tally);

// H: long pairs of `sizes` units whose edits take other shapes
// (edited_copies_section.cc).
void time_shaped_edits(const Builds& builds, const std::vector<int>& sizes,
                       CheckTally& tally);

// I: revisions of the git checkout the benchmark runs in, the search
// against one pass at the distance (revisions_section.cc).
void time_revisions(const Builds& builds, CheckTally& tally);

}  // namespace row_bench
