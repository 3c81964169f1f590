#include "custom_ops/edit_distance/memory/mapping_cache.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <new>

namespace qorv::functor::memory {
namespace {

// Mappings start at 4 KiB, the smallest page, so that the low 12 bits of
// their addresses are free; the size class takes 6 of them.
constexpr int kSmallestClass = 12;
constexpr std::uintptr_t kClassBits = 0x3F;

// The size of a transparent huge page on x86-64, and the smallest block
// that may get them.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// The base-2 logarithm of the bytes mapped for a block of `bytes`.
int size_class(std::size_t bytes) {
  if (bytes <= (std::size_t{1} << kSmallestClass)) return kSmallestClass;
  return 64 - __builtin_clzll(static_cast<unsigned long long>(bytes - 1));
}

std::size_t class_bytes(int size_class) { return std::size_t{1} << size_class; }

int class_of(std::uintptr_t slot) {
  return static_cast<int>(slot & kClassBits);
}

void* block_of(std::uintptr_t slot) {
  return reinterpret_cast<void*>(slot & ~kClassBits);
}

bool faults_in_huge_pages(int size_class) {
  return class_bytes(size_class) >= kHugePageBytes;
}

// The new mappings made so far of blocks under 2 MiB and of larger ones.
struct MappingCounts {
  std::uint64_t small = 0;
  std::uint64_t huge = 0;

