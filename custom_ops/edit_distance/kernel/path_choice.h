#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <type_traits>

#include "custom_ops/edit_distance/kernel/anchored_bound.h"
#include "custom_ops/edit_distance/kernel/bit_parallel_blocks.h"
#include "custom_ops/edit_distance/kernel/block_match_table.h"
#include "custom_ops/edit_distance/kernel/common_affix.h"
#include "custom_ops/edit_distance/kernel/diagonal_band.h"
#include "custom_ops/edit_distance/kernel/long_pair_search.h"
#include "custom_ops/edit_distance/kernel/pattern_ids.h"
#include "custom_ops/edit_distance/kernel/reversed_sides.h"
#include "custom_ops/edit_distance/kernel/sequence_slice.h"
#include "custom_ops/edit_distance/kernel/single_word_paths.h"
#include "custom_ops/edit_distance/kernel/step_count.h"
#include "custom_ops/edit_distance/kernel/unit_compare_match.h"
#include "custom_ops/edit_distance/kernel/unit_hash.h"
#include "custom_ops/edit_distance/kernel/window_match.h"
#include "custom_ops/edit_distance/kernel/word_match_table.h"
#include "custom_ops/edit_distance/memory/row_memory.h"
#include "custom_ops/edit_distance/processor/processor_builds.h"

