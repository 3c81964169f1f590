#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory_resource>

#include "custom_ops/edit_distance/kernel/anchored_bound.h"
#include "custom_ops/edit_distance/kernel/bit_parallel_blocks.h"
#include "custom_ops/edit_distance/kernel/diagonal_band.h"
#include "custom_ops/edit_distance/kernel/pattern_blocks.h"
#include "custom_ops/edit_distance/kernel/search_thresholds.h"
#include "custom_ops/edit_distance/kernel/step_count.h"

// The search for the distance of a pair whose pattern (the shorter side,
// once the common ends are cut) is longer than one word, read from the top:
//   next_limit             the limit after a pass that was cut off, when
//                          no upper bound is aimed at;
//   LongPairSearch         what the passes so far have proven, what they
//                          cost, the upper bound the search aims at, and
//                          the budget no pass may go beyond;
//   diagonal_tries         bands that follow the diagonal, with no table of
//                          the pattern, for patterns of more than
//                          kTriesFrom elements; the anchored bound
//                          (anchored_bound.h) once the first has failed;
//   block_distance         passes over 64-row blocks with a table of the
//                          pattern, from where the diagonal bands left off;
//                          its last pass is exact.
// What a pass of limit L proves, why the search's passes are exact and why
// no pair costs more than its budget are argued once, in docs/design.md
// ("Long patterns"); the comments below say where each step rests on it.
namespace qorv::functor::kernel {

// The search's budget: word steps per column for each 64-row word that the
// distance needs. docs/design.md shows that doubling the limit always
// stays within it, whatever the pair.
inline constexpr std::int64_t kBudgetStepsPerWord = 6;
// An anchored bound of which more than 1 / kRoughShare comes from gaps
// paid for by their longer side (a rough one) may lie far above the
// distance: the search aims at it only once it is at most kRoughReach
// times what the passes have proven, and until then it only caps the
// limits.
inline constexpr std::int64_t kRoughShare = 8;
inline constexpr std::int64_t kRoughReach = 4;
// The most one limit may grow over the last (next_limit).
inline constexpr std::int64_t kLargestGrowth = 8;

// The largest limit of whole 64-row words, 64k - 1, that is at most
// `limit`: a pass of such a limit, should it fail, proves that the
// distance needs k + 1 words, one more than its band's per column. Every
// pass of a pattern of more than kTriesFrom elements that may fail takes
// such a limit, which the budget's bound rests on (docs/design.md).
inline std::int64_t whole_words_at_most(std::int64_t limit) {
  return (limit + 1) / kRowsPerBlock * kRowsPerBlock - 1;
}

// The smallest limit of whole words that is at least `limit`.
inline std::int64_t whole_words_at_least(std::int64_t limit) {
  return whole_words_at_most(limit + kRowsPerBlock - 1);
}

// Whether a pass of `limit` found the distance: a result within the limit
// is exact, and so is limit + 1 from a pass that ran to its end once the
// distance is known to exceed the limit.
inline bool settles(const BandOutcome& outcome, std::int64_t limit) {
  return outcome.distance <= limit ||
         (outcome.cut_at_column == 0 && outcome.distance == limit + 1);
}

// A pass of a limit below kOneWordMoreBelow cut off in the first
// 1 / kEarlyCutShare of the text is followed by one of a word more: such
// passes cost little, and edits bunched at the start, which cut them off,
// then meet the narrowest band that holds them, which narrows after them
// to what the rest of the text needs.
inline constexpr std::int64_t kEarlyCutShare = 64;
inline constexpr std::int64_t kOneWordMoreBelow = 511;

// The limit after a pass of `limit`, a limit of whole words, that was cut
// off as `outcome` says: double the last plus one, so that a band of k
// words (limit 64k - 1) is followed by one of 2k; one word more when the
// cut came early (above). A cut after the first eighth of the text whose
// bound grew evenly up to it may go further, to what that growth projects
// in whole words: the length difference, which is in the bound from the
// first column on, plus what the bound gained beyond it, grown on to the
// last column, and a quarter more, up to kLargestGrowth times the last
// limit's words. Evenly: at the pass's sample at or before half the cut
// column, the bound had gained at least half of its share, pro rata, of
// what it gained by the cut, and no more above that share than a fifth of
// it or a third of a word, whichever is more: random edits make the first
// columns grow a little faster than the rest, a few elements above their
// share. Edits bunched just before the cut fail the first test, edits
// bunched before the sample the second, and a cut in the first eighth
// projects nothing, since edits bunched at the start make the first
// columns grow faster than the rest. The budget caps whatever this gives.
inline std::int64_t next_limit(std::int64_t limit, const BandOutcome& outcome,
                               int pattern_length, int text_length) {
  const std::int64_t doubled = 2 * limit + 1;
  const int cut = outcome.cut_at_column;
  if (cut != 0 && std::int64_t{cut} * kEarlyCutShare < text_length &&
      limit < kOneWordMoreBelow) {
    return limit + kRowsPerBlock;
  }
  if (cut == 0 || std::int64_t{cut} * 8 < text_length) return doubled;
  const std::int64_t excess = std::int64_t{text_length} - pattern_length;
  const std::int64_t gained =
      std::max<std::int64_t>(std::max<std::int64_t>(limit, outcome.distance) - excess, 1);
  const BoundSample& halfway = outcome.halfway;
  // What the bound gained by the sample, and that beyond its share, both
  // times the cut column.
  const std::int64_t gained_by_sample = halfway.bound - excess;
  const std::int64_t beyond_share = gained_by_sample * cut - gained * halfway.column;
  const bool grew_evenly =
      halfway.column > 0 && 2 * gained_by_sample * cut >= gained * halfway.column &&
      (5 * beyond_share <= gained * halfway.column || 3 * beyond_share <= kRowsPerBlock * cut);
  if (!grew_evenly) return doubled;
  const std::int64_t projected = (excess + gained * text_length / cut) * 5 / 4;
  return std::max(std::min(whole_words_at_least(projected),
                           whole_words_at_most(kLargestGrowth * (limit + 1) - 1)),
                  doubled);
}

// What the passes over one pair have proven of its distance d, what they
// have cost, and what the next may cost. The budget: were the next pass the
// last, the search would have taken at most 6 word steps per column for
// each word that d needs, as far as the passes so far prove:
// ceil((d + 1) / 64) >= ceil((lower + 2) / 64), since d > lower. A pass
// is charged the most it can take: a diagonal band of k words k steps a
// column, a pass over blocks what block_pass_steps gives.
class LongPairSearch {
 public:
  LongPairSearch(int pattern_length, int text_length)
      : pattern_length_(pattern_length),
        text_length_(text_length),
        lower_(std::int64_t{text_length} - pattern_length - 1),
        upper_(text_length) {}

