#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane_test {

// Edits whose distance is known without computing it, for texts too long
// for the two-row algorithm: code points of a text are substituted and new
// ones inserted, all of them "foreign", that is, absent from the text. The
// distance from the text to the result is then exactly the number of edits:
// no more, since the edits make it, and no less, since every alignment pays
// at least one for each code point of the result that it does not match
// with an equal code point of the text, and each foreign one is such.
//
// `substituted`: distinct indices into `text`. `inserted_before`: indices
// from 0 to text.size() (repeats make blocks). The foreign code points are
// used in turn.
inline std::u32string with_foreign_edits(
    std::u32string_view text, const std::vector<int>& substituted,
    const std::vector<int>& inserted_before, std::u32string_view foreign) {
  std::vector<int> insertions_at(text.size() + 1, 0);
  for (const int at : inserted_before) ++insertions_at[static_cast<std::size_t>(at)];
  std::vector<bool> substitute(text.size(), false);
  for (const int at : substituted) substitute[static_cast<std::size_t>(at)] = true;

  std::size_t next_foreign = 0;
  const auto foreign_code_point = [&] {
    const char32_t c = foreign[next_foreign];
    next_foreign = (next_foreign + 1) % foreign.size();
    return c;
  };
  std::u32string result;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    for (int k = 0; k < insertions_at[i]; ++k) result.push_back(foreign_code_point());
    if (i == text.size()) break;
    result.push_back(substitute[i] ? foreign_code_point() : text[i]);
  }
  return result;
}

// Where edits go in a text of `size` code points.
enum class Placement {
  kEnds,    // half in a run at the start, half in a run at the end
  kMiddle,  // evenly over the middle three fifths
  kSpread,  // evenly over the whole text
};

inline const char* placement_name(Placement placement) {
  switch (placement) {
    case Placement::kEnds: return "ends";
    case Placement::kMiddle: return "middle";
    default: return "spread";
  }
}

// `count` distinct indices below `size` (count must fit the placement).
inline std::vector<int> substitution_places(Placement placement, int count,
                                            int size) {
  std::vector<int> places;
  const int first_run = count / 2;
  const int low = size / 5;
  const int span = placement == Placement::kMiddle ? size - 2 * low : size;
  const int start = placement == Placement::kMiddle ? low : 0;
  for (int i = 0; i < count; ++i) {
    if (placement == Placement::kEnds) {
      places.push_back(i < first_run ? i : size - count + i);
    } else {
      places.push_back(start + static_cast<int>(
                                   static_cast<long>(i) * span / count));
    }
  }
  return places;
}

// `count` insertion points from 0 to `size`: blocks at both ends, one block
// in the middle, or spread evenly.
inline std::vector<int> insertion_places(Placement placement, int count,
                                         int size) {
  std::vector<int> places;
  for (int i = 0; i < count; ++i) {
    switch (placement) {
      case Placement::kEnds:
        places.push_back(i < count / 2 ? 0 : size);
        break;
      case Placement::kMiddle:
        places.push_back(size / 2);
        break;
      default:
        places.push_back(
            static_cast<int>(static_cast<long>(i) * (size + 1) / count));
    }
  }
  return places;
}

// The largest number of substitutions that `placement` fits in `size`.
inline int substitution_room(Placement placement, int size) {
  return placement == Placement::kMiddle ? size - 2 * (size / 5) : size;
}

}  // namespace sorvane_test
