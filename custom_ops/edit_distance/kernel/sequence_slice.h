#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace qorv::functor::kernel {

// Elements [begin, begin + size) of a sequence that outlives the slice,
// read through the sequence's const operator[] (a copy-on-write string is
// never unshared by it). Positions are those the distance admits: below
// 2,147,483,647. They are held as int, which the compiler knows no store
// to a table of 64-bit words can change, so loops that fill such tables
// keep them in registers.
template <typename SequenceType>
class SequenceSlice {
 public:
  using Sequence = SequenceType;
  using Element = std::decay_t<decltype(std::declval<const Sequence&>()[0])>;

  SequenceSlice(const Sequence& sequence, int begin, int size)
      : sequence_(&sequence), begin_(begin), size_(size) {}

  decltype(auto) operator[](int i) const {
    return (*sequence_)[static_cast<std::size_t>(begin_ + i)];
  }

  int size() const { return size_; }

  // Elements [begin, begin + size) of this slice.
  SequenceSlice slice(int begin, int size) const {
    return SequenceSlice(*sequence_, begin_ + begin, size);
  }

 private:
  const Sequence* sequence_;
  int begin_;
  int size_;
};

}  // namespace qorv::functor::kernel
