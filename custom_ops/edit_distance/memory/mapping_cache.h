#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qorv::functor::memory {

// Mappings for large blocks, and a few freed ones kept for the next request
// of their size from any thread. A fresh mapping costs a page fault per
// page the caller touches, which for a table of a few hundred KiB can take
// longer than the row that fills it; a kept one is resident already.
//
// What is kept is bounded for the whole process: at most kMaxKeptBytes of
// mappings, in at most kSlots of them. A block given back when that is
// full may take the place of kept blocks of other size classes, chosen so
// that a long row costs the same whatever rows of other lengths the other
// threads run; the blocks it may replace, in this order:
//
//  1. Blocks kept unused while more than kStaleMappings blocks on their side
//     of 2 MiB, or more than kStaleOtherSideMappings on the other side, had
//     to be mapped anew: rows want room that these hold, and the rows that
//     used them have stopped, or their class keeps more than it uses.
//     While every row finds its blocks kept, none turns stale. The other
//     side counts far less, so that a burst of rows with blocks of some MiB
//     leaves the smaller blocks of the rows that come back after it kept;
//     but blocks that no row takes any more do give way to rows that keep
//     mapping larger ones, whose pages cost their clearing at every
//     mapping. The oldest first.
//  2. When the block given back is under 2 MiB, blocks of 2 MiB or more.
//     Those ask for transparent huge pages and fault in one per 2 MiB;
//     a smaller block faults in each 4 KiB page, so that a byte kept of
//     it saves up to 512 times the faults. The oldest first.
//  3. Blocks of the class that keeps the most, among the classes on the
//     same side of 2 MiB, if it keeps at least two more than the class
//     given back: every class in use gets its first kept block before any
//     gets a second, and no two classes take each other's places in turn.
//
// Never one of the same class: that would only trade one kept block for
// another. If those cannot make room, the block given back is unmapped and
// nothing is evicted, so that rows whose blocks together exceed the bound
// keep a stable share rather than throwing out what the next row needs.
//
// Lock-free: the slots are atomic words that threads claim by exchange, so
// any number of threads may take and give back blocks at once; the choice
// of what to evict reads them without a lock and may be stale, which costs
// at most a fault later, never the bound. Mappings are whole powers of two
// of bytes, at least a page, so that a block given back fits every later
// request of the same size class, and the size class rides in the low bits
// of the page-aligned address.
class MappingCache {
 public:
  static constexpr int kSlots = 32;
  static constexpr std::size_t kMaxKeptBytes = std::size_t{8} << 20;
  // New mappings on a block's side of 2 MiB, and on the other side, that a
  // kept block sits through unused and stays fresh: one more on either
  // side makes it stale.
  static constexpr std::uint64_t kStaleMappings = 8;
  static constexpr std::uint64_t kStaleOtherSideMappings = 64;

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
  // Reads the slots for the cache's tests, which alone define it: the
  // library has no code for it.
  friend struct MappingCacheTestAccess;

  // A slot holds 0 or a kept block's address with its size class, the
  // base-2 logarithm of its bytes, in the low bits.
  using Slot = std::uintptr_t;

  bool keep(Slot slot, std::size_t bytes) noexcept;
  bool reserve(std::size_t bytes) noexcept;
  bool make_room(int size_class, std::size_t bytes) noexcept;

  // The counts of new mappings, under 2 MiB and larger, when a slot was
  // last filled: how much demand its block has sat through unused.
  struct KeptSince {
    std::atomic<std::uint64_t> small{0};
    std::atomic<std::uint64_t> huge{0};
  };

  std::array<std::atomic<Slot>, kSlots> slots_{};
  std::array<KeptSince, kSlots> kept_since_{};
  // New mappings made for blocks under 2 MiB, and for larger ones.
  std::atomic<std::uint64_t> small_mappings_{0};
  std::atomic<std::uint64_t> huge_mappings_{0};
  // The bytes of the blocks in slots, counted before a block enters one
  // and after it leaves: never below what the slots hold.
  std::atomic<std::size_t> kept_bytes_{0};
};

}  // namespace qorv::functor::memory
