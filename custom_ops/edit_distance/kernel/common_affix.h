#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

// Lengths of the common prefix and suffix of two sequences. Sequences that
// hold integers contiguously are compared eight bytes at a time; others
// element by element.
namespace qorv::functor::kernel {

template <typename T, typename = void>
struct HasContiguousIntegers : std::false_type {};

template <typename T>
struct HasContiguousIntegers<
    T, std::void_t<decltype(std::data(std::declval<const T&>()))>>
    : std::bool_constant<
          std::is_integral_v<std::remove_cv_t<std::remove_pointer_t<
              decltype(std::data(std::declval<const T&>()))>>> &&
          sizeof(*std::data(std::declval<const T&>())) <=
              sizeof(std::uint64_t)> {};

inline std::uint64_t load_word(const void* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Bytes that two different words share at their lowest addresses, and at
// their highest addresses.
inline int equal_low_bytes(std::uint64_t difference) {
  return (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
              ? __builtin_ctzll(difference)
              : __builtin_clzll(difference)) /
         8;
}

inline int equal_high_bytes(std::uint64_t difference) {
  return (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
              ? __builtin_clzll(difference)
              : __builtin_ctzll(difference)) /
         8;
}

// Elements equal at the starts of a and b, at most `limit`. Inlined into
// every caller, as these loops are short: one copy shared by several
// callers cost each a call and a larger frame.
template <typename Element>
[[gnu::always_inline]] inline int prefix_length(const Element* a,
                                                const Element* b, int limit) {
  constexpr int kPerWord = sizeof(std::uint64_t) / sizeof(Element);
  int i = 0;
  // i <= limit - kPerWord: no overflow for a limit near the largest int.
  for (; i <= limit - kPerWord; i += kPerWord) {
    const std::uint64_t difference = load_word(a + i) ^ load_word(b + i);
    if (difference != 0) {
      return i +
             equal_low_bytes(difference) / static_cast<int>(sizeof(Element));
    }
  }
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

// Elements equal at the ends of a and b, which end at a_end and b_end, at
// most `limit`; inlined as prefix_length is.
template <typename Element>
[[gnu::always_inline]] inline int suffix_length(const Element* a_end,
                                                const Element* b_end,
                                                int limit) {
  constexpr int kPerWord = sizeof(std::uint64_t) / sizeof(Element);
  int i = 0;
  // i <= limit - kPerWord: no overflow for a limit near the largest int.
  for (; i <= limit - kPerWord; i += kPerWord) {
    const std::uint64_t difference =
        load_word(a_end - i - kPerWord) ^ load_word(b_end - i - kPerWord);
    if (difference != 0) {
      return i +
             equal_high_bytes(difference) / static_cast<int>(sizeof(Element));
    }
  }
  while (i < limit && a_end[-i - 1] == b_end[-i - 1]) ++i;
  return i;
}

// The common prefix's length, then the common suffix's length in what the
// prefix leaves; the two never overlap.
template <typename T>
std::pair<int, int> common_prefix_and_suffix(const T& a, const T& b) {
  const int a_size = static_cast<int>(a.size());
  const int b_size = static_cast<int>(b.size());
  const int shorter = a_size < b_size ? a_size : b_size;
  if constexpr (HasContiguousIntegers<T>::value) {
    const auto* const a_data = std::data(a);
    const auto* const b_data = std::data(b);
    const int prefix = prefix_length(a_data, b_data, shorter);
    return {prefix,
            suffix_length(a_data + a_size, b_data + b_size, shorter - prefix)};
  } else {
    int prefix = 0;
    while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix &&
           a[a_size - 1 - suffix] == b[b_size - 1 - suffix]) {
      ++suffix;
    }
    return {prefix, suffix};
  }
}

}  // namespace qorv::functor::kernel
