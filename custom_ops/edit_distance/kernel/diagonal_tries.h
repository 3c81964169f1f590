#pragma once

#include "custom_ops/edit_distance/kernel/bit_parallel_blocks.h"
#include "custom_ops/edit_distance/kernel/diagonal_band.h"
#include "custom_ops/edit_distance/kernel/pattern_blocks.h"
#include "custom_ops/edit_distance/kernel/step_count.h"

// The search by diagonal bands that long pairs of bytes or 16-bit units
// try before any pass over blocks: it finds every distance up to 1,023
// with no table of the pattern, and otherwise where the passes start.
namespace qorv::functor::kernel {

// The tries of diagonal bands over a pair (diagonal_band.h): either the
// distance, or where the passes over blocks start.
struct DiagonalTries {
  // The distance, or -1 when the bands did not settle it.
  int distance = -1;
  BlockStart start;
};

// Bands of 1 to kWidestDiagonalBand words, from the narrowest that
// holds the length difference, each try's limit at least double the last
// (next_limit): all tries together cost at most about twice the last, and
// a pair of distance up to 1,023 needs no table at all. A band of `words`
// words is tried only while the pattern has at least 8 x `words` blocks:
// for an unrelated pair, which every band gives up on after a few hundred
// columns, the tries then cost a few per cent of the pass over the whole
// matrix. A band that runs to its end gives an upper bound, for which the
// narrowest band that holds it is exact.
template <typename Unit, typename Work>
DiagonalTries diagonal_tries(const Unit* pattern, int pattern_length, const Unit* text,
                             int text_length, Work work) {
  const int excess = text_length - pattern_length;
  const int blocks = blocks_of(pattern_length);
  const auto worth_trying = [blocks](int words) {
    return words <= kWidestDiagonalBand && 8 * words <= blocks;
  };
  DiagonalTries tries;
  for (int words = diagonal_words_holding(excess, 1); worth_trying(words);) {
    const int limit = diagonal_band_limit(words);
    const BandOutcome outcome =
        diagonal_band_of(words, pattern, pattern_length, text, text_length, limit, work);
    if (settles(outcome, limit)) {
      tries.distance = outcome.distance;
      return tries;
    }
    if (outcome.cut_at_column == 0) {
      tries.start.upper = outcome.distance;
      tries.start.first_limit = outcome.distance;
      const int exact = diagonal_words_holding(outcome.distance, words);
      if (worth_trying(exact)) {
        tries.distance = diagonal_band_of(exact, pattern, pattern_length, text, text_length,
                                          diagonal_band_limit(exact), work)
                             .distance;
      }
      return tries;
    }
    tries.start.first_limit =
        next_limit(limit, outcome.distance, outcome.cut_at_column, pattern_length, text_length);
    words = diagonal_words_holding(tries.start.first_limit, words);
  }
  return tries;
}

}  // namespace qorv::functor::kernel