// The Levenshtein distance with unit costs by bit-parallel columns, and
// which path serves a pair, read from the entry down:
//   sequence_distance   cuts the common prefix and suffix;
//   sides_distance      makes one side the pattern, whose rows the bit
//                       vectors hold: the longer when it fits one 64-bit
//                       word, else the shorter; the other side is the text,
//                       read one element per step;
//   slice_distance      long patterns of bytes or 16-bit units try the
//                       diagonal bands first (long_pair_search.h), with the
//                       anchored bound once the first has failed
//                       (bound_by_anchors), after which the passes may read
//                       both sides reversed (ReversedSides);
//   distance_by_kind    then the elements' kind chooses:
//   byte_distance       byte tables for one word, byte ids for blocks;
//   unit_distance       unit compares or unit tables for one word, the
//                       byte paths where every unit is below 256, a table
//                       per byte of the unit or unit ids for blocks;
//   equality_distance   any other element, through ids by equality;
//   block_distance_by_ids  a dense or a sparse table of the ids, and the
//                       passes over blocks (long_pair_search.h).
// docs/design.md gives the same choice as a table.
namespace qorv::functor::kernel {

// A dense block table gives way to the sparse one, whose size follows the
// pattern's length alone, beyond 8 MiB; and beyond 64 KiB already for a
// pattern of more than 256 distinct elements, whose table would mostly hold
// zeros: a table costs a call the time to clear it, and the process keeps
// some large blocks for later calls (row_memory.h). Up to 256 distinct
// elements, as in every pattern of bytes, a dense table takes at most
// about four words an element, and a pass over blocks reads its words
// where they lie: on revisions of source files and prose of 3,000 to
// 25,000 bytes, 65 to 105 of them distinct, a pass over a dense table took
// 0.83 of the time over a sparse one (geometric mean), the table's build
// and clearing included, and about as long from 300,000 bytes on.
inline constexpr std::size_t kDenseTableWordLimit = std::size_t{1} << 20;
inline constexpr std::size_t kLargeAlphabetWordLimit = std::size_t{1} << 13;
inline constexpr std::uint32_t kSmallAlphabetIds = 257;
// A table per byte of a 16-bit unit (BytePlaneTable) serves patterns of
// up to 1 MiB of it: with 3,000 CJK characters, patterns of up to about
// 31,000 units. It costs a long pattern less than ids from a hash table
// do, and large blocks come from cached mappings (row_memory.h), which
// neither fault again nor stay with the thread.
inline constexpr std::size_t kPlaneTableWordLimit = std::size_t{1} << 17;

template <typename T, typename Work = Uncounted>
int sequence_distance(const T& a, const T& b, Work work = {});
template <typename T, typename Work = Uncounted>
int sides_distance(const SequenceSlice<T>& a, const SequenceSlice<T>& b, Work work = {});
template <typename Slice, typename Work = Uncounted>
int slice_distance(const Slice& pattern, const Slice& text, Work work = {});
template <typename Slice, typename Work = Uncounted>
int distance_by_kind(const Slice& pattern, const Slice& text, LongPairSearch& search,
                     Work work = {});
template <typename Slice, typename Work = Uncounted>
[[gnu::always_inline]] inline int byte_distance(const Slice& pattern, const Slice& text,
                                                LongPairSearch& search, Work work = {});
template <typename Slice, typename Work = Uncounted>
int unit_distance(const Slice& pattern, const Slice& text, LongPairSearch& search,
                  Work work = {});
template <typename Slice>
int compared_unit_distance(const Slice& pattern, const Slice& text);
template <typename Slice, typename Work = Uncounted>
int equality_distance(const Slice& pattern, const Slice& text, Work work = {});
template <typename Slice, typename Ids, typename Work = Uncounted>
int block_distance_by_ids(const Slice& pattern, const Slice& text, const Ids& ids,
                          LongPairSearch& search, Work work = {});

// Distance between two sequences of at most 2,147,483,647 elements each;
// the tables of long patterns take their memory from memory::row_memory().
template <typename T, typename Work>
int sequence_distance(const T& a, const T& b, Work work) {
  const auto [prefix, suffix] = common_prefix_and_suffix(a, b);
  return sides_distance(SequenceSlice<T>(a, prefix, static_cast<int>(a.size()) - prefix - suffix),
                        SequenceSlice<T>(b, prefix, static_cast<int>(b.size()) - prefix - suffix),
                        work);
}

// Distance between two slices, whatever they share at their ends: for
// callers that have cut the common prefix and suffix already, or most of
// it, and would pay more for looking again than for what it would save.
template <typename T, typename Work>
int sides_distance(const SequenceSlice<T>& a, const SequenceSlice<T>& b, Work work) {
  const bool a_is_shorter = a.size() <= b.size();
  const SequenceSlice<T>& shorter = a_is_shorter ? a : b;
  const SequenceSlice<T>& longer = a_is_shorter ? b : a;
  if (shorter.size() == 0) return longer.size();
  // One word holds both sides' rows: the longer side becomes the pattern,
  // so that the loop runs once per element of the shorter side.
  return longer.size() <= kSingleWordPatternLength ? slice_distance(longer, shorter, work)
                                                   : slice_distance(shorter, longer, work);
}

// Distance between two non-empty slices; a pattern of more than 64
// elements is not longer than the text. Long sides of bytes or 16-bit
// units first try the diagonal bands (diagonal_tries), which need no table
// of the pattern; when they do not settle the distance, the passes over
// blocks go on from what they proved (LongPairSearch). Where the anchored
// bound's route pays most of its cost late, the passes after it read both
// sides reversed (ReversedSides): a pass that narrows keeps its width until
// the edits it meets have used up its slack, so it costs least where it
// meets them first.
template <typename Slice, typename Work>
int slice_distance(const Slice& pattern, const Slice& text, Work work) {
  using Element = typename Slice::Element;
  LongPairSearch search(pattern.size(), text.size());
  // The alignment of the anchored bound, which the search's passes follow
  // to tighten their limits.
  FinishingRoute route(memory::row_memory());
  if constexpr (kMatchesWindows<Element>) {
    if (pattern.size() > kDiagonalBandFrom) {
      std::optional<ReversedSides<Slice>> reversed;
      const auto find_bound = [&](std::int64_t gap_words) {
        bound_by_anchors(pattern, text, search, route, gap_words, work);
        if (route.empty() || !route.costs_mostly_late()) {
          return PassSides<Element>{&pattern[0], &text[0]};
        }
        reversed.emplace(pattern, text);
        route.mirror();
        return PassSides<Element>{&reversed->pattern()[0], &reversed->text()[0]};
      };
      const int distance = diagonal_tries(search, PassSides<Element>{&pattern[0], &text[0]},
                                          pattern.size(), text.size(), work, find_bound);
      if (distance >= 0) return distance;
      if (reversed) return distance_by_kind(reversed->pattern(), reversed->text(), search, work);
    }
  }
  return distance_by_kind(pattern, text, search, work);
}

// The distance by the paths each kind of element has, from where `search`
// left off.
template <typename Slice, typename Work>
int distance_by_kind(const Slice& pattern, const Slice& text, LongPairSearch& search,
                     Work work) {
  using Element = typename Slice::Element;
  if constexpr (std::is_integral_v<Element> && sizeof(Element) == 1) {
    return byte_distance(pattern, text, search, work);
  } else if constexpr (std::is_integral_v<Element>) {
    return unit_distance(pattern, text, search, work);
  } else {
    return equality_distance(pattern, text, work);
  }
}

// Gives `search` the upper bound of anchored_upper_bound, its gaps measured
// by this file's own paths within as many word steps as a band of
// `gap_words` words takes: the search's budget pays for them
// (docs/design.md).
template <typename Slice, typename Work>
void bound_by_anchors(const Slice& pattern, const Slice& text, LongPairSearch& search,
                      FinishingRoute& route, std::int64_t gap_words, Work work) {
  // A gap of one word takes a step per element of its longer side; a
  // longer gap, of at most kExactGapElements, its try and its pass.
  const auto gap_steps = [](int shorter, int longer) {
    return shorter <= kSingleWordPatternLength
               ? std::int64_t{longer}
               : 2 * std::int64_t{blocks_of(shorter)} * longer;
  };
  // A gap's exact distance by this file's own paths. A gap of one word
  // counts its steps here, as the single-word paths count none.
  const auto gap_distance = [&](int p, int p_size, int t, int t_size) {
    const int shorter = std::min(p_size, t_size);
    const int longer = std::max(p_size, t_size);
    if (shorter <= kSingleWordPatternLength) {
      work.add(longer <= kSingleWordPatternLength ? shorter : longer);
    }
    return sides_distance(pattern.slice(p, p_size), text.slice(t, t_size), work);
  };
  const std::int64_t gap_steps_left = gap_words * text.size();
  const AnchoredBound bound =
      anchored_upper_bound(&pattern[0], pattern.size(), &text[0], text.size(), gap_steps_left,
                           gap_distance, gap_steps, route, memory::row_memory(), work);
  search.take_bound(bound, route);
}

// Bytes: a table of the pattern's bytes for one word, byte ids for blocks.
template <typename Slice, typename Work>
[[gnu::always_inline]] inline int byte_distance(const Slice& pattern, const Slice& text,
                                                LongPairSearch& search, Work work) {
  // Narrower vectors make a smaller table, which is cheaper to clear.
  using ShortTable = ByteTable<std::uint16_t>;
  if (pattern.size() <= ShortTable::kMaxPatternLength) {
    const ShortTable table(pattern, text);
    return word_distance(pattern, text, table.lookup());
  }
  if (pattern.size() <= kSingleWordPatternLength) {
    const ByteTable<std::uint64_t> table(pattern, text);
    return word_distance(pattern, text, table.lookup());
  }
  return block_distance_by_ids(pattern, text, ByteIds(pattern), search, work);
}

// Whether every unit of both slices is below 256.
template <typename Slice>
bool all_below_256(const Slice& pattern, const Slice& text) {
  for (int i = 0; i < pattern.size(); ++i) {
    if (!is_below_256(pattern[i])) return false;
  }
  for (int j = 0; j < text.size(); ++j) {
    if (!is_below_256(text[j])) return false;
  }
  return true;
}

// Integral elements wider than a byte. 16-bit units against a pattern of
// at most 64 take compared_unit_distance where the target compares them.
// Otherwise, where all units of both sides lie below 256, as in Latin-1
// text, the byte tables serve them; failing that, the
// pattern takes a table per byte of the unit (see UnitTable and
// BytePlaneTable), and a pattern too long for those (a plane table over
// kPlaneTableWordLimit words) ids from a small hash table built for it.
template <typename Slice, typename Work>
int unit_distance(const Slice& pattern, const Slice& text, LongPairSearch& search,
                  Work work) {
  using Unit = typename Slice::Element;
  if constexpr (kComparesUnits<Unit>) {
    if (pattern.size() <= kSingleWordPatternLength) {
      return compared_unit_distance(pattern, text);
    }
  }
  if (all_below_256(pattern, text)) {
    return byte_distance(pattern, text, search, work);
  }
  if (pattern.size() <= kSingleWordPatternLength) {
    return unit_table_distance(pattern, text);
  }
  using PlaneTable = BytePlaneTable<Unit>;
  const typename PlaneTable::Layout layout(pattern);
  if (layout.words(pattern.size()) <= kPlaneTableWordLimit) {
    std::pmr::memory_resource& resource = memory::row_memory();
    PlaneTable table(pattern, layout, resource);
    BlockWords words(table, [&text](int j) { return text[j]; });
    return block_distance(pattern.size(), text.size(), words, resource, search, work);
  }
  return block_distance_by_ids(pattern, text, UnitIds<Unit>(pattern, memory::row_memory()),
                               search, work);
}

// 16-bit units against a pattern of at most 64, where the target compares
// units eight at a time. A text no longer than a short pattern meets it by
// comparisons (UnitCompare), which cost more per text unit than a table's
// lookup but nothing before the first; up to 32 units eight to a register,
// up to 64 sixteen to one where the processor has AVX2, which also serves
// the shorter patterns with fewer instructions per step. Other pairs take a
// unit table, units below 256 too: it costs them less than a scan of both
// sides for the byte table would.
template <typename Slice>
int compared_unit_distance(const Slice& pattern, const Slice& text) {
  using Unit = typename Slice::Element;
  using HalfWord = UnitCompare<Unit, 16>;
  using Word = UnitCompare<Unit, 32>;
  if (text.size() <= pattern.size()) {
    if (pattern.size() <= HalfWord::kMaxPatternLength) {
      return unit_compare_distance<HalfWord>(pattern, text);
    }
    if (pattern.size() <= Word::kMaxPatternLength) {
      return unit_compare_distance<Word>(pattern, text);
    }
    // By AVX2 where the processor has it, else by the unit tables.
    return processor::picked_build<&wide_unit_compare_builds<Slice>>()(pattern, text);
  }
  return unit_table_distance(pattern, text);
}

// Any other element, through ids given by equality with the pattern's
// elements.
template <typename Slice, typename Work>
int equality_distance(const Slice& pattern, const Slice& text, Work work) {
  using Ids = EqualityIds<typename Slice::Element>;
  const Ids ids(pattern);
  if (pattern.size() <= kSingleWordPatternLength) {
    const IdTable<Ids> table(pattern, ids);
    return word_distance(pattern, text, table.lookup());
  }
  LongPairSearch search(pattern.size(), text.size());
  return block_distance_by_ids(pattern, text, ids, search, work);
}

inline bool dense_table_fits(int pattern_length, std::uint32_t ids) {
  const std::size_t words = DenseTable::words_for(pattern_length, ids);
  return words <= (ids <= kSmallAlphabetIds ? kDenseTableWordLimit : kLargeAlphabetWordLimit);
}

// A pattern of more than 64 elements, through any pattern ids.
template <typename Slice, typename Ids, typename Work>
int block_distance_by_ids(const Slice& pattern, const Slice& text, const Ids& ids,
                          LongPairSearch& search, Work work) {
  std::pmr::memory_resource& resource = memory::row_memory();
  const auto id_of = [&ids, &text](int j) { return ids(text[j]); };
  if (dense_table_fits(pattern.size(), ids.size())) {
    const DenseTable table(pattern, ids, resource);
    BlockWords words(table, id_of);
    return block_distance(pattern.size(), text.size(), words, resource, search, work);
  }
  SparseTable table(pattern, ids, resource);
  BlockWords words(table, id_of);
  return block_distance(pattern.size(), text.size(), words, resource, search, work);
}

}  // namespace qorv::functor::kernel
