// The cache of mappings behind the tables of long rows: a block given back
// serves the next request of its size class from any thread, what it keeps
// never exceeds its bound and follows the order of mapping_cache.h when
// full, and threads that take and give back blocks at once never share
// one.
#include "custom_ops/edit_distance/memory/mapping_cache.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace qorv::functor::memory {

// What these tests read of a cache beyond its interface; the library has
// no code for it.
struct MappingCacheTestAccess {
  // How many blocks of `bytes`, a power of two of at least a page, the
  // cache keeps now. A slot holds a page-aligned address with the base-2
  // logarithm of its block's bytes in the bits below the smallest page.
  static int kept_blocks(const MappingCache& cache, std::size_t bytes) {
    constexpr MappingCache::Slot kBelowPage = 4096 - 1;
    const auto size_class =
        static_cast<MappingCache::Slot>(__builtin_ctzll(bytes));
    int kept = 0;
    for (const std::atomic<MappingCache::Slot>& slot : cache.slots_) {
      const MappingCache::Slot value = slot.load(std::memory_order_relaxed);
      if (value != 0 && (value & kBelowPage) == size_class) ++kept;
    }
    return kept;
  }
};

}  // namespace qorv::functor::memory

namespace {

using qorv::functor::memory::MappingCache;
using qorv::functor::memory::MappingCacheTestAccess;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

TEST(MappingCache, ABlockGivenBackServesTheNextRequestOfItsSizeClass) {
  MappingCache cache;
  void* const block = cache.take(100 * kKiB);
  std::memset(block, 1, 100 * kKiB);
  cache.give_back(block, 100 * kKiB);
  EXPECT_EQ(cache.kept_bytes(), 128 * kKiB);

  // Another size class maps its own; the same class takes the kept block.
  void* const larger = cache.take(200 * kKiB);
  EXPECT_NE(larger, block);
  void* const again = cache.take(128 * kKiB);
  EXPECT_EQ(again, block);
  EXPECT_EQ(cache.kept_bytes(), 0u);
  cache.give_back(again, 128 * kKiB);
  cache.give_back(larger, 200 * kKiB);
  EXPECT_EQ(cache.kept_bytes(), 384 * kKiB);
}

// What the cache keeps after a sequence of takes and give-backs. A step
// takes or gives back `blocks` blocks of `bytes`; give-backs return the
// blocks of that size taken last.
struct Step {
  bool take;
  std::size_t bytes;
  int blocks;
};

Step take(std::size_t bytes, int blocks = 1) { return {true, bytes, blocks}; }
Step give_back(std::size_t bytes, int blocks = 1) {
  return {false, bytes, blocks};
}

// `steps` played `times` times over, after `before`.
std::vector<Step> then_repeated(std::vector<Step> before,
                                const std::vector<Step>& steps, int times) {
  for (int t = 0; t < times; ++t) {
    before.insert(before.end(), steps.begin(), steps.end());
  }
  return before;
}

// Blocks kept of a size class.
struct Kept {
  std::size_t bytes;
  int blocks;
};

struct KeepCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<Kept> kept;  // every size class not named keeps none
};

// Runs the steps on a fresh cache; gives back what is still taken when it
// goes, before the cache.
class StepPlayer {
 public:
  ~StepPlayer() {
    for (auto& [bytes, blocks] : taken_) {
      for (void* const block : blocks) cache_.give_back(block, bytes);
    }
  }

  void play(const Step& step) {
    std::vector<void*>& blocks = taken_[step.bytes];
    for (int k = 0; k < step.blocks; ++k) {
      if (step.take) {
        // Touched, as a row touches its tables.
        auto* const block = static_cast<char*>(cache_.take(step.bytes));
        block[0] = 1;
        blocks.push_back(block);
      } else {
        ASSERT_FALSE(blocks.empty()) << "nothing of that size to give back";
        cache_.give_back(blocks.back(), step.bytes);
        blocks.pop_back();
      }
    }
  }

  const MappingCache& cache() const { return cache_; }

 private:
  MappingCache cache_;
  std::map<std::size_t, std::vector<void*>> taken_;
};

