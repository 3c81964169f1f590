#include "custom_ops/edit_distance/kernel/row_memory.h"

#include "custom_ops/edit_distance/kernel/mapping_cache.h"

namespace qorv::functor {
namespace {

class RowMemory final : public std::pmr::memory_resource {
 public:
  constexpr RowMemory() = default;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    // Mappings are page-aligned, which satisfies every alignment asked.
    if (bytes >= kMappedBlockBytes) return mappings_.take(bytes);
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }

  void do_deallocate(void* block, std::size_t bytes,
                     std::size_t alignment) override {
    if (bytes >= kMappedBlockBytes) {
      mappings_.give_back(block, bytes);
    } else {
      std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
    }
  }

  bool do_is_equal(
      const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  MappingCache mappings_;
};

// Constant-initialised, so that it serves rows before any constructor of
// the library runs; its destructor unmaps the kept blocks at unload.
RowMemory memory;

}  // namespace

std::pmr::memory_resource& row_memory() { return memory; }

}  // namespace qorv::functor
