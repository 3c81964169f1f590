#pragma once

// The library's internal size limits, as the row benchmark knows them:
// each with the last size within it, to be edited here when a limit moves.
// The long-row section times every kind of text just within and just past
// each limit (pairs of n units and pairs a unit longer) and names the limit
// beside them.

#include <optional>

#include "text_kinds.h"

namespace row_bench {

enum class LimitMeasure {
  kUnitsPerText,  // 16-bit units of each text of the pair
  // 64-unit blocks of the pattern, the shorter side once the common ends
  // are cut: of each text, for the pairs timed, which have texts of one
  // size and no common ends.
  kPatternBlocks,
  // 16-bit units of both texts together, the shorter of `shorter_units`.
  kUnitsPerPair,
  kBytesPerPair,  // UTF-8 bytes of both texts together
  // 64-bit words of the per-byte (plane) table of a pattern of 16-bit units
  // not all below 256: 64-unit blocks times (256 low-byte rows, one row of
  // zeros and one per high byte the pattern uses).
  kPlaneTableWords,
  // 64-bit words of a dense table over ids of a pattern's units, when it
  // has more than kSmallAlphabet distinct units: blocks times (an id per
  // distinct unit and one for all others).
  kIdTableWords,
  // 64-bit words of the dense table of a pattern of bytes, or of 16-bit
  // units all below 256 (letters in either mode): blocks times (distinct
  // bytes and one id for all others).
  kByteTableWords,
  // The same for a dense table over the ids of a pattern of at most
  // kSmallAlphabet distinct bytes or units: byte ids, or unit ids past
  // plane tables.
  kSmallAlphabetTableWords,
};

// Plane tables serve 16-bit patterns up to this many words (1 MiB); id
// tables, dense or sparse, only longer ones.
inline constexpr int kPlaneTableWordLimit = 131072;

// The most 64-unit blocks a pattern has without trying a diagonal band of
// `words` words: one block fewer than eight per word.
constexpr int last_blocks_without_band(int words) { return 8 * words - 1; }

struct SizeLimit {
  const char* name;  // what the limit is, as the benchmark's tables name it
  LimitMeasure measure;
  int last_within;
  int shorter_units = 0;  // for kUnitsPerPair
};

inline constexpr SizeLimit kSizeLimits[] = {
    {"one 64-bit word holds the rows (the one-word to two-word step)",
     LimitMeasure::kUnitsPerText, 64},
    {"texts decode on the stack", LimitMeasure::kUnitsPerText, 1024},
    {"one banded try, run to its end (longer patterns try diagonal bands "
     "of one and two words first, then bands that may stop early)",
     LimitMeasure::kUnitsPerText, 1024},
    // A diagonal band of k words (kDiagonalBandWidths in
    // kernel/diagonal_band.h) is tried only by patterns of at least 8k
    // blocks (kBlockEighthsPerDiagonalWord in kernel/search_thresholds.h):
    // one and two words from the limit above on, the wider ones past
    // these.
    {"diagonal bands of 3 words may be tried", LimitMeasure::kPatternBlocks,
     last_blocks_without_band(3)},
    {"diagonal bands of 4 words may be tried", LimitMeasure::kPatternBlocks,
     last_blocks_without_band(4)},
    {"diagonal bands of 5 words may be tried", LimitMeasure::kPatternBlocks,
     last_blocks_without_band(5)},
    {"diagonal bands of 6 words may be tried", LimitMeasure::kPatternBlocks,
     last_blocks_without_band(6)},
    {"diagonal bands of 7 words may be tried", LimitMeasure::kPatternBlocks,
     last_blocks_without_band(7)},
    {"diagonal bands of 8 words may be tried", LimitMeasure::kPatternBlocks,
     last_blocks_without_band(8)},
    {"diagonal bands of 16 words, the widest, may be tried",
     LimitMeasure::kPatternBlocks, last_blocks_without_band(16)},
    // kInlineAsciiBytes in utf8_distance.h: past it, two ASCII texts take
    // the byte distance out of line. Pairs of the other kinds change no
    // path at these sizes, and are timed so that a step there would show.
    {"two ASCII texts of up to 6 KiB together take the byte distance "
     "inline (texts of one size)",
     LimitMeasure::kBytesPerPair, 6 * 1024},
    {"two ASCII texts of up to 6 KiB together take the byte distance "
     "inline (a text of 1,024 units and a longer one)",
     LimitMeasure::kUnitsPerPair, 6 * 1024, 1024},
    // Blocks of 64 KiB or more come from the cache of mappings.
    {"per-byte (plane) tables of 16-bit units of 64 KiB or more, from "
     "mapped blocks",
     LimitMeasure::kPlaneTableWords, 8192},
    {"dense id tables of up to 64 KiB for more than 256 distinct units, "
     "then sparse ones (patterns past plane tables)",
     LimitMeasure::kIdTableWords, 8192},
    // Past kLongestUnits, timed with --long only.
    {"dense byte tables of 64 KiB or more, from mapped blocks",
     LimitMeasure::kByteTableWords, 8192},
    {"decoded texts of 64 KiB or more (with their padding), from mapped "
     "blocks",
     LimitMeasure::kUnitsPerText, 32735},
    {"per-byte (plane) tables, then id tables", LimitMeasure::kPlaneTableWords,
     kPlaneTableWordLimit},
    // kDenseTableWordLimit in kernel/path_choice.h: crossed at 2,485,504
    // units of letters, past any size timed.
    {"dense id tables of up to 8 MiB for at most 256 distinct units, then "
     "sparse ones",
     LimitMeasure::kSmallAlphabetTableWords, 1 << 20},
};

// Patterns of at most this many distinct units, whose ids with the one
// for all other units number 257 (kSmallAlphabetIds in
// kernel/path_choice.h), keep dense id tables up to the 8 MiB limit.
inline constexpr int kSmallAlphabet = 256;

// The sizes, in units per text, at which each UTF-8 kind is set against
// Latin rows of as many units.
inline constexpr int kLongSizes[] = {1024, 2048, 4096, 8192};
// Limits are timed where texts of up to this many units cross them; with
// --long, up to kLongestLimitUnits.
inline constexpr int kLongestUnits = 8192;
inline constexpr int kLongestLimitUnits = 32768;

// The last size at which a pair of `kind` (text_kinds.h) is within
// `limit`, when texts of `kind` of 1 to `longest_units` units meet it; the
// pair one unit longer (PairSize::next) is past it. Latin rows meet none
// but the limits of units per text and of pattern blocks.
std::optional<PairSize> last_size_within(const SizeLimit& limit,
                                         const TextKind& kind,
                                         int longest_units);

const char* measure_name(LimitMeasure measure);

}  // namespace row_bench