  std::int64_t excess() const { return std::int64_t{text_length_} - pattern_length_; }
  // d is at most this.
  int upper() const { return upper_; }
  // The alignment of the anchored bound, when it was found; the passes
  // tighten their limits by it (finishing_route.h).
  const FinishingRoute* route() const { return route_; }
  // Whether the search aims at the upper bound: a pass at it is exact, and
  // the search takes that pass as soon as the budget can pay for it. So it
  // does with the bound of a pass that ran to its end, and with an
  // anchored bound whose gaps were mostly measured; one that is mostly
  // rough only caps the limits.
  bool aims_at_upper() const {
    return upper_ < text_length_ &&
           (aims_at_upper_ || (rough_upper_ && upper_ <= kRoughReach * (lower_ + 1)));
  }
  // Whether a pass of `limit` is only a try for what its failure proves:
  // one below the upper bound that the search aims at, whose pass is
  // exact. Such a try stops where it fails, as running on to its end
  // would only give an upper bound that seldom beats the one aimed at.
  bool tries_below_upper(std::int64_t limit) const {
    return aims_at_upper() && limit < upper_;
  }
  // The limit that the next pass takes; 0 before any pass was cut off.
  std::int64_t next_limit() const { return next_limit_; }
  // The least limit the next pass may take when the budget cannot pay for
  // the next limit: double the last limit plus one, which the budget can
  // always pay for (docs/design.md), and at least the length difference,
  // in whole words; or the upper bound, where that pass is exact.
  std::int64_t least_next_limit() const {
    return std::min<std::int64_t>(
        whole_words_at_least(std::max<std::int64_t>(2 * lower_ + 1, excess())), upper_);
  }

