// The cache of mappings behind the tables of long rows: a block given back
// serves the next request of its size class from any thread, what it keeps
// never exceeds its bound, and threads that take and give back blocks at
// once never share one.
#include "custom_ops/edit_distance/kernel/mapping_cache.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

using qorv::functor::MappingCache;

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

TEST(MappingCache, KeepsAtMostItsBoundAndTheSizesGivenBackLast) {
  MappingCache cache;
  // More blocks than slots, then more bytes than the bound.
  std::vector<void*> small;
  for (int k = 0; k < MappingCache::kSlots + 4; ++k) {
    small.push_back(cache.take(64 * kKiB));
  }
  for (void* const block : small) cache.give_back(block, 64 * kKiB);
  EXPECT_EQ(cache.kept_bytes(), MappingCache::kSlots * 64 * kKiB);

  std::vector<void*> large;
  for (int k = 0; k < 3; ++k) large.push_back(cache.take(3 * kMiB));
  for (void* const block : large) cache.give_back(block, 3 * kMiB);
  // Two 4 MiB blocks fill the bound, evicting every smaller one; the third
  // finds no room.
  EXPECT_EQ(cache.kept_bytes(), MappingCache::kMaxKeptBytes);
  EXPECT_EQ(cache.take(4 * kMiB), large[0]);
  EXPECT_EQ(cache.take(4 * kMiB), large[1]);
  EXPECT_EQ(cache.kept_bytes(), 0u);
  cache.give_back(large[0], 4 * kMiB);
  cache.give_back(large[1], 4 * kMiB);

  // A block larger than the bound is never kept.
  void* const huge = cache.take(MappingCache::kMaxKeptBytes + 1);
  cache.give_back(huge, MappingCache::kMaxKeptBytes + 1);
  EXPECT_EQ(cache.kept_bytes(), MappingCache::kMaxKeptBytes);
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
