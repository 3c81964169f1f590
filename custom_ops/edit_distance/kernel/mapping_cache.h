#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qorv::functor {

// Mappings for large blocks, and a few freed ones kept for the next request
// of their size from any thread. A fresh mapping costs a page fault per
// page the caller touches, which for a table of a few hundred KiB can take
// longer than the row that fills it; a kept one is resident already.
//
// What is kept is bounded for the whole process: at most kMaxKeptBytes of
// mappings, in at most kSlots of them. A block given back when that is
// full takes the place of others, so that the sizes the process uses now
// are those kept; one that still finds no place is unmapped.
//
// Lock-free: the slots are atomic words that threads claim by exchange, so
// any number of threads may take and give back blocks at once. Mappings
// are whole powers of two of bytes, at least a page, so that a block given
// back fits every later request of the same size class, and the size
// class rides in the low bits of the page-aligned address.
class MappingCache {
 public:
  static constexpr int kSlots = 32;
  static constexpr std::size_t kMaxKeptBytes = std::size_t{8} << 20;

  constexpr MappingCache() = default;
  // Unmaps the kept blocks: the library's statics go at unload, and so do
  // its mappings.
  ~MappingCache();

  MappingCache(const MappingCache&) = delete;
  MappingCache& operator=(const MappingCache&) = delete;

  // A page-aligned block of at least `bytes` bytes: a kept one of its size
  // class, else a new mapping. Throws std::bad_alloc when the system has
  // no more.
  void* take(std::size_t bytes);

  // Gives back a block that take(bytes) returned.
  void give_back(void* block, std::size_t bytes) noexcept;

  // The bytes kept now, for tests.
  std::size_t kept_bytes() const {
    return kept_bytes_.load(std::memory_order_relaxed);
  }

 private:
  // A slot holds 0 or a kept block's address with its size class, the
  // base-2 logarithm of its bytes, in the low bits.
  using Slot = std::uintptr_t;

  bool keep(Slot slot, std::size_t bytes) noexcept;
  bool reserve(std::size_t bytes) noexcept;
  bool evict_other_than(int size_class) noexcept;

  std::array<std::atomic<Slot>, kSlots> slots_{};
  // The bytes of the blocks in slots, counted before a block enters one
  // and after it leaves: never below what the slots hold.
  std::atomic<std::size_t> kept_bytes_{0};
};

}  // namespace qorv::functor
