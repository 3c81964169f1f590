#pragma once

// The pattern sizes at which the search over long pairs
// (long_pair_search.h) changes what it does. The fuzz build defines
// SORVANE_SMALL_SEARCH_THRESHOLDS to lower them, so that pairs of a few
// hundred elements reach every width of diagonal band, the passes over
// blocks that narrow, and every hand-over between them; the library and
// the tests use the sizes below.
namespace qorv::functor::kernel {

#if defined(SORVANE_SMALL_SEARCH_THRESHOLDS)
inline constexpr int kTriesFrom = 128;
inline constexpr int kBlockEighthsPerDiagonalWord = 2;
#else
// Patterns of at most this many elements make one try over blocks that
// runs to its end; longer ones try diagonal bands, then passes over
// blocks that narrow and stop early.
inline constexpr int kTriesFrom = 1024;
// A diagonal band of k words is tried only while the pattern has at least
// this many eighths of a block per word, that is 8 blocks per word: for
// an unrelated pair, which every band gives up on within a few hundred
// columns, the tries then cost a few per cent of the pass over the whole
// matrix.
inline constexpr int kBlockEighthsPerDiagonalWord = 64;
#endif

}  // namespace qorv::functor::kernel
