#pragma once

#include <cstddef>
#include <memory_resource>

namespace qorv::functor {

// Memory for one call that needs much of it: pages mapped for the call and
// returned to the system when the arena goes. Blocks freed to a thread's
// allocator would stay with it for later requests, so that every thread
// that once compared long texts would go on holding their memory.
class CallArena {
 public:
  // `first_chunk`: the bytes mapped at the first request.
  explicit CallArena(std::size_t first_chunk);

  CallArena(const CallArena&) = delete;
  CallArena& operator=(const CallArena&) = delete;

  std::pmr::memory_resource& memory() { return arena_; }

 private:
  // Each request its own mapping; the arena above asks for few.
  class MappedPages final : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* pages, std::size_t bytes,
                       std::size_t alignment) override;
    bool do_is_equal(
        const std::pmr::memory_resource& other) const noexcept override;
  };

  // Declared first: the arena gives its pages back when it is destroyed.
  MappedPages pages_;
  std::pmr::monotonic_buffer_resource arena_;
};

}  // namespace qorv::functor
