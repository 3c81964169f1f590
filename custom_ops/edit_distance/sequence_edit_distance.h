#pragma once

#include <climits>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "custom_ops/edit_distance/kernel/path_choice.h"

namespace qorv::functor {

// Distances and lengths are 32-bit: a sequence has at most 2,147,483,647
// elements, and longer ones are refused rather than counted with an
// overflowing length.
inline constexpr std::size_t kMaxSequenceLength = INT_MAX;

inline void check_sequence_length(std::size_t length) {
  if (length > kMaxSequenceLength) {
    throw std::length_error(
        "edit_distance: sequences of more than 2147483647 elements are not "
        "supported");
  }
}

// The distance's rows have one element more than the second sequence, a
// count that must fit an int: a second sequence of the largest length
// against a non-empty first one fails as a vector of that many elements
// does. An empty side needs no rows, so those pairs have a distance.
inline void check_row_length(std::size_t first_length,
                             std::size_t second_length) {
  if (first_length != 0 && second_length == kMaxSequenceLength) {
    throw std::length_error("cannot create std::vector larger than max_size()");
  }
}

// Whether `T` keeps its elements in one array: its data() gives a pointer
// to elements of the type that its operator[] gives, as with std::string,
// std::vector and their views. Types without data(), such as std::deque
// and std::vector<bool>, do not.
template <typename T>
using DataOf = decltype(std::data(std::declval<const T&>()));
template <typename T>
using ElementOf = std::decay_t<decltype(std::declval<const T&>()[0])>;

template <typename T, typename = void>
struct HasContiguousElements : std::false_type {};

template <typename T>
struct HasContiguousElements<T, std::void_t<DataOf<T>>>
    : std::bool_constant<
          std::is_pointer_v<DataOf<T>> &&
          std::is_same_v<std::remove_cv_t<std::remove_pointer_t<DataOf<T>>>,
                         ElementOf<T>>> {};

// Levenshtein distance with unit costs between two sequences that keep
// their elements in one array (HasContiguousElements), with size(),
// operator[] and element equality: the same number as the plain two-row
// algorithm, computed by bit-parallel columns (kernel/path_choice.h).
// Long patterns are read from the address of their first element on, so
// a sequence type of any other layout does not compile. Bytes and
// 16-bit units take every fast path; wider integers take tables per byte
// and ids but no diagonal band or unit compares; other element types take
// a slower but equally exact path, through ids found by equality. A byte sequence whose shorter side, without the
// common prefix and suffix, has at most 64 elements allocates nothing.
template <typename T>
int edit_distance(T a, T b) {
  static_assert(HasContiguousElements<T>::value,
                "edit_distance: the sequence type must keep its elements in "
                "one array, with data() pointing at them (std::string, "
                "std::vector, their views)");
  check_sequence_length(a.size());
  check_sequence_length(b.size());
  check_row_length(a.size(), b.size());
  return kernel::sequence_distance<T>(a, b);
}

// The library's instance, made once in kernel_instances.cc with the
// kernel's other instances, so that every caller runs the same code.
extern template int edit_distance<std::string_view>(std::string_view,
                                                    std::string_view);

}  // namespace qorv::functor