const KeepCase kKeepCases[] = {
    {"blocks given back are kept while they fit",
     {take(kMiB, 3), give_back(kMiB, 3), take(100 * kKiB),
      give_back(100 * kKiB)},
     {{kMiB, 3}, {128 * kKiB, 1}}},
    {"blocks past the slots are unmapped",
     {take(64 * kKiB, MappingCache::kSlots + 4),
      give_back(64 * kKiB, MappingCache::kSlots + 4)},
     {{64 * kKiB, MappingCache::kSlots}}},
    {"a block larger than the bound is never kept",
     {take(kMiB), give_back(kMiB), take(MappingCache::kMaxKeptBytes + 1),
      give_back(MappingCache::kMaxKeptBytes + 1)},
     {{kMiB, 1}}},
    {"a block under 2 MiB replaces blocks of 2 MiB or more",
     {take(4 * kMiB, 2), give_back(4 * kMiB, 2), take(512 * kKiB),
      give_back(512 * kKiB)},
     {{4 * kMiB, 1}, {512 * kKiB, 1}}},
    {"a block of 2 MiB or more never replaces smaller ones",
     {take(kMiB, 8), give_back(kMiB, 8), take(2 * kMiB), give_back(2 * kMiB)},
     {{kMiB, 8}}},
    // One 1 MiB block makes room for both 512 KiB ones; then the 1 MiB
    // class, still the one that keeps the most, makes room for the 256 KiB
    // blocks.
    {"the class that keeps the most makes room for classes that keep less",
     {take(kMiB, 8), give_back(kMiB, 8), take(512 * kKiB, 2),
      give_back(512 * kKiB, 2), take(256 * kKiB, 4), give_back(256 * kKiB, 4)},
     {{kMiB, 6}, {512 * kKiB, 2}, {256 * kKiB, 4}}},
    // Two classes that cannot both keep what they use keep a stable share:
    // the 4 MiB class does not take the place of the 2 MiB blocks, which
    // keep no more than it.
    {"a class does not replace one that keeps no more than one more",
     {take(4 * kMiB), take(2 * kMiB, 2), give_back(2 * kMiB, 2),
      give_back(4 * kMiB), take(4 * kMiB, 2), give_back(4 * kMiB, 2)},
     {{4 * kMiB, 1}, {2 * kMiB, 2}}},
    // Evicting one 2 MiB block is allowed but makes no room for 4 MiB.
    {"nothing is evicted for a block that cannot be kept",
     {take(2 * kMiB, 2), take(kMiB, 4), give_back(kMiB, 4),
      give_back(2 * kMiB, 2), take(4 * kMiB), give_back(4 * kMiB)},
     {{2 * kMiB, 2}, {kMiB, 4}}},
    // The 1 MiB blocks sit unused while 9 blocks under 2 MiB are mapped
    // anew: stale, they make room even for a 2 MiB block.
    {"stale blocks make room for any class",
     {take(kMiB, 8), give_back(kMiB, 8), take(64 * kKiB, 9), take(2 * kMiB),
      give_back(2 * kMiB)},
     {{kMiB, 6}, {2 * kMiB, 1}}},
    // Two 2 MiB blocks of rows that have stopped, then near-equal pairs
    // that each want two 4 MiB blocks: the second 4 MiB block finds no
    // room at first, and is mapped anew for each pair until the 2 MiB
    // blocks have sat unused through more than 8 new mappings of their
    // side.
    {"blocks of rows that have stopped go stale under larger mappings too",
     then_repeated({take(2 * kMiB, 2), give_back(2 * kMiB, 2)},
                   {take(4 * kMiB, 2), give_back(4 * kMiB, 2)}, 10),
     {{4 * kMiB, 2}}},
    // Blocks under 2 MiB give way to such pairs only after more than 64
    // mappings of 2 MiB or more: a burst of rows with large blocks, as from
    // 8 threads at once, leaves them for the rows that come back after it.
    {"small blocks outlast a burst of large mappings",
     {take(kMiB, 2), give_back(kMiB, 2), take(4 * kMiB, 16),
      give_back(4 * kMiB, 16)},
     {{kMiB, 2}, {4 * kMiB, 1}}},
    {"small blocks of rows that have stopped go stale under many large "
     "mappings",
     then_repeated({take(kMiB, 2), give_back(kMiB, 2)},
                   {take(4 * kMiB, 2), give_back(4 * kMiB, 2)}, 70),
     {{4 * kMiB, 2}}},
    // The blocks of a near-equal emoji pair of about 1 MiB, then twice
    // those of a near-equal Latin pair of 1 MiB: its 256 KiB table stays
    // kept, and its 4 MiB one, for which the emoji blocks make no room
    // without a class giving up its only block, is not.
    {"a row after larger ones keeps its own smaller block",
     {take(512 * kKiB), take(kMiB, 2), take(2 * kMiB, 3), take(4 * kMiB),
      give_back(4 * kMiB), give_back(2 * kMiB, 3), give_back(kMiB, 2),
      give_back(512 * kKiB), take(256 * kKiB), take(4 * kMiB),
      give_back(4 * kMiB), give_back(256 * kKiB), take(256 * kKiB),
      take(4 * kMiB), give_back(4 * kMiB), give_back(256 * kKiB)},
     {{256 * kKiB, 1}, {512 * kKiB, 1}, {kMiB, 2}, {2 * kMiB, 2}}},
};

TEST(MappingCache, KeepsWhatTheTableSaysAndNeverMoreThanItsBound) {
  for (const KeepCase& keep_case : kKeepCases) {
    SCOPED_TRACE(keep_case.name);
    StepPlayer player;
    for (const Step& step : keep_case.steps) player.play(step);
    const MappingCache& cache = player.cache();
    std::size_t expected_bytes = 0;
    for (std::size_t bytes = 64 * kKiB; bytes <= MappingCache::kMaxKeptBytes;
         bytes *= 2) {
      int expected = 0;
      for (const Kept& kept : keep_case.kept) {
        if (kept.bytes == bytes) expected = kept.blocks;
      }
      EXPECT_EQ(MappingCacheTestAccess::kept_blocks(cache, bytes), expected)
          << bytes / kKiB << " KiB";
      expected_bytes += bytes * static_cast<std::size_t>(expected);
    }
    EXPECT_EQ(cache.kept_bytes(), expected_bytes);
    EXPECT_LE(cache.kept_bytes(), MappingCache::kMaxKeptBytes);
  }
}

TEST(MappingCache, ThreadsTakingAndGivingBackAtOnceNeverShareABlock) {
  MappingCache cache;
  constexpr int kThreads = 16;
  constexpr int kRounds = 500;
  const std::size_t sizes[] = {64 * kKiB, 96 * kKiB, 256 * kKiB};
  std::vector<int> clashes(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const std::size_t bytes = sizes[(t + round) % 3];
        auto* const block = static_cast<unsigned char*>(cache.take(bytes));
        // Marks at both ends, checked after a pause for other threads.
        const auto mark = static_cast<unsigned char>(t + 1);
        block[0] = mark;
        block[bytes - 1] = mark;
        std::this_thread::yield();
        if (block[0] != mark || block[bytes - 1] != mark) ++clashes[t];
        cache.give_back(block, bytes);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(clashes[t], 0) << "thread " << t;
  EXPECT_LE(cache.kept_bytes(), MappingCache::kMaxKeptBytes);
}

}  // namespace