  // The fewest 64-row words that a band holding d has, as far as the
  // passes so far prove.
  std::int64_t words_needed() const { return words_needed(lower_); }
  // Whether the budget can pay for a pass that takes at most `steps` word
  // steps.
  bool affords(std::int64_t steps) const { return steps <= steps_left(); }
  // Whether, should a pass of `limit` that takes at most `steps` fail, the
  // budget could then pay for one of `then_steps`.
  bool affords_after_failing(std::int64_t limit, std::int64_t steps,
                             std::int64_t then_steps) const {
    return spent_ + steps + then_steps <= budget(std::max(lower_, limit));
  }

  // Takes in an upper bound of d found at the cost of its gaps' word steps
  // (anchored_bound.h), and the route that realises it: a pass at it is
  // exact.
  void take_bound(const AnchoredBound& anchored, const FinishingRoute& route) {
    spent_ += anchored.gap_steps;
    if (!route.empty()) route_ = &route;
    if (anchored.bound < upper_) {
      upper_ = static_cast<int>(anchored.bound);
      aims_at_upper_ = anchored.unmeasured * kRoughShare <= anchored.bound;
      rough_upper_ = !aims_at_upper_;
    }
  }

  // The least limit of whole words below the upper bound, from the least
  // that proves one word more, whose pass (of `steps_of(limit)` steps at
  // most) the budget pays for and whose failure would let it pay for
  // `then_steps` more; the least next limit when none would. Such a try
  // may lie above the least next limit: one try that makes the exact pass
  // paid for costs less than the doubling and a try after it.
  template <typename StepsOf>
  std::int64_t least_try_before(std::int64_t then_steps, StepsOf steps_of) const {
    for (std::int64_t limit = words_needed() * kRowsPerBlock - 1; limit < upper_;
         limit += kRowsPerBlock) {
      const std::int64_t steps = steps_of(limit);
      if (!affords(steps)) break;
      if (affords_after_failing(limit, steps, then_steps)) return limit;
    }
    return least_next_limit();
  }

  // Takes in a pass of `limit` that took at most `steps` word steps;
  // whether it settled the distance, which is then its result.
  bool settled_by(const BandOutcome& outcome, std::int64_t limit, std::int64_t steps) {
    spent_ += steps;
    if (settles(outcome, limit)) return true;
    lower_ = std::max(lower_, limit);
    if (outcome.cut_at_column == 0 && outcome.distance < upper_) {
      upper_ = outcome.distance;
      aims_at_upper_ = true;
      rough_upper_ = false;
    }
    // An upper bound caps the next limit, since the band that holds it is
    // exact; it never widens it.
    next_limit_ = std::min<std::int64_t>(
        kernel::next_limit(limit, outcome, pattern_length_, text_length_), upper_);
    return false;
  }

 private:
  // The fewest 64-row words a band holding d has: ceil((d + 1) / 64) with d
  // at least lower + 1.
  static std::int64_t words_needed(std::int64_t lower) { return (lower + 2 + 63) / 64; }
  std::int64_t budget(std::int64_t lower) const {
    return kBudgetStepsPerWord * words_needed(lower) * text_length_;
  }
  std::int64_t steps_left() const { return budget(lower_) - spent_; }

