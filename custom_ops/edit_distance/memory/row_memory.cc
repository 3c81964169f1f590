#include "custom_ops/edit_distance/memory/row_memory.h"

#include "custom_ops/edit_distance/memory/mapping_cache.h"

namespace qorv::functor::memory {
namespace {

// The mappings kept for the process. Its destructor unmaps them when the
// library is unloaded; a thread of the host that still runs rows while the
// process exits finds it empty and maps its own.
MappingCache mappings;

class RowMemory final : public std::pmr::memory_resource {
 public:
  constexpr RowMemory() = default;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    // Mappings are page-aligned, which satisfies every alignment asked.
    if (bytes >= kMappedBlockBytes) return mappings.take(bytes);
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }

  void do_deallocate(void* block, std::size_t bytes,
                     std::size_t alignment) override {
    if (bytes >= kMappedBlockBytes) {
      mappings.give_back(block, bytes);
    } else {
      std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
    }
  }

  bool do_is_equal(
      const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

// The resource is never destroyed: a destroyed one would lose its virtual
// functions while threads of the host may still run rows as the process
// exits. Both objects are constant-initialised, so that they serve rows
// before any constructor of the library runs.
union NeverDestroyed {
  constexpr NeverDestroyed() : memory() {}
  ~NeverDestroyed() {}
  RowMemory memory;
};

NeverDestroyed row_resource;

}  // namespace

std::pmr::memory_resource& row_memory() { return row_resource.memory; }

RowBlock::RowBlock(std::size_t bytes, std::size_t alignment)
    : bytes_(bytes),
      alignment_(alignment),
      block_(row_resource.memory.allocate(bytes, alignment)) {}

RowBlock::~RowBlock() {
  row_resource.memory.deallocate(block_, bytes_, alignment_);
}

}  // namespace qorv::functor::memory
