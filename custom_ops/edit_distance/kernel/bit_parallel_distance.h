#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <type_traits>

#include "custom_ops/edit_distance/kernel/bit_parallel_blocks.h"
#include "custom_ops/edit_distance/kernel/bit_parallel_column.h"
#include "custom_ops/edit_distance/kernel/block_match_table.h"
#include "custom_ops/edit_distance/kernel/common_affix.h"
#include "custom_ops/edit_distance/kernel/diagonal_band.h"
#include "custom_ops/edit_distance/kernel/pattern_ids.h"
#include "custom_ops/edit_distance/kernel/sequence_slice.h"
#include "custom_ops/edit_distance/kernel/unit_compare_match.h"
#include "custom_ops/edit_distance/kernel/unit_hash.h"
#include "custom_ops/edit_distance/kernel/wide_unit_compare.h"
#include "custom_ops/edit_distance/kernel/word_match_table.h"
#include "custom_ops/edit_distance/memory/row_memory.h"
#include "custom_ops/edit_distance/processor/processor_features.h"

// The Levenshtein distance with unit costs by bit-parallel columns. Once
// the common prefix and suffix are gone, one sequence is the pattern, whose
// rows the bit vectors hold, and the other the text, read one element per
// step: the longer one is the pattern when it fits one 64-bit word, else
// the shorter one.
namespace qorv::functor::kernel {

// A dense block table gives way to the sparse one, whose size follows the
// pattern's length alone, beyond 8 MiB; and beyond 64 KiB already for a
// pattern of more than 64 distinct elements, whose table would mostly hold
// zeros: a table costs a call the time to clear it, and the process keeps
// some large blocks for later calls (row_memory.h).
inline constexpr std::size_t kDenseTableWordLimit = std::size_t{1} << 20;
inline constexpr std::size_t kLargeAlphabetWordLimit = std::size_t{1} << 13;
inline constexpr std::uint32_t kSmallAlphabetIds = 65;
// A table per byte of a 16-bit unit (BytePlaneTable) serves patterns of
// up to 1 MiB of it: with 3,000 CJK characters, patterns of up to about
// 31,000 units. It costs a long pattern less than ids from a hash table
// do, and large blocks come from cached mappings (row_memory.h), which
// neither fault again nor stay with the thread.
inline constexpr std::size_t kPlaneTableWordLimit = std::size_t{1} << 17;

inline bool dense_table_fits(int pattern_length, std::uint32_t ids) {
  const std::size_t words = DenseTable::words_for(pattern_length, ids);
  return words <= (ids <= kSmallAlphabetIds ? kDenseTableWordLimit : kLargeAlphabetWordLimit);
}

template <typename Slice, typename Lookup>
[[gnu::always_inline]] inline int word_distance(const Slice& pattern, const Slice& text,
                                                Lookup lookup) {
  return single_word_distance(pattern.size(), text.size(),
                              [lookup, &text](int j) { return lookup(text[j]); });
}

// A pattern of more than 64 elements, through any pattern ids.
template <typename Slice, typename Ids, typename Work = Uncounted>
int block_distance_by_ids(const Slice& pattern, const Slice& text, const Ids& ids,
                          const BlockStart& start = {}, Work work = {}) {
  std::pmr::memory_resource& resource = memory::row_memory();
  const auto id_of = [&ids, &text](int j) { return ids(text[j]); };
  if (dense_table_fits(pattern.size(), ids.size())) {
    const DenseTable table(pattern, ids, resource);
    BlockWords words(table, id_of);
    return block_distance(pattern.size(), text.size(), words, resource, start, work);
  }
  SparseTable table(pattern, ids, resource);
  BlockWords words(table, id_of);
  return block_distance(pattern.size(), text.size(), words, resource, start, work);
}

template <typename Slice, typename Work = Uncounted>
[[gnu::always_inline]] inline int byte_distance(const Slice& pattern, const Slice& text,
                                                const BlockStart& start = {}, Work work = {}) {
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
  return block_distance_by_ids(pattern, text, ByteIds(pattern), start, work);
}

template <typename Slice, typename Work = Uncounted>
int equality_distance(const Slice& pattern, const Slice& text, Work work = {}) {
  using Ids = EqualityIds<typename Slice::Element>;
  const Ids ids(pattern);
  if (pattern.size() <= kSingleWordPatternLength) {
    const IdTable<Ids> table(pattern, ids);
    return word_distance(pattern, text, table.lookup());
  }
  return block_distance_by_ids(pattern, text, ids, BlockStart{}, work);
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

// Integral units against a pattern of at most 64, by a table per byte of
// the unit (UnitTable), on the stack.
template <typename Slice>
int unit_table_distance(const Slice& pattern, const Slice& text) {
  using Unit = typename Slice::Element;
  using ShortTable = UnitTable<std::uint16_t, Unit>;
  if (pattern.size() <= ShortTable::kMaxPatternLength) {
    const ShortTable table(pattern, text);
    return word_distance(pattern, text, table.lookup());
  }
  const UnitTable<std::uint64_t, Unit> table(pattern, text);
  return word_distance(pattern, text, table.lookup());
}

#if defined(__x86_64__)
// The AVX2 build of unit_compare_distance, for where the processor has it
// (processor::features().avx2): there a text unit is broadcast to a register in
// one instruction, where SSE2 takes three.
template <typename Match, typename Slice>
__attribute__((target("avx2"))) int avx2_compared_distance(const Slice& pattern,
                                                           const Slice& text) {
  const Match match(pattern);
  return word_distance(pattern, text, match.lookup());
}

// 16-bit units against a pattern of at most 64 and no shorter than the
// text, by WideUnitCompare; only where processor::features().avx2. This function
// and the lookup it hands the column loop are compiled for AVX2, so that
// the comparisons are inlined into the loop.
template <typename Slice>
__attribute__((target("avx2"))) int wide_compared_distance(const Slice& pattern,
                                                           const Slice& text) {
  const WideUnitCompare<typename Slice::Element> match(pattern);
  return single_word_distance(
      pattern.size(), text.size(),
      [&match, &text ](int j) __attribute__((target("avx2"))) { return match(text[j]); });
}
#endif

// word_distance by a UnitCompare of type Match, in its AVX2 build where the
// processor has it.
template <typename Match, typename Slice>
int unit_compare_distance(const Slice& pattern, const Slice& text) {
#if defined(__x86_64__)
  if (processor::features().avx2) {
    return avx2_compared_distance<Match>(pattern, text);
  }
#endif
  const Match match(pattern);
  return word_distance(pattern, text, match.lookup());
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
#if defined(__x86_64__)
    if (processor::features().avx2) {
      return wide_compared_distance(pattern, text);
    }
#endif
  }
  return unit_table_distance(pattern, text);
}

// Integral elements wider than a byte. 16-bit units against a pattern of
// at most 64 take compared_unit_distance where the target compares them.
// Otherwise, where all units of both sides lie below 256, as in Latin-1
// text, the byte tables serve them; failing that, the
// pattern takes a table per byte of the unit (see UnitTable and
// BytePlaneTable), and a pattern too long for those (a plane table over
// kPlaneTableWordLimit words) ids from a small hash table built for it.
template <typename Slice, typename Work = Uncounted>
int unit_distance(const Slice& pattern, const Slice& text, const BlockStart& start = {},
                  Work work = {}) {
  using Unit = typename Slice::Element;
  if constexpr (kComparesUnits<Unit>) {
    if (pattern.size() <= kSingleWordPatternLength) {
      return compared_unit_distance(pattern, text);
    }
  }
  if (all_below_256(pattern, text)) {
    return byte_distance(pattern, text, start, work);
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
    return block_distance(pattern.size(), text.size(), words, resource, start, work);
  }
  return block_distance_by_ids(
      pattern, text, UnitIds<Unit>(pattern, memory::row_memory()), start, work);
}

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

// Distance between two non-empty slices; a pattern of more than 64
// elements is not longer than the text. Long sides of bytes or 16-bit
// units first try the diagonal bands (diagonal_tries), which find any
// distance up to 1,023 with no table of the pattern; when they do not, the
// passes over blocks start from what they found.
template <typename Slice, typename Work = Uncounted>
int slice_distance(const Slice& pattern, const Slice& text, Work work = {}) {
  using Element = typename Slice::Element;
  BlockStart start;
  if constexpr (kMatchesWindows<Element>) {
    if (pattern.size() > kDiagonalBandFrom) {
      const DiagonalTries tries =
          diagonal_tries(&pattern[0], pattern.size(), &text[0], text.size(), work);
      if (tries.distance >= 0) return tries.distance;
      start = tries.start;
    }
  }
  if constexpr (std::is_integral_v<Element> && sizeof(Element) == 1) {
    return byte_distance(pattern, text, start, work);
  } else if constexpr (std::is_integral_v<Element>) {
    return unit_distance(pattern, text, start, work);
  } else {
    return equality_distance(pattern, text, work);
  }
}

// Distance between two slices, whatever they share at their ends: for
// callers that have cut the common prefix and suffix already, or most of
// it, and would pay more for looking again than for what it would save.
template <typename T, typename Work = Uncounted>
int sides_distance(const SequenceSlice<T>& a, const SequenceSlice<T>& b, Work work = {}) {
  const bool a_is_shorter = a.size() <= b.size();
  const SequenceSlice<T>& shorter = a_is_shorter ? a : b;
  const SequenceSlice<T>& longer = a_is_shorter ? b : a;
  if (shorter.size() == 0) return longer.size();
  // One word holds both sides' rows: the longer side becomes the pattern,
  // so that the loop runs once per element of the shorter side.
  return longer.size() <= kSingleWordPatternLength ? slice_distance(longer, shorter, work)
                                                        : slice_distance(shorter, longer, work);
}

// Distance between two sequences of at most 2,147,483,647 elements each;
// the tables of long patterns take their memory from memory::row_memory().
template <typename T, typename Work = Uncounted>
int sequence_distance(const T& a, const T& b, Work work = {}) {
  const auto [prefix, suffix] = common_prefix_and_suffix(a, b);
  return sides_distance(SequenceSlice<T>(a, prefix, static_cast<int>(a.size()) - prefix - suffix),
                        SequenceSlice<T>(b, prefix, static_cast<int>(b.size()) - prefix - suffix),
                        work);
}

}  // namespace qorv::functor::kernel
