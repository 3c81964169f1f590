#pragma once

#include <cstddef>
#include <memory_resource>

namespace qorv::functor::memory {

// Blocks of at least this many bytes are mappings (MappingCache); smaller
// ones come from the global allocator, whose arenas reuse them. It lies
// below the allocator's own mapping threshold (128 KiB in glibc): a block
// that the allocator maps and frees would raise that threshold for the
// whole process, after which every thread's arena keeps up to twice the
// largest such block free.
inline constexpr std::size_t kMappedBlockBytes = 64 * 1024;

// The memory of the tables and decoded units of every row, of both
// encodings: what a thread keeps after its rows stays small whatever their
// length, and no row pays for mapping pages it has just had (see
// MappingCache for the bound on what the process keeps).
std::pmr::memory_resource& row_memory();

// A block of row_memory(), held for the object's life. Its constructor and
// destructor are compiled beside the resource, where the compiler knows its
// class and calls it directly. Elsewhere g++ guesses at that class and
// compiles its guess's functions (std::pmr::monotonic_buffer_resource's)
// into the caller's object, as one more copy of code that the kernel's
// instances compile too.
class RowBlock {
 public:
  RowBlock(std::size_t bytes, std::size_t alignment);
  ~RowBlock();

  RowBlock(const RowBlock&) = delete;
  RowBlock& operator=(const RowBlock&) = delete;

  void* get() const { return block_; }

 private:
  const std::size_t bytes_;
  const std::size_t alignment_;
  void* const block_;
};

}  // namespace qorv::functor::memory
