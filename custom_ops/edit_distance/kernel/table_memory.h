#pragma once

#include <memory_resource>

#include "custom_ops/edit_distance/kernel/row_memory.h"

namespace qorv::functor {

// Where the tables of one distance call take their memory from: a resource
// the caller gives, or else the row memory (row_memory.h). It is looked up only
// when a table is made, so that calls that need no table pay nothing.
class TableMemory {
 public:
  TableMemory() = default;
  explicit TableMemory(std::pmr::memory_resource& resource)
      : resource_(&resource) {}

  std::pmr::memory_resource& resource() const {
    return resource_ != nullptr ? *resource_ : row_memory();
  }

 private:
  std::pmr::memory_resource* resource_ = nullptr;
};

}  // namespace qorv::functor
