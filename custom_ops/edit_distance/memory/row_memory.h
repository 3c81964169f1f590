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

}  // namespace qorv::functor::memory