  std::uint64_t total() const { return small + huge; }
};

// A kept block as the choice of what to evict saw it.
struct KeptBlock {
  std::uintptr_t slot = 0;  // 0: an empty slot
  MappingCounts since;      // the counts when it was kept
  bool chosen = false;      // to be evicted already
};

using KeptBlocks = std::array<KeptBlock, MappingCache::kSlots>;
// Blocks kept per size class.
using ClassCounts = std::array<int, kClassBits + 1>;

// Whether a block of `size_class` kept at `since` is stale at `now`, by
// the mappings made meanwhile on its side of 2 MiB and on the other.
bool is_stale(int size_class, const MappingCounts& since,
              const MappingCounts& now) {
  const std::uint64_t small = now.small - since.small;
  const std::uint64_t huge = now.huge - since.huge;
  const bool is_huge = faults_in_huge_pages(size_class);
  return (is_huge ? huge : small) > MappingCache::kStaleMappings ||
         (is_huge ? small : huge) > MappingCache::kStaleOtherSideMappings;
}

// The orders of mapping_cache.h, first to third: which kept blocks a
// block given back may replace, the first before the second.
enum class EvictionOrder {
  kFirstStale = 1,
  kSecondHugePages = 2,
  kThirdFullestClass = 3,
};

// The position in `blocks` of the block that a block of class `wanted`
// replaces first, by the orders of mapping_cache.h; -1 when it may replace
// none.
int first_to_evict(const KeptBlocks& blocks, const ClassCounts& kept_of,
                   int wanted, const MappingCounts& now) {
  int best = -1;
  EvictionOrder best_order = EvictionOrder::kFirstStale;
  int best_kept = 0;
  std::uint64_t best_since = 0;
  for (int i = 0; i < MappingCache::kSlots; ++i) {
    const KeptBlock& block = blocks[i];
    if (block.slot == 0 || block.chosen) continue;
    const int kept_class = class_of(block.slot);
    if (kept_class == wanted) continue;
    const bool same_side =
        faults_in_huge_pages(kept_class) == faults_in_huge_pages(wanted);
    EvictionOrder order;
    if (is_stale(kept_class, block.since, now)) {
      order = EvictionOrder::kFirstStale;
    } else if (faults_in_huge_pages(kept_class) && !same_side) {
      order = EvictionOrder::kSecondHugePages;
    } else if (same_side && kept_of[kept_class] >= kept_of[wanted] + 2) {
      order = EvictionOrder::kThirdFullestClass;
    } else {
      continue;
    }
    // Within the third order, the class that keeps the most; then, in each
    // order, the oldest block.
    const int kept =
        order == EvictionOrder::kThirdFullestClass ? kept_of[kept_class] : 0;
    if (best < 0 || order < best_order ||
        (order == best_order &&
         (kept > best_kept ||
          (kept == best_kept && block.since.total() < best_since)))) {
      best = i;
      best_order = order;
      best_kept = kept;
      best_since = block.since.total();
    }
  }
  return best;
}

}  // namespace

MappingCache::~MappingCache() {
  for (std::atomic<Slot>& slot : slots_) {
    const Slot kept = slot.exchange(0, std::memory_order_acquire);
    if (kept != 0) munmap(block_of(kept), class_bytes(class_of(kept)));
  }
}

void* MappingCache::take(std::size_t bytes) {
  const int wanted = size_class(bytes);
  for (std::atomic<Slot>& slot : slots_) {
    Slot kept = slot.load(std::memory_order_relaxed);
    while (kept != 0 && class_of(kept) == wanted) {
      if (slot.compare_exchange_weak(kept, 0, std::memory_order_acquire,
                                     std::memory_order_relaxed)) {
        kept_bytes_.fetch_sub(class_bytes(wanted), std::memory_order_relaxed);
        return block_of(kept);
      }
    }
  }
  (faults_in_huge_pages(wanted) ? huge_mappings_ : small_mappings_)
      .fetch_add(1, std::memory_order_relaxed);
  const std::size_t mapped = class_bytes(wanted);
  void* const block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  if (mapped >= kHugePageBytes) {
    // A hint, which systems without huge pages ignore: on a virtual
    // machine a fault can cost tens of microseconds, for 4 KiB or for a
    // huge page alike, and a table of some MiB would take hundreds.
    madvise(block, mapped, MADV_HUGEPAGE);
  }
  return block;
}

void MappingCache::give_back(void* block, std::size_t bytes) noexcept {
  const int size_class_given = size_class(bytes);
  const std::size_t mapped = class_bytes(size_class_given);
  const Slot slot =
      reinterpret_cast<Slot>(block) | static_cast<Slot>(size_class_given);
  if (mapped <= kMaxKeptBytes) {
    // Other threads may take the room made before this one keeps the
    // block; a few tries, then it goes.
    for (int tries = 0; tries < 3; ++tries) {
      if (keep(slot, mapped)) return;
      if (!make_room(size_class_given, mapped)) break;
    }
  }
  munmap(block, mapped);
}

bool MappingCache::keep(Slot slot, std::size_t bytes) noexcept {
  if (!reserve(bytes)) return false;
  for (int i = 0; i < kSlots; ++i) {
    Slot empty = 0;
    if (slots_[i].compare_exchange_strong(empty, slot,
                                          std::memory_order_release,
                                          std::memory_order_relaxed)) {
      kept_since_[i].small.store(
          small_mappings_.load(std::memory_order_relaxed),
          std::memory_order_relaxed);
      kept_since_[i].huge.store(huge_mappings_.load(std::memory_order_relaxed),
                                std::memory_order_relaxed);
      return true;
    }
  }
  kept_bytes_.fetch_sub(bytes, std::memory_order_relaxed);
  return false;
}

bool MappingCache::reserve(std::size_t bytes) noexcept {
  std::size_t kept = kept_bytes_.load(std::memory_order_relaxed);
  do {
    if (kept + bytes > kMaxKeptBytes) return false;
  } while (!kept_bytes_.compare_exchange_weak(kept, kept + bytes,
                                              std::memory_order_relaxed));
  return true;
}

bool MappingCache::make_room(int size_class_given, std::size_t bytes) noexcept {
  // What the slots hold now, as far as other threads let it be seen.
  KeptBlocks blocks{};
  ClassCounts kept_of{};
  int used = 0;
  for (int i = 0; i < kSlots; ++i) {
    const Slot slot = slots_[i].load(std::memory_order_relaxed);
    if (slot == 0) continue;
    blocks[i] = {slot,
                 {kept_since_[i].small.load(std::memory_order_relaxed),
                  kept_since_[i].huge.load(std::memory_order_relaxed)},
                 false};
    ++kept_of[class_of(slot)];
    ++used;
  }
  // Chooses every block to evict before evicting any: if they cannot make
  // room, none goes for nothing.
  std::size_t kept = kept_bytes_.load(std::memory_order_relaxed);
  const MappingCounts now{small_mappings_.load(std::memory_order_relaxed),
                          huge_mappings_.load(std::memory_order_relaxed)};
  while (kept + bytes > kMaxKeptBytes || used == kSlots) {
    const int victim = first_to_evict(blocks, kept_of, size_class_given, now);
    if (victim < 0) return false;
    blocks[victim].chosen = true;
    const int victim_class = class_of(blocks[victim].slot);
    --kept_of[victim_class];
    --used;
    kept -= std::min(kept, class_bytes(victim_class));
  }
  for (int i = 0; i < kSlots; ++i) {
    if (!blocks[i].chosen) continue;
    // A block taken meantime has left its room already.
    Slot expected = blocks[i].slot;
    if (slots_[i].compare_exchange_strong(expected, 0,
                                          std::memory_order_acquire,
                                          std::memory_order_relaxed)) {
      const std::size_t evicted = class_bytes(class_of(expected));
      munmap(block_of(expected), evicted);
      kept_bytes_.fetch_sub(evicted, std::memory_order_relaxed);
    }
  }
  return true;
}

}  // namespace qorv::functor::memory
