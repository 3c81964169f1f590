// The kernel's distances that other sources of the library call are all
// instantiated here, so that the code they share is compiled once
// (kernel_instances.h). A source may still instantiate a kernel template
// over a type of its own, such as a compare local to it: no other object
// can hold that instance.
#include "custom_ops/edit_distance/kernel_instances.h"

#include <string_view>

#include "custom_ops/edit_distance/sequence_edit_distance.h"

namespace qorv::functor {

template int edit_distance<std::string_view>(std::string_view, std::string_view);

template int kernel::sequence_distance<kernel::PaddedUnits, kernel::Uncounted>(
    const kernel::PaddedUnits& a, const kernel::PaddedUnits& b, kernel::Uncounted work);

template int kernel::sides_distance<kernel::PaddedUnits, kernel::Uncounted>(
    const kernel::SequenceSlice<kernel::PaddedUnits>& a,
    const kernel::SequenceSlice<kernel::PaddedUnits>& b, kernel::Uncounted work);

}  // namespace qorv::functor
