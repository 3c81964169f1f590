#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "custom_ops/edit_distance/kernel/bit_parallel_column.h"
#include "custom_ops/edit_distance/kernel/unit_compare_match.h"
#include "custom_ops/edit_distance/kernel/wide_unit_compare.h"
#include "custom_ops/edit_distance/kernel/word_match_table.h"
#include "custom_ops/edit_distance/processor/processor_builds.h"
#include "custom_ops/edit_distance/processor/processor_features.h"

// The distance of a pattern of at most 64 elements, whose rows one 64-bit
// word holds, by each kind of match vector: a lookup into a table of the
// pattern, or compares of a text element with the pattern's elements.
// path_choice.h says which pair takes which.
namespace qorv::functor::kernel {

template <typename Slice, typename Lookup>
[[gnu::always_inline]] inline int word_distance(const Slice& pattern, const Slice& text,
                                                Lookup lookup) {
  return single_word_distance(pattern.size(), text.size(),
                              [lookup, &text](int j) { return lookup(text[j]); });
}

// Integral units against a pattern of at most 64, by a table per byte of
// the unit (UnitTable), on the stack. Narrower vectors make a smaller
// table, which is cheaper to clear.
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

// A build of a single-word distance for one instruction set, and whether
// this processor runs it.
template <typename Slice>
using SingleWordBuild = processor::Build<int (*)(const Slice&, const Slice&)>;

// word_distance by a UnitCompare of type Match, as the target's baseline
// (SSE2 on x86-64) compiles it.
template <typename Match, typename Slice>
int baseline_compared_distance(const Slice& pattern, const Slice& text) {
  const Match match(pattern);
  return word_distance(pattern, text, match.lookup());
}

#if defined(__x86_64__)
// The AVX2 build of the same: there a text unit is broadcast to a register
// in one instruction, where SSE2 takes three.
template <typename Match, typename Slice>
__attribute__((target("avx2"))) int avx2_compared_distance(const Slice& pattern,
                                                           const Slice& text) {
  const Match match(pattern);
  return word_distance(pattern, text, match.lookup());
}

// 16-bit units against a pattern of at most 64 and no shorter than the
// text, by WideUnitCompare, which needs AVX2. This function and the lookup
// it hands the column loop are compiled for AVX2, so that the comparisons
// are inlined into the loop.
template <typename Slice>
__attribute__((target("avx2"))) int wide_compared_distance(const Slice& pattern,
                                                           const Slice& text) {
  const WideUnitCompare<typename Slice::Element> match(pattern);
  return single_word_distance(
      pattern.size(), text.size(),
      [&match, &text ](int j) __attribute__((target("avx2"))) { return match(text[j]); });
}
#endif

// How many builds of the unit compares there are for this target.
#if defined(__x86_64__)
inline constexpr std::size_t kUnitCompareBuilds = 2;
inline constexpr std::size_t kWideUnitCompareBuilds = 2;
#else
inline constexpr std::size_t kUnitCompareBuilds = 1;
inline constexpr std::size_t kWideUnitCompareBuilds = 1;
#endif

// The builds of word_distance by a UnitCompare of type Match, widest
// registers first: the table that unit_compare_distance picks from and the
// tests run.
template <typename Match, typename Slice>
std::array<SingleWordBuild<Slice>, kUnitCompareBuilds> unit_compare_builds() {
#if defined(__x86_64__)
  return {{
      {"avx2", processor::features().avx2, &avx2_compared_distance<Match, Slice>},
      {"baseline", true, &baseline_compared_distance<Match, Slice>},
  }};
#else
  return {{{"baseline", true, &baseline_compared_distance<Match, Slice>}}};
#endif
}

// The builds of the distance of a pattern of up to 64 units by
// WideUnitCompare, AVX2 alone; where the processor has no AVX2, the unit
// tables take the pair.
template <typename Slice>
std::array<SingleWordBuild<Slice>, kWideUnitCompareBuilds> wide_unit_compare_builds() {
#if defined(__x86_64__)
  return {{
      {"avx2", processor::features().avx2, &wide_compared_distance<Slice>},
      {"unit tables", true, &unit_table_distance<Slice>},
  }};
#else
  return {{{"unit tables", true, &unit_table_distance<Slice>}}};
#endif
}

// word_distance by a UnitCompare of type Match, in the widest build the
// processor runs.
template <typename Match, typename Slice>
int unit_compare_distance(const Slice& pattern, const Slice& text) {
  return processor::picked_build<&unit_compare_builds<Match, Slice>>()(pattern, text);
}

}  // namespace qorv::functor::kernel
