#pragma once

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "custom_ops/edit_distance/kernel/common_affix.h"
#include "custom_ops/edit_distance/kernel/few_edits_distance.h"
#include "custom_ops/edit_distance/kernel/finishing_route.h"
#include "custom_ops/edit_distance/kernel/pattern_blocks.h"
#include "custom_ops/edit_distance/kernel/search_thresholds.h"
#include "custom_ops/edit_distance/kernel/step_count.h"
#include "custom_ops/edit_distance/kernel/window_keys.h"

// An upper bound of a long pair's distance from one alignment that is
// cheap to find: the runs of equal elements that grow from windows found
// exactly once in each side, chained in an order both sides share (the
// longest such chain), with what lies between two runs (a gap) paid for by
// a walk along shorter windows of its own or by its exact distance where
// that is cheap to find (AnchoredWalk::pay_gap says which comes first),
// and failing those by its longer side's length. Revisions of real texts
// differ in hunks between long common stretches, so the bound mostly lies
// within a few per cent of the distance; the search (long_pair_search.h)
// takes it as the limit of an exact pass. It is a bound whatever the texts
// are: texts with no window found once in each take the diagonal instead
// (diagonal_route).
//
// Its cost is linear in the texts, whatever they hold: one scan of each
// side for window keys (a few operations an element), a table of at most
// one key in 64 windows of the pattern (kPairWindows), the chain over at
// most as many anchors (n log n in their number), one walk of both sides,
// one more scan at most of each side for the gaps walked along their own
// windows, and the gaps measured exactly, whose word steps the caller
// counts and bounds (`gap_steps_left`).
namespace qorv::functor::kernel {

// The pair's windows: 32 elements, one in 64.
inline constexpr WindowShape kPairWindows{1, 6};
inline constexpr int kAnchorWindow = kPairWindows.window();
// A gap that the pair's windows leave rough (below) is looked at again
// with windows of 16 elements, one in 8: edits a few dozen elements apart,
// as where a paragraph was reworded, leave few windows of 32 whole but
// many of 16, and the gaps between those hold few edits each.
inline constexpr WindowShape kGapWindows{2, 3};
// Gaps whose shorter side has at most this many elements are measured
// exactly, while the caller's steps last: such a gap takes one try and one
// pass over blocks at most, never the search of long pairs. Longer ones are
// rare between real hunks, and their longer side bounds them.
inline constexpr int kExactGapElements = kTriesFrom;
// Nor is a gap longer than 1 / kGapShareOfText of the text measured: its
// distance would cost about what the pair's does.
inline constexpr int kGapShareOfText = 4;
// A walked gap whose walk paid for more than this many fifths of its
// shorter side beyond its length difference is measured as well
// (AnchoredWalk::walk_first): on this repository's revisions that fixes
// the walks that a chance window led astray (a gap of 195 and 257 walked
// at 290, measured at 185) and measures few others; 0.7 or 0.9 of the
// side in place of 0.8 measures more for less, or fixes fewer.
inline constexpr int kMostlyRewrittenFifths = 4;

// The most edits a gap is first looked at for (few_edits_distance), as
// many as keep its reaches, (edits + 1)^2 at most, within a quarter of its
// longer side: most gaps between the anchors of a revision hold a handful,
// and one that holds more then costs about a quarter more than its pass.
inline int few_edits_looked_for(int longer) {
  int edits = 0;
  while (edits < kMostFewEdits && 4 * (edits + 2) * (edits + 2) <= longer) ++edits;
  return edits;
}

namespace anchors_detail {

// A window key seen in the pattern: where its window ends in each side,
// kMany where it ends in more than one place, kNone where nowhere yet.
struct KeySeen {
  static constexpr int kNone = -1;
  static constexpr int kMany = -2;
  WindowKey key = 0;
  int pattern_end = kNone;
  int text_end = kNone;
};

// Open addressing over a power-of-two number of slots, filled to at most
// half: keys past that are not taken (fewer anchors, a looser bound, never
// a wrong one), so no content can make a probe run long.
class KeyTable {
 public:
  KeyTable(int most_keys, std::pmr::memory_resource& memory) : slots_(&memory) {
    std::size_t size = 64;
    int bits = 6;
    while (size < 2 * static_cast<std::size_t>(most_keys)) {
      size *= 2;
      ++bits;
    }
    slots_.resize(size);
    mask_ = size - 1;
    shift_ = 64 - bits;
  }