  int pattern_length_;
  int text_length_;
  // d > lower_: the largest limit a pass was cut off at or ran past, or
  // the length difference less one.
  std::int64_t lower_;
  int upper_;
  bool aims_at_upper_ = false;
  bool rough_upper_ = false;
  const FinishingRoute* route_ = nullptr;
  std::int64_t next_limit_ = 0;
  // Word steps charged so far.
  std::int64_t spent_ = 0;
};

// The narrowest first band that the anchored bound comes before
// (diagonal_tries). A band of two words that fails mostly fails late, as
// the distance lies a little above its limit, runs on to its end and
// leaves the exact band to follow: twice the pass at the distance, where
// the bound sends the search to that band at once. Where such a band
// settles a pair alone, the keys before it add a quarter to two fifths to
// its time; near-equal pairs, whose length difference fits one word, end
// in a band of one word without any keys.
inline constexpr int kAnchorsFirstFromWords = 2;
// The first band kept below an anchored bound at least this many times
// its limit (diagonal_tries) runs on to its end where it fails in the
// second half of the text, as a band with no bound does, instead of
// stopping there as a try: it costs at most a quarter of the exact pass
// to come, and its own bound may beat one that far above it (anchors in a
// repeated text that follow a moved copy).
inline constexpr std::int64_t kFirstBandRunsOnBelow = 4;

// The width of kDiagonalBandWidths next below `words`; 0 below the
// narrowest.
inline int narrower_diagonal_width(int words) {
  int narrower = 0;
  for (const int width : kDiagonalBandWidths) {
    if (width < words) narrower = width;
  }
  return narrower;
}

// The block steps that a pass of `limit` over the first `columns` columns
// of a pattern of `pattern_length` and a text of `text_length` elements
// takes when it does not narrow, and so the most it takes
// (banded_block_distance). In column j, numbering rows and columns from
// 1, its band runs from row max(j - reach_up, 1) to row min(j +
// reach_down, pattern_length), and it steps the blocks from the one of
// its top row to the one of its bottom row: in all, the sum over columns
// of floor((bottom - 1) / 64) - floor((top - 1) / 64) + 1, which the
// sums of floor(x / 64) over runs of x give at once. No column spans more
// than floor(limit / 64) + 2 blocks, since the band holds at most limit + 1
// rows.
inline std::int64_t block_pass_steps(int pattern_length, int text_length, std::int64_t limit,
                                     int columns) {
  // The sum of floor(x / 64) for x from 0 to count - 1.
  const auto block_sum = [](std::int64_t count) {
    if (count <= 0) return std::int64_t{0};
    const std::int64_t whole = count / kRowsPerBlock;
    return kRowsPerBlock * whole * (whole - 1) / 2 + whole * (count % kRowsPerBlock);
  };
  const std::int64_t excess = std::int64_t{text_length} - pattern_length;
  const std::int64_t reach_up = (limit + excess) / 2;
  const std::int64_t reach_down = (limit - excess) / 2;
  // Bottom rows: j + reach_down up to column `below`, then the last row.
  const std::int64_t below =
      std::clamp<std::int64_t>(pattern_length - reach_down, 0, columns);
  const std::int64_t bottoms = block_sum(below + reach_down) - block_sum(reach_down) +
                               (columns - below) * ((pattern_length - 1) / kRowsPerBlock);
  // Top rows: row 1 up to column reach_up + 1, then j - reach_up.
  const std::int64_t tops = block_sum(columns - reach_up);
  return bottoms - tops + columns;
}

// Whether a band that ran to its end found most of its bound late: after
// its sample at or before half of the text, more than twice the cost per
// column than before it. A pass that narrows may cost such a pair less
// read from its end (slice_distance), as the anchored bound's route tells;
// a pair whose cost is spread evenly is spared the keys.
inline bool grew_mostly_late(const BandOutcome& outcome, int text_length) {
  const BoundSample& half = outcome.halfway;
  return outcome.cut_at_column == 0 && half.column > 0 &&
         (outcome.distance - half.bound) * half.column >
             2 * half.bound * (std::int64_t{text_length} - half.column);
}

// The sides that the passes read: the pair as given, or both reversed
// (reversed_sides.h) once the anchored bound's route has shown that it
// pays most of its cost late (FinishingRoute::costs_mostly_late).
template <typename Unit>
struct PassSides {
  const Unit* pattern;
  const Unit* text;
};

// Bands of 1 to kWidestDiagonalBand words, from the narrowest that holds
// the length difference: the distance, or -1 when they did not settle it,
// and `search` then holds where the passes over blocks start. A band of
// `words` words is tried only while the pattern has at least 8 x `words`
// blocks (kBlockEighthsPerDiagonalWord), and while the budget can pay for
// it. `find_bound(words)` gives the search the anchored bound, its gaps
// paid for as a band of `words` words: before a first band of
// kAnchorsFirstFromWords words or more, which then gives way to the exact
// band where the budget pays for that, and, where the bound lies within
// half again of its limit, to the exact pass or the try that lets the
// budget pay for it, and otherwise, kept, is no try where the bound is
// at least kFirstBandRunsOnBelow times its limit; else once the
// first band has failed, unless the bound that band left is exact in a
// band the budget pays for already; even then where that bound grew
// mostly late, but with no gap measured. It returns the sides that the
// passes after it read.
// While the search aims at its upper bound, the next band is the one that
// holds it, which is exact, once the budget pays for it, else the least
// try whose failure would let the budget pay for it, which stops where it
// fails (LongPairSearch::tries_below_upper); an upper bound beyond every
// band is left to the passes over blocks, after such a try where a band
// makes it. Else the next band holds the
// next limit, and when the budget cannot pay for that, the widest it can
// pay for among those that hold at least double the last limit: those it
// always can. A next limit beyond double the last that only the widest
// band holds, at less than two thirds of its width, is left to the passes
// over blocks.
template <typename Unit, typename Work, typename FindBound>
int diagonal_tries(LongPairSearch& search, PassSides<Unit> sides, int pattern_length,
                   int text_length, Work work, FindBound find_bound) {
  const int blocks = blocks_of(pattern_length);
  const auto worth_trying = [blocks](int words) {
    return words <= kWidestDiagonalBand &&
           words * kBlockEighthsPerDiagonalWord <= 8 * blocks;
  };
  // A band of `words` words takes at most that many steps a column; one
  // that narrows, what it took.
  const auto band_steps = [text_length](int words) {
    return std::int64_t{words} * text_length;
  };
  const auto band_steps_holding = [&band_steps](std::int64_t limit) {
    return band_steps(diagonal_words_holding(limit, 1));
  };
  // Whether the band of `words` words is far wider than `limit` needs: the
  // widest band, more than half as wide again as the limit, which keeps
  // nearly its whole width until its own limit nears the distance.
  const auto far_too_wide = [](int words, std::int64_t limit) {
    return words == kWidestDiagonalBand &&
           2 * std::int64_t{diagonal_band_limit(words)} > 3 * limit;
  };
  // The band from `from` words on that holds the upper bound the search
  // aims at, which is exact, when the budget pays for it; 0 otherwise.
  const auto paid_exact_band = [&](int from) {
    const int exact = diagonal_words_holding(search.upper(), from);
    return search.aims_at_upper() && worth_trying(exact) && search.affords(band_steps(exact))
               ? exact
               : 0;
  };
  // While the search aims at its upper bound, the band from `from` words on
  // that holds it, which is exact, once the budget pays for it; until then
  // the band of the least try whose failure would let it. An upper bound
  // beyond every band is the passes over blocks' to take: 0 once the budget
  // pays for their exact pass, until then the band of such a try.
  const auto aimed_band = [&](int from) {
    const int exact = diagonal_words_holding(search.upper(), from);
    if (worth_trying(exact)) {
      return search.affords(band_steps(exact))
                 ? exact
                 : diagonal_words_holding(
                       search.least_try_before(band_steps(exact), band_steps_holding), from);
    }
    const std::int64_t exact_steps =
        block_pass_steps(pattern_length, text_length, search.upper(), text_length);
    if (search.affords(exact_steps)) return 0;
    return diagonal_words_holding(search.least_try_before(exact_steps, band_steps_holding),
                                  from);
  };
  bool bounded = false;
  // Whether the next band is the first, kept below an anchored bound far
  // above its limit: failing in the second half, it runs on to its end.
  bool runs_on_below_bound = false;
  int words = diagonal_words_holding(search.excess(), 1);
  // A first band of kAnchorsFirstFromWords words or more comes after the
  // anchored bound, whose keys and chain cost about a quarter of what a
  // band of one word does: a distance above such a length difference
  // often shows only late in the text, where the band runs on to its end
  // and the exact band follows; with the bound the search goes to that
  // band at once. The
  // route also tightens the band's limit: a band of 16 words narrows only
  // once its limit nears the distance, and at its own, 1,023, keeps its
  // width. The gaps get the words that the band's failure would prove,
  // which they would have had after it.
  // A bound that no band the budget pays for holds, but that lies within
  // half again of the first band's limit, leaves that band only a try
  // below it, which settles the pair only where the distance lies below
  // its limit and the bound above: a measured bound seldom lies that far
  // above the distance, and the try then saves at most a third of the
  // exact pass's width. Failing, with the distance a little above its
  // limit, it fails late and costs most of its band. So the search takes
  // the exact pass at once, or the try that lets the budget pay for it, as
  // after any band. A bound further above the limit may be one that the
  // band beats at less than the exact pass's cost, which it can only by
  // running on to its end: a try below the bound would stop where it
  // fails. A band at least kFirstBandRunsOnBelow times narrower than the
  // bound does, at a quarter of the exact pass's cost at most.
  if (words >= kAnchorsFirstFromWords) {
    bounded = true;
    sides = find_bound(words + 1);
    if (const int exact = paid_exact_band(words)) {
      words = exact;
    } else if (search.aims_at_upper() &&
               2 * std::int64_t{search.upper()} <= 3 * diagonal_band_limit(words)) {
      words = aimed_band(words);
      if (words == 0) return -1;
    } else {
      runs_on_below_bound = kFirstBandRunsOnBelow * (diagonal_band_limit(words) + 1) <=
                            std::int64_t{search.upper()} + 1;
    }
  }
  while (worth_trying(words) && search.affords(band_steps(words))) {
    // A band holding the upper bound narrows by it, which is exact.
    const int limit = static_cast<int>(
        std::min<std::int64_t>(diagonal_band_limit(words), search.upper()));
    std::int64_t steps = 0;
    const BandOutcome outcome =
        diagonal_band_of(words, sides.pattern, pattern_length, sides.text, text_length, limit,
                         work, steps, search.route(),
                         runs_on_below_bound || !search.tries_below_upper(limit));
    runs_on_below_bound = false;
    if (search.settled_by(outcome, limit, steps)) return outcome.distance;
    // The anchors cost about a quarter of what a band of one word does: a
    // pass that the budget already pays for and that is exact saves them,
    // unless the failed band's bound grew mostly late. Then they are found
    // with no gap measured: their route, rough, tightens that pass, and
    // tells whether it costs less read from the end.
    if (!bounded && paid_exact_band(words + 1) == 0) {
      bounded = true;
      sides = find_bound(search.words_needed());
    } else if (!bounded && grew_mostly_late(outcome, text_length)) {
      bounded = true;
      sides = find_bound(0);
    }
    if (search.aims_at_upper()) {
      words = aimed_band(words + 1);
      if (words == 0) return -1;
      continue;
    }
    const int doubled = diagonal_words_holding(
        std::min<std::int64_t>(2 * std::int64_t{limit} + 1, search.upper()), words + 1);
    int next = diagonal_words_holding(search.next_limit(), words + 1);
    while (next > doubled && !search.affords(band_steps(next))) {
      next = narrower_diagonal_width(next);
    }
    // The passes over blocks take such a limit as it is.
    if (next > doubled && far_too_wide(next, search.next_limit())) break;
    words = next;
  }
  if (!bounded) find_bound(search.words_needed());
  return -1;
}

// What the first pass over blocks of a pattern of `pattern_length`
// elements allows beyond the length difference, when no pass came before
// it: a quarter of the pattern, at least 32 and at most 256.
inline int first_try_slack(int pattern_length) {
  return std::clamp(pattern_length / 4, 32, 256);
}

// The exact distance by passes over 64-row blocks (banded_block_distance),
// with the arguments and preconditions of that function, from where
// `search` left off.
//
// A pattern of at most kTriesFrom elements makes one try that runs to its
// end (PassMode::kToTheEnd), with a limit of the length difference plus a
// quarter of the pattern, at least 32 and at most 256, when its band covers
// at most half the pattern: the bound from a whole try pays better than
// stopping early, and its whole matrix, at most 16 blocks a column, costs
// little more than the band. Its cost is bounded by the band and the
// whole matrix, not by the budget.
//
// Longer patterns make passes that narrow and stop early, each at the next
// limit, the first at what the diagonal bands left or at the short try's
// limit in whole words, all within the budget; they follow the anchored
// route (finishing_route.h) when there is one. The search aims at its
// upper bound, or its band would cover more than half of the pattern's
// blocks: then the pass is at the upper bound, exact (the whole matrix
// when nothing better is known), as soon as the budget can pay for it, and
// until then the least try whose failure would let it
// (LongPairSearch::least_try_before).
template <typename Words, typename Work = Uncounted>
int block_distance(int pattern_length, int text_length, Words& words,
                   std::pmr::memory_resource& memory, LongPairSearch& search,
                   Work work = {}) {
  const std::int64_t blocks = blocks_of(pattern_length);
  // The most steps a pass of `limit` takes over `columns` columns, all
  // when 0.
  const auto pass_steps = [&](std::int64_t limit, int columns = 0) {
    return block_pass_steps(pattern_length, text_length, limit,
                            columns == 0 ? text_length : columns);
  };
  const auto pass = [&](std::int64_t limit, PassMode mode) {
    return banded_block_distance(pattern_length, text_length, static_cast<int>(limit), mode,
                                 words, memory, work, search.route());
  };
  const std::int64_t first_try = search.excess() + first_try_slack(pattern_length);
  if (pattern_length <= kTriesFrom) {
    if (first_try < search.upper() && 2 * (first_try + 1) <= pattern_length) {
      const BandOutcome outcome = pass(first_try, PassMode::kToTheEnd);
      if (search.settled_by(outcome, first_try, pass_steps(first_try, outcome.cut_at_column))) {
        return outcome.distance;
      }
    }
    return pass(search.upper(), PassMode::kNarrowing).distance;
  }
  // The blocks that a band of `limit` spans in a column.
  const auto band_blocks = [blocks](std::int64_t limit) {
    return std::min(limit / kRowsPerBlock + 2, blocks);
  };
  std::int64_t limit = search.next_limit() > 0 ? search.next_limit()
                                               : whole_words_at_most(first_try + kRowsPerBlock);
  for (;;) {
    const std::int64_t upper = search.upper();
    limit = std::min<std::int64_t>(limit, upper);
    if (search.aims_at_upper() || 2 * band_blocks(limit) > blocks) {
      const std::int64_t exact = pass_steps(upper);
      limit = search.affords(exact)
                  ? upper
                  : search.least_try_before(exact, pass_steps);
    }
    // Else the widest limit of whole words the budget can pay for, found
    // by halving the gap in words, but never below the least next limit.
    if (!search.affords(pass_steps(limit))) {
      const std::int64_t least = search.least_next_limit();
      std::int64_t paid_words = (least + 1) / kRowsPerBlock;
      std::int64_t unpaid_words = (limit + kRowsPerBlock) / kRowsPerBlock;
      while (unpaid_words - paid_words > 1) {
        const std::int64_t middle = paid_words + (unpaid_words - paid_words) / 2;
        (search.affords(pass_steps(middle * kRowsPerBlock - 1)) ? paid_words : unpaid_words) =
            middle;
      }
      limit = std::max(paid_words * kRowsPerBlock - 1, least);
    }
    const BandOutcome outcome = pass(
        limit, search.tries_below_upper(limit) ? PassMode::kNarrowingTry : PassMode::kNarrowing);
    if (search.settled_by(outcome, limit, pass_steps(limit, outcome.cut_at_column))) {
      return outcome.distance;
    }
    limit = search.next_limit();
  }
}

// block_distance for a pair no other pass has searched.
template <typename Words, typename Work = Uncounted>
int block_distance(int pattern_length, int text_length, Words& words,
                   std::pmr::memory_resource& memory, Work work = {}) {
  LongPairSearch search(pattern_length, text_length);
  return block_distance(pattern_length, text_length, words, memory, search, work);
}

}  // namespace qorv::functor::kernel
