#include "custom_ops/edit_distance/kernel/mapping_cache.h"

#include <sys/mman.h>

#include <new>

namespace qorv::functor {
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
    // Each failed try evicts a block of another size, or gives up.
    for (int tries = 0; tries <= kSlots; ++tries) {
      if (keep(slot, mapped)) return;
      if (!evict_other_than(size_class_given)) break;
    }
  }
  munmap(block, mapped);
}

bool MappingCache::keep(Slot slot, std::size_t bytes) noexcept {
  if (!reserve(bytes)) return false;
  for (std::atomic<Slot>& place : slots_) {
    Slot empty = 0;
    if (place.compare_exchange_strong(empty, slot, std::memory_order_release,
                                      std::memory_order_relaxed)) {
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

bool MappingCache::evict_other_than(int size_class_kept) noexcept {
  for (std::atomic<Slot>& slot : slots_) {
    Slot kept = slot.load(std::memory_order_relaxed);
    while (kept != 0 && class_of(kept) != size_class_kept) {
      if (slot.compare_exchange_weak(kept, 0, std::memory_order_acquire,
                                     std::memory_order_relaxed)) {
        const std::size_t bytes = class_bytes(class_of(kept));
        munmap(block_of(kept), bytes);
        kept_bytes_.fetch_sub(bytes, std::memory_order_relaxed);
        return true;
      }
    }
  }
  return false;
}

}  // namespace qorv::functor