  // The slot of `key`, a new one when there is room; nullptr when the key
  // is new and the table full.
  KeySeen* find_or_add(WindowKey key) {
    for (std::size_t slot = first_slot(key);; slot = (slot + 1) & mask_) {
      KeySeen& seen = slots_[slot];
      if (seen.pattern_end == KeySeen::kNone) {
        if (2 * (used_ + 1) > slots_.size()) return nullptr;
        ++used_;
        seen.key = key;
        return &seen;
      }
      if (seen.key == key) return &seen;
    }
  }

  // The slot of `key`; nullptr when it was not added.
  KeySeen* find(WindowKey key) {
    for (std::size_t slot = first_slot(key);; slot = (slot + 1) & mask_) {
      KeySeen& seen = slots_[slot];
      if (seen.pattern_end == KeySeen::kNone) return nullptr;
      if (seen.key == key) return &seen;
    }
  }

 private:
  // Sampled keys share their top bits and carry their last element's
  // share in their low ones: the slot comes from all of them, by the
  // high bits of a product with an odd constant of well-mixed bits.
  std::size_t first_slot(WindowKey key) const {
    constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>((std::uint64_t{key} * kSpread) >> shift_);
  }

  std::pmr::vector<KeySeen> slots_;
  std::size_t mask_ = 0;
  int shift_ = 58;
  std::size_t used_ = 0;
};

// The positions (pattern, text) where an anchor's window ends.
struct Anchor {
  int pattern_end;
  int text_end;
};

// The longest chain of `anchors` (given in text order) whose pattern ends
// rise too: patience sorting with links back. Anchors of a revision mostly
// come in rising order, and extend the longest chain at once.
inline std::pmr::vector<Anchor> longest_chain(const std::pmr::vector<Anchor>& anchors,
                                              std::pmr::memory_resource& memory) {
  // tail_ends[k]: the least pattern end of a chain of k + 1 anchors, and
  // tail_of[k] that anchor.
  std::pmr::vector<int> tail_ends(&memory);
  std::pmr::vector<int> tail_of(&memory);
  tail_ends.reserve(anchors.size());
  tail_of.reserve(anchors.size());
  std::pmr::vector<int> before(anchors.size(), -1, &memory);
  for (int a = 0; a < static_cast<int>(anchors.size()); ++a) {
    const int end = anchors[static_cast<std::size_t>(a)].pattern_end;
    const std::size_t place =
        !tail_ends.empty() && end > tail_ends.back()
            ? tail_ends.size()
            : static_cast<std::size_t>(
                  std::lower_bound(tail_ends.begin(), tail_ends.end(), end) - tail_ends.begin());
    if (place > 0) before[static_cast<std::size_t>(a)] = tail_of[place - 1];
    if (place == tail_ends.size()) {
      tail_ends.push_back(end);
      tail_of.push_back(a);
    } else {
      tail_ends[place] = end;
      tail_of[place] = a;
    }
  }
  std::pmr::vector<Anchor> chain(&memory);
  chain.reserve(tail_of.size());
  for (int a = tail_of.empty() ? -1 : tail_of.back(); a >= 0;
       a = before[static_cast<std::size_t>(a)]) {
    chain.push_back(anchors[static_cast<std::size_t>(a)]);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// A run of chained anchors on one diagonal is dropped when the chain
// reaches it only by a detour: when its diagonal lies further outside
// those of the runs kept before and after it than kDetourPerSpan times the
// elements the run spans in the pattern. Such a run is mostly a window
// that two passages share by chance (a line a rewrite moved, or that
// unrelated passages both hold), and going out to it and back puts twice
// that distance into the gaps around it, as elements taken alone. The gap
// it leaves is paid for as one: measured, its distance is at most what the
// two gaps cost, since one of its alignments goes through the run. The
// threshold keeps the runs whose detour is short beside what they match,
// whose gap, were they dropped, could be too long to measure and cost its
// longer side.
inline constexpr std::int64_t kDetourPerSpan = 2;

// `chain` without its detours (above), in one pass: each run is kept once
// it is weighed against the last run kept and the next, and a run dropped
// lets the last one kept be weighed again against the next, so every run
// is kept or dropped at most once. The chain starts on the diagonal of
// the matrix's first cell and ends on that of its last.
inline std::pmr::vector<Anchor> without_detours(const std::pmr::vector<Anchor>& chain,
                                                int pattern_length, int text_length, int window,
                                                std::pmr::memory_resource& memory) {
  struct Run {
    int first;
    int last;
    std::int64_t diagonal;
  };
  const auto diagonal_of = [](const Anchor& anchor) {
    return std::int64_t{anchor.text_end} - anchor.pattern_end;
  };
  // Whether the chain reaches `run` only by a detour from the diagonal
  // `before` to the diagonal `after`.
  const auto detour = [&chain, window](std::int64_t before, const Run& run,
                                       std::int64_t after) {
    const std::int64_t outside = std::max<std::int64_t>(
        {run.diagonal - std::max(before, after), std::min(before, after) - run.diagonal, 0});
    const std::int64_t span = std::int64_t{chain[static_cast<std::size_t>(run.last)].pattern_end} -
                              chain[static_cast<std::size_t>(run.first)].pattern_end + window;
    return outside > kDetourPerSpan * span;
  };
  std::pmr::vector<Run> kept(&memory);
  // The diagonal of the run kept before the last, or the first cell's.
  const auto diagonal_before_last = [&kept] {
    return kept.size() > 1 ? kept[kept.size() - 2].diagonal : 0;
  };
  const auto weigh_against = [&](std::int64_t next_diagonal) {
    while (!kept.empty() && detour(diagonal_before_last(), kept.back(), next_diagonal)) {
      kept.pop_back();
    }
  };
  for (int a = 0; a < static_cast<int>(chain.size()); ++a) {
    const std::int64_t diagonal = diagonal_of(chain[static_cast<std::size_t>(a)]);
    if (!kept.empty() && kept.back().diagonal == diagonal && kept.back().last == a - 1) {
      kept.back().last = a;
      continue;
    }
    weigh_against(diagonal);
    kept.push_back({a, a, diagonal});
  }
  weigh_against(std::int64_t{text_length} - pattern_length);
  std::pmr::vector<Anchor> anchors(&memory);
  anchors.reserve(chain.size());
  for (const Run& run : kept) {
    anchors.insert(anchors.end(), chain.begin() + run.first, chain.begin() + run.last + 1);
  }
  return anchors;
}

// The alignment that pairs element i of one side with element i of the
// other and takes the longer side's last elements alone, left in `route` in
// segments of kRowsPerSegment columns (inside a segment the route's cost
// from a point is taken as from the segment's start, more than it is):
// its cost, the mismatches on the diagonal and the length difference.
// What stays in place between two texts, substitutions above all, keeps
// it near the distance, which the search cannot tell: it is rough.
template <typename Unit>
std::int64_t diagonal_route(const Unit* pattern, int pattern_length, const Unit* text,
                            int text_length, FinishingRoute& route) {
  constexpr int kRowsPerSegment = 64;
  const int paired = std::min(pattern_length, text_length);
  std::int64_t cost = 0;
  for (int from = 0; from < paired; from += kRowsPerSegment) {
    const int length = std::min(kRowsPerSegment, paired - from);
    std::int64_t mismatches = 0;
    for (int i = from; i < from + length; ++i) mismatches += pattern[i] != text[i] ? 1 : 0;
    route.add_run(from, from, length, cost, mismatches);
    cost += mismatches;
  }
  route.add_run(paired, paired, 0, cost);
  cost += std::max(pattern_length, text_length) - paired;
  route.end(pattern_length, text_length, cost);
  return cost;
}

// The anchors of `pattern` against `text` under `shape`, chained: the
// windows found once in each side and equal there, in the longest chain
// whose positions rise in both (longest_chain), without its detours
// (without_detours); where each window ends.
template <typename Unit>
std::pmr::vector<Anchor> chained_anchors(const Unit* pattern, int pattern_length,
                                         const Unit* text, int text_length, WindowShape shape,
                                         std::pmr::memory_resource& memory) {
  const int window = shape.window();
  if (pattern_length < window || text_length < window) return std::pmr::vector<Anchor>(&memory);
  // Keys of the pattern's sampled windows, then where each ends in the
  // text, the text's windows kept in text order.
  WindowSamples pattern_samples(memory);
  WindowSamples text_samples(memory);
  // Room for about twice the samples content-chosen windows come to, so
  // that a scan mostly allocates once.
  pattern_samples.reserve(2 * (pattern_length >> shape.sample_bits) + 64);
  text_samples.reserve(2 * (text_length >> shape.sample_bits) + 64);
  sample_windows(pattern, pattern_length, text, text_length, shape, pattern_samples,
                 text_samples);
  KeyTable table((pattern_length >> shape.sample_bits) + 64, memory);
  for (std::size_t k = 0; k < pattern_samples.keys.size(); ++k) {
    KeySeen* seen = table.find_or_add(pattern_samples.keys[k]);
    if (seen == nullptr) continue;
    seen->pattern_end =
        seen->pattern_end == KeySeen::kNone ? pattern_samples.ends[k] : KeySeen::kMany;
  }
  struct Candidate {
    const KeySeen* seen;
    int text_end;
  };
  std::pmr::vector<Candidate> candidates(&memory);
  candidates.reserve(text_samples.keys.size());
  for (std::size_t k = 0; k < text_samples.keys.size(); ++k) {
    KeySeen* seen = table.find(text_samples.keys[k]);
    if (seen == nullptr || seen->pattern_end == KeySeen::kMany) continue;
    const int end = text_samples.ends[k];
    seen->text_end = seen->text_end == KeySeen::kNone ? end : KeySeen::kMany;
    candidates.push_back({seen, end});
  }
  // Anchors, in text order: windows found once in each side, and equal
  // there (a key may stand for two windows).
  std::pmr::vector<Anchor> anchors(&memory);
  anchors.reserve(candidates.size());
  for (const Candidate& candidate : candidates) {
    if (candidate.seen->text_end != candidate.text_end) continue;
    const int pattern_end = candidate.seen->pattern_end;
    if (std::equal(pattern + pattern_end - window + 1, pattern + pattern_end + 1,
                   text + candidate.text_end - window + 1)) {
      anchors.push_back({pattern_end, candidate.text_end});
    }
  }
  return without_detours(longest_chain(anchors, memory), pattern_length, text_length, window,
                         memory);
}

// The bytes that the chained anchors of `elements` elements in all take
// under `shape`, when the windows sampled come to about their expected
// share: the samples of both sides (twice that share reserved, 8 bytes
// each), the key table (at most four slots of 12 bytes a pattern sample)
// and the candidates, anchors, chain and the chain without its detours (at
// most 68 bytes a text sample), with room to spare. More samples only take
// more.
inline std::size_t chain_scratch_bytes(std::size_t elements, WindowShape shape) {
  return (elements * 104 >> shape.sample_bits) + 8192;
}

// The walk along chained anchors, which adds up the bound and leaves the
// alignment in the route: each anchor's run of equal elements grows back
// into its gap and on past its window, and each gap is paid for as
// anchored_upper_bound says. Gaps come in order along both sides, and so
// do the runs the route takes.
template <typename Unit, typename GapDistance, typename GapSteps, typename Work>
class AnchoredWalk {
 public:
  AnchoredWalk(const Unit* pattern, const Unit* text, int text_length,
               std::int64_t gap_steps_left, GapDistance& gap_distance, GapSteps& gap_steps,
               FinishingRoute& route, std::pmr::memory_resource& memory, Work work)
      : gap_steps_left(gap_steps_left),
        pattern_(pattern),
        text_(text),
        text_length_(text_length),
        gap_distance_(gap_distance),
        gap_steps_(gap_steps),
        route_(route),
        memory_(memory),
        work_(work) {}

  // Walks the anchors of `chain`, of windows of `window` elements, whose
  // ends count from (p_from, t_from), from there to (p_to, t_to); runs
  // stop there. Gaps may be walked along their own anchors when
  // `may_walk_gaps`, the pair's gaps; a walked gap's own gaps are not.
  void walk(const std::pmr::vector<Anchor>& chain, int window, int p_from, int t_from, int p_to,
            int t_to, bool may_walk_gaps) {
    // (matched_p, matched_t) is where the last run ended.
    int matched_p = p_from;
    int matched_t = t_from;
    for (const Anchor& anchor : chain) {
      // The window's start, moved along its diagonal past what the last
      // run matched.
      const int p_end = p_from + anchor.pattern_end;
      int p = p_end - window + 1;
      int t = t_from + anchor.text_end - window + 1;
      const int overlap = std::max({matched_p - p, matched_t - t, 0});
      p += overlap;
      t += overlap;
      if (p > p_end) continue;
      const int back =
          suffix_length(pattern_ + p, text_ + t, std::min(p - matched_p, t - matched_t));
      p -= back;
      t -= back;
      pay_gap(matched_p, p - matched_p, matched_t, t - matched_t, may_walk_gaps);
      const int run = prefix_length(pattern_ + p, text_ + t, std::min(p_to - p, t_to - t));
      route_.add_run(p, t, run, bound);
      matched_p = p + run;
      matched_t = t + run;
    }
    pay_gap(matched_p, p_to - matched_p, matched_t, t_to - matched_t, may_walk_gaps);
  }

  // Word steps the gaps may still take, and the bound and its rough part
  // so far.
  std::int64_t gap_steps_left;
  std::int64_t bound = 0;
  std::int64_t unmeasured = 0;

 private:
  void pay_gap(int p, int p_size, int t, int t_size, bool may_walk_gaps) {
    const int shorter = std::min(p_size, t_size);
    const int longer = std::max(p_size, t_size);
    if (shorter == 0) {
      bound += longer;
      return;
    }
    if (shorter == 1) {
      // One element against `longer`: all but one of them cost one, and
      // that one too unless it equals the single element.
      const Unit single = p_size == 1 ? pattern_[p] : text_[t];
      const Unit* other = p_size == 1 ? text_ + t : pattern_ + p;
      bound += longer - (std::find(other, other + longer, single) != other + longer ? 1 : 0);
      return;
    }
    const int edits = few_edits_looked_for(longer);
    const int difference = t_size - p_size;
    if (std::abs(difference) <= edits &&
        few_edits_steps_at_most(edits, difference, shorter) <= gap_steps_left) {
      const FewEdits few = few_edits_distance(pattern_ + p, p_size, text_ + t, t_size, edits);
      gap_steps_left -= few.steps;
      work_.add(few.steps);
      if (few.distance >= 0) {
        bound += few.distance;
        return;
      }
    }
    // A gap of the pair (not one within a walked gap) of more than a block
    // a side is first walked along its own anchors, which costs about a
    // scan of it, where its exact distance costs about a pass over its
    // whole matrix: on revisions the walk costs the gap's distance for
    // three gaps in four, and all of them 3% more. A narrower gap is
    // walked so only when it cannot be measured.
    const bool walks_first = shorter > kRowsPerBlock;
    if (may_walk_gaps && walks_first && walk_first(p, p_size, t, t_size)) return;
    if (may_measure(shorter, longer)) {
      bound += measure(p, p_size, t, t_size);
      return;
    }
    if (may_walk_gaps && !walks_first && shorter >= 2 * kGapWindows.window() &&
        walk_own_anchors(p, p_size, t, t_size)) {
      return;
    }
    bound += longer;
    unmeasured += longer;
  }

  // Whether the gap's exact distance may be asked for: its shorter side has
  // at most kExactGapElements, it is no longer than 1 / kGapShareOfText of
  // the text, and the word steps left pay for it.
  bool may_measure(int shorter, int longer) const {
    return shorter <= kExactGapElements &&
           std::int64_t{longer} * kGapShareOfText <= text_length_ &&
           gap_steps_(shorter, longer) <= gap_steps_left;
  }
  int measure(int p, int p_size, int t, int t_size) {
    gap_steps_left -= gap_steps_(std::min(p_size, t_size), std::max(p_size, t_size));
    return gap_distance_(p, p_size, t, t_size);
  }

  // Walks the gap along its own anchors (walk_own_anchors); false when it
  // has none. A walk that paid for most of the gap beyond its length
  // difference (kMostlyRewrittenFifths) crossed a passage mostly
  // rewritten, where windows of 16 that two passages share by chance lead
  // it astray: such a gap is measured too, where it may be, and the lesser
  // kept, with its runs in the route or none.
  bool walk_first(int p, int p_size, int t, int t_size) {
    const std::int64_t bound_before = bound;
    const std::int64_t unmeasured_before = unmeasured;
    const std::size_t runs_before = route_.runs();
    if (!walk_own_anchors(p, p_size, t, t_size)) return false;
    const int shorter = std::min(p_size, t_size);
    const int longer = std::max(p_size, t_size);
    const std::int64_t walked = bound - bound_before;
    if (5 * (walked - (longer - shorter)) > kMostlyRewrittenFifths * std::int64_t{shorter} &&
        may_measure(shorter, longer)) {
      const int distance = measure(p, p_size, t, t_size);
      if (distance < walked) {
        bound = bound_before + distance;
        unmeasured = unmeasured_before;
        route_.drop_runs_from(runs_before);
      }
    }
    return true;
  }

  // Walks the gap along the chain of its own anchors under kGapWindows,
  // its own gaps paid for without looking at them again; false, and
  // nothing walked, when it has none.
  bool walk_own_anchors(int p, int p_size, int t, int t_size) {
    // Its own scratch, given back once the gap is walked, so that the
    // many gaps of a long pair take no more at once than the largest.
    std::pmr::monotonic_buffer_resource scratch(
        chain_scratch_bytes(static_cast<std::size_t>(p_size) + t_size, kGapWindows), &memory_);
    const std::pmr::vector<Anchor> chain =
        chained_anchors(pattern_ + p, p_size, text_ + t, t_size, kGapWindows, scratch);
    if (chain.empty()) return false;
    walk(chain, kGapWindows.window(), p, t, p + p_size, t + t_size, false);
    return true;
  }

  const Unit* pattern_;
  const Unit* text_;
  int text_length_;
  GapDistance& gap_distance_;
  GapSteps& gap_steps_;
  FinishingRoute& route_;
  std::pmr::memory_resource& memory_;
  Work work_;
};

}  // namespace anchors_detail

// An upper bound of a distance and how much of it comes from gaps paid
// for by their longer side, which may lie far above their distance.
struct AnchoredBound {
  std::int64_t bound;
  std::int64_t unmeasured;
  // The word steps charged for the gaps: the looks for a few edits, what
  // they took, and the gaps measured, what gap_steps gives.
  std::int64_t gap_steps = 0;
};

// The upper bound described above for a pattern of `pattern_length` and a
// text of `text_length` elements, its vectors taken from `memory`. A gap of
// at least two elements a side is first looked at for a few edits
// (few_edits_looked_for), while the steps that may take fit in
// `gap_steps_left`; those it takes are counted in `work`. Failing that, a
// gap of more than a block a side is walked along its own anchors under
// kGapWindows, its own gaps paid for as here but not walked, and measured
// as well where the walk paid for most of it (kMostlyRewrittenFifths);
// failing that, or for a narrower gap, `gap_distance(pattern_begin,
// pattern_size, text_begin, text_size)` gives its exact distance; it is
// asked only for gaps whose shorter side has at most kExactGapElements,
// and only while the word steps such gaps take, at most
// blocks_of(shorter) x (1 + (shorter > 64)) x longer steps each, which
// `gap_steps(shorter, longer)` gives, fit in what is left. A narrower gap still unpaid for is walked
// along its own anchors too; what is still unpaid for then is paid for by
// its longer side. The alignment itself is left in `route`, an empty one.
template <typename Unit, typename GapDistance, typename GapSteps, typename Work = Uncounted>
AnchoredBound anchored_upper_bound(const Unit* pattern, int pattern_length, const Unit* text,
                                  int text_length, std::int64_t gap_steps_left,
                                  GapDistance gap_distance, GapSteps gap_steps,
                                  FinishingRoute& route, std::pmr::memory_resource& memory,
                                  Work work = {}) {
  const std::int64_t trivial = std::max(pattern_length, text_length);
  if (pattern_length < kAnchorWindow || text_length < kAnchorWindow) return {trivial, trivial};
  // The keys, anchors and chain of the pair live only here: one block for
  // all of them, so that their many vectors neither grow the heap and give
  // it back on every row nor fault in fresh pages.
  std::pmr::monotonic_buffer_resource scratch(
      anchors_detail::chain_scratch_bytes(
          static_cast<std::size_t>(pattern_length) + static_cast<std::size_t>(text_length),
          kPairWindows),
      &memory);
  const std::pmr::vector<anchors_detail::Anchor> chain = anchors_detail::chained_anchors(
      pattern, pattern_length, text, text_length, kPairWindows, scratch);
  // No window in common (periodic or unrelated texts), or an alignment no
  // better than none: the route is the diagonal instead, a bound whose
  // whole is rough.
  const auto diagonal_instead = [&](std::int64_t charged) -> AnchoredBound {
    route.clear();
    route.reserve(static_cast<std::size_t>(std::min(pattern_length, text_length)) / 64 + 2);
    const std::int64_t diagonal =
        anchors_detail::diagonal_route(pattern, pattern_length, text, text_length, route);
    return diagonal < trivial ? AnchoredBound{diagonal, diagonal, charged}
                              : AnchoredBound{trivial, trivial, charged};
  };
  if (chain.empty()) return diagonal_instead(0);

  anchors_detail::AnchoredWalk<Unit, GapDistance, GapSteps, Work> walk(
      pattern, text, text_length, gap_steps_left, gap_distance, gap_steps, route, memory, work);
  route.reserve(chain.size());
  walk.walk(chain, kAnchorWindow, 0, 0, pattern_length, text_length, true);
  route.end(pattern_length, text_length, walk.bound);
  const std::int64_t charged = gap_steps_left - walk.gap_steps_left;
  if (walk.bound >= trivial) return diagonal_instead(charged);
  return {walk.bound, walk.unmeasured, charged};
}

}  // namespace qorv::functor::kernel
