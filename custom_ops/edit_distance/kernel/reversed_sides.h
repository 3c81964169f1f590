#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "custom_ops/edit_distance/kernel/padded_units.h"
#include "custom_ops/edit_distance/kernel/sequence_slice.h"
#include "custom_ops/edit_distance/memory/row_memory.h"

// Both sides of a pair, each read from its last element back: copies in
// one block of row memory, followed each by PaddedUnits' padding. The
// distance of the reversed sides is the pair's, and an alignment of the
// pair is one of them read backwards (FinishingRoute::mirror), so the
// search may go on over them from what it has proven of the pair.
namespace qorv::functor::kernel {

// The sequence type that views a reversed copy: decoded units stay
// PaddedUnits, which the same code then serves; other sides are viewed
// as strings of their elements.
template <typename Sequence, typename Element>
using ReversedView = std::conditional_t<std::is_same_v<Sequence, PaddedUnits>, PaddedUnits,
                                        std::basic_string_view<Element>>;

// `elements` elements from `from` copied to `to` in reverse order, sixteen
// bytes at a time where the processor is x86-64 (SSE2, which every such
// processor has), else eight: the compiler does not vectorize the copy an
// element at a time, which took 0.4 ns a byte and 0.5 a 16-bit unit, where
// sixteen bytes at a time take 0.04 and 0.05 (eight: 0.05 and 0.3).
template <typename Element>
void copy_reversed(const Element* from, std::size_t elements, Element* to) {
  static_assert(sizeof(Element) == 1 || sizeof(Element) == 2);
  std::size_t done = 0;
#if defined(__SSE2__)
  constexpr std::size_t kPerVector = sizeof(__m128i) / sizeof(Element);
  for (; done + kPerVector <= elements; done += kPerVector) {
    __m128i vector = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(from + elements - done - kPerVector));
    // The 32-bit lanes reversed, then the 16-bit halves of each, then, for
    // bytes, the bytes of each 16-bit half.
    vector = _mm_shuffle_epi32(vector, _MM_SHUFFLE(0, 1, 2, 3));
    vector = _mm_shufflelo_epi16(vector, _MM_SHUFFLE(2, 3, 0, 1));
    vector = _mm_shufflehi_epi16(vector, _MM_SHUFFLE(2, 3, 0, 1));
    if constexpr (sizeof(Element) == 1) {
      vector = _mm_or_si128(_mm_slli_epi16(vector, 8), _mm_srli_epi16(vector, 8));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), vector);
  }
#else
  constexpr std::size_t kPerWord = sizeof(std::uint64_t) / sizeof(Element);
  for (; done + kPerWord <= elements; done += kPerWord) {
    std::uint64_t word;
    std::memcpy(&word, from + elements - done - kPerWord, sizeof word);
    if constexpr (sizeof(Element) == 1) {
      word = __builtin_bswap64(word);
    } else {
      constexpr std::uint64_t kLowUnits = 0x0000FFFF0000FFFF;
      word = (word >> 32) | (word << 32);
      word = ((word >> 16) & kLowUnits) | ((word & kLowUnits) << 16);
    }
    std::memcpy(to + done, &word, sizeof word);
  }
#endif
  for (; done < elements; ++done) to[done] = from[elements - 1 - done];
}

template <typename Slice>
class ReversedSides {
 public:
  using Element = typename Slice::Element;
  using View = ReversedView<typename Slice::Sequence, Element>;

  ReversedSides(const Slice& pattern, const Slice& text)
      : block_(sizeof(Element) *
                   (static_cast<std::size_t>(pattern.size()) + text.size() + 2 * kPadding),
               alignof(Element)),
        pattern_(view_reversed(pattern, first())),
        text_(view_reversed(text, first() + pattern.size() + kPadding)) {}

  ReversedSides(const ReversedSides&) = delete;
  ReversedSides& operator=(const ReversedSides&) = delete;

  SequenceSlice<View> pattern() const { return {pattern_, 0, static_cast<int>(pattern_.size())}; }
  SequenceSlice<View> text() const { return {text_, 0, static_cast<int>(text_.size())}; }

 private:
  static constexpr int kPadding = PaddedUnits::kPaddingUnits;

  Element* first() const { return static_cast<Element*>(block_.get()); }

  static View view_reversed(const Slice& side, Element* to) {
    copy_reversed(&side[0], static_cast<std::size_t>(side.size()), to);
    std::fill(to + side.size(), to + side.size() + kPadding, Element{});
    return View(to, static_cast<std::size_t>(side.size()));
  }

  memory::RowBlock block_;
  View pattern_;
  View text_;
};

}  // namespace qorv::functor::kernel
