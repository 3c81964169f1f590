/*
 * Backs the call's monotonic arena with anonymous private mappings, one per request, each rounded
 * up to whole pages and unmapped with that same rounded size when the arena releases it.
 */
#include "custom_ops/edit_distance/kernel/call_arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace qorv::functor {
namespace {

std::size_t whole_pages(std::size_t bytes) {
  static const auto kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to a multiple of the page size: with 4096-byte pages, 5000 bytes become 8192.
  return (bytes + kPage - 1) / kPage * kPage;
}

}  // namespace

CallArena::CallArena(std::size_t first_chunk) : arena_(first_chunk, &pages_) {}

void* CallArena::MappedPages::do_allocate(std::size_t bytes, std::size_t) {
  // Page-aligned, which satisfies every alignment the tables ask for.
  void* const pages = mmap(nullptr, whole_pages(bytes), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return pages;
}

void CallArena::MappedPages::do_deallocate(void* pages, std::size_t bytes,
                                           std::size_t) {
  // Rounded as at mapping, so the whole mapping goes.
  munmap(pages, whole_pages(bytes));
}

bool CallArena::MappedPages::do_is_equal(
    const std::pmr::memory_resource& other) const noexcept {
  // Only this resource can unmap its own mappings.
  return this == &other;
}

}  // namespace qorv::functor
