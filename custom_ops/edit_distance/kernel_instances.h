#pragma once

#include "custom_ops/edit_distance/kernel/padded_units.h"
#include "custom_ops/edit_distance/kernel/path_choice.h"
#include "custom_ops/edit_distance/kernel/sequence_slice.h"
#include "custom_ops/edit_distance/kernel/step_count.h"

// The kernel's instances over decoded UTF-8, which the UTF-8 rows call.
// They are made in kernel_instances.cc, beside the byte instance
// edit_distance<std::string_view> (sequence_edit_distance.h), and nowhere
// else: the functions these instances share (the diagonal bands, the
// members of the tables, the passes over blocks) are then compiled in that
// one source. Were two sources to compile them, the linker would keep one
// of the copies, chosen by the order of sources.
namespace qorv::functor {

extern template int kernel::sequence_distance<kernel::PaddedUnits, kernel::Uncounted>(
    const kernel::PaddedUnits& a, const kernel::PaddedUnits& b, kernel::Uncounted work);

extern template int kernel::sides_distance<kernel::PaddedUnits, kernel::Uncounted>(
    const kernel::SequenceSlice<kernel::PaddedUnits>& a,
    const kernel::SequenceSlice<kernel::PaddedUnits>& b, kernel::Uncounted work);

}  // namespace qorv::functor
