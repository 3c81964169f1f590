#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

namespace sorvane_test {

// Pairs of long texts whose edits take random shapes, for bounding what a
// search costs on inputs nobody chose: clusters of random size at random
// places; runs of insertions and deletions at random places with any
// balance, so that the best alignment steps off the diagonal and back at
// any point; blocks moved any distance in either direction; over random,
// periodic and repeated text. Two shapes of their own (ShapeKind) aim at
// a search that guesses the distance from how fast it grows: edits over
// the first fifth alone, and a long stretch shifted out of place after the
// middle and back. Each pair comes with the most its distance can be (each
// edited element costs at most one, a moved block at most twice its
// length), which bounds the band an exact oracle needs.
template <typename Text>
struct ShapedPair {
  Text original;
  Text edited;
  int most_distance = 0;
  std::string shape;
};

// The elements a text is made of: `kinds` values from `first` on.
struct Alphabet {
  int first;
  int kinds;
};

// The shapes a pair's edits may take. Both ends of the last two are always
// substituted, so that cutting the common ends leaves the whole text to
// the search.
enum class ShapeKind {
  // One to three of clusters, runs of insertions or deletions and moved
  // blocks, sharing the edits.
  kMixed,
  // Substitutions at random places of the first fifth of the text, none
  // after it but the last element's.
  kFrontFifthSubstitutions,
  // A stretch of 8 to 17% of the text's length inserted at 50 to 60% of
  // it, and a stretch of the same length removed after it, ending before
  // 99%: the best alignment runs off the diagonal after the middle and
  // comes back near the end.
  kStretchShiftedAfterTheMiddle,
};

inline const char* shape_kind_name(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::kMixed: return "mixed";
    case ShapeKind::kFrontFifthSubstitutions: return "first fifth";
    case ShapeKind::kStretchShiftedAfterTheMiddle: return "stretch shifted";
  }
  return "?";
}

template <typename Text>
class RandomShapes {
 public:
  using Element = typename Text::value_type;

  RandomShapes(std::uint32_t seed, Alphabet alphabet) : random_(seed), alphabet_(alphabet) {}

  // A pair over a text of `length` elements whose edits take the shape
  // `kind`: for kMixed and kFrontFifthSubstitutions, edits that cost at
  // most about `most_edits` (no more than a fifth of the text for the
  // latter); the stretch shifted costs what its share of the text does.
  ShapedPair<Text> pair(int length, int most_edits, ShapeKind kind = ShapeKind::kMixed) {
    ShapedPair<Text> pair;
    pair.original = base_text(length, pair.shape);
    pair.edited = pair.original;
    switch (kind) {
      case ShapeKind::kMixed:
        mixed(pair, most_edits);
        break;
      case ShapeKind::kFrontFifthSubstitutions:
        pair.most_distance += front_fifth_substitutions(pair.edited, most_edits, pair.shape);
        substitute_ends(pair);
        break;
      case ShapeKind::kStretchShiftedAfterTheMiddle:
        pair.most_distance += stretch_shifted(pair.edited, pair.shape);
        substitute_ends(pair);
        break;
    }
    return pair;
  }

 private:
  void mixed(ShapedPair<Text>& pair, int most_edits) {
    int left = std::max(most_edits, 1);
    const int shapes = 1 + below(3);
    for (int s = 0; s < shapes && left > 0; ++s) {
      const int share = s + 1 == shapes ? left : 1 + below(left);
      switch (below(3)) {
        case 0:
          pair.most_distance += clusters(pair.edited, share, pair.shape);
          break;
        case 1:
          pair.most_distance += shifts(pair.edited, share, pair.shape);
          break;
        default:
          pair.most_distance += moved_block(pair.edited, share, pair.shape);
      }
      left -= share;
    }
    // Mostly both ends differ too, so that cutting the common ends leaves
    // the whole pair to the search.
    if (below(4) != 0) substitute_ends(pair);
  }

  void substitute_ends(ShapedPair<Text>& pair) {
    if (pair.edited.empty()) return;
    pair.edited.front() = foreign();
    pair.edited.back() = foreign();
    pair.most_distance += 2;
    pair.shape += ", ends substituted";
  }

  int below(int bound) {
    return static_cast<int>(random_() % static_cast<std::uint32_t>(std::max(bound, 1)));
  }
  Element letter() { return static_cast<Element>(alphabet_.first + below(alphabet_.kinds)); }
  // An element no text holds.
  Element foreign() { return static_cast<Element>(alphabet_.first + alphabet_.kinds + below(4)); }

  Text base_text(int length, std::string& shape) {
    Text text;
    switch (below(4)) {
      case 0: {
        const int period = 1 + below(200);
        Text word;
        for (int i = 0; i < period; ++i) word.push_back(letter());
        for (int i = 0; i < length; ++i) text.push_back(word[static_cast<std::size_t>(i % period)]);
        shape = "period " + std::to_string(period);
        break;
      }
      case 1: {
        // Long runs of one element with a few others between.
        const Element run = letter();
        for (int i = 0; i < length; ++i) text.push_back(below(50) == 0 ? letter() : run);
        shape = "repeated";
        break;
      }
      default:
        for (int i = 0; i < length; ++i) text.push_back(letter());
        shape = "random";
    }
    shape += " text of " + std::to_string(length);
    return text;
  }

  // Clusters of random size at random places, of substitutions,
  // insertions and deletions one to three elements apart.
  int clusters(Text& text, int edits, std::string& shape) {
    const int count = 1 + below(6);
    int spent = 0;
    for (int c = 0; c < count && spent < edits; ++c) {
      const int size = c + 1 == count ? edits - spent : 1 + below(edits - spent);
      int at = below(static_cast<int>(text.size()));
      for (int e = 0; e < size && !text.empty(); ++e) {
        at = std::min(at, static_cast<int>(text.size()) - 1);
        const auto place = text.begin() + at;
        switch (below(3)) {
          case 0:
            *place = below(2) == 0 ? foreign() : letter();
            break;
          case 1:
            text.insert(place, below(2) == 0 ? foreign() : letter());
            break;
          default:
            text.erase(place);
        }
        at += 1 + below(3);
      }
      spent += size;
    }
    shape += ", " + std::to_string(count) + " clusters of " + std::to_string(spent);
    return spent;
  }

  // Runs of insertions or deletions at random places, of any balance.
  int shifts(Text& text, int edits, std::string& shape) {
    const int runs = 1 + below(4);
    int spent = 0;
    for (int r = 0; r < runs && spent < edits; ++r) {
      const int size = r + 1 == runs ? edits - spent : 1 + below(edits - spent);
      const int at = below(static_cast<int>(text.size()) + 1);
      if (below(2) == 0) {
        Text run;
        for (int i = 0; i < size; ++i) run.push_back(letter());
        text.insert(text.begin() + at, run.begin(), run.end());
        shape += ", " + std::to_string(size) + " inserted at " + std::to_string(at);
      } else {
        const int end = std::min(at + size, static_cast<int>(text.size()));
        text.erase(text.begin() + at, text.begin() + end);
        shape += ", " + std::to_string(end - at) + " deleted at " + std::to_string(at);
      }
      spent += size;
    }
    return spent;
  }

  // Up to `edits` substitutions at random places of the first fifth of
  // the text, each of a foreign element or a letter.
  int front_fifth_substitutions(Text& text, int edits, std::string& shape) {
    const int fifth = static_cast<int>(text.size()) / 5;
    const int count = std::min(std::max(edits, 1), fifth);
    for (int e = 0; e < count; ++e) {
      const auto at = static_cast<std::size_t>(below(fifth));
      text[at] = below(2) == 0 ? foreign() : letter();
    }
    shape += ", " + std::to_string(count) + " substitutions over the first " +
             std::to_string(fifth);
    return count;
  }

  // A stretch of new letters, 8 to 17% of the text's length, inserted at
  // 50 to 60% of it, and as many elements removed after it, ending before
  // 99% of the text.
  int stretch_shifted(Text& text, std::string& shape) {
    const int size = static_cast<int>(text.size());
    const int stretch = size * (8 + below(10)) / 100;
    const int at = size * (50 + below(11)) / 100;
    const int last_end = size * 99 / 100;
    const int removed_at = at + below(std::max(last_end - stretch - at, 0) + 1);
    // Removed first, so that `at` still counts elements of the text.
    text.erase(text.begin() + removed_at, text.begin() + removed_at + stretch);
    Text run;
    for (int i = 0; i < stretch; ++i) run.push_back(letter());
    text.insert(text.begin() + at, run.begin(), run.end());
    shape += ", " + std::to_string(stretch) + " inserted at " + std::to_string(at) +
             " and removed at " + std::to_string(removed_at);
    return 2 * stretch;
  }

  // A block of at most `edits` / 2 elements moved any distance, either way.
  int moved_block(Text& text, int edits, std::string& shape) {
    const int size = static_cast<int>(text.size());
    const int length = std::min(1 + below(std::max(edits / 2, 1)), size);
    const int from = below(size - length + 1);
    Text block(text.begin() + from, text.begin() + from + length);
    text.erase(text.begin() + from, text.begin() + from + length);
    const int to = below(static_cast<int>(text.size()) + 1);
    text.insert(text.begin() + to, block.begin(), block.end());
    shape += ", block of " + std::to_string(length) + " moved from " + std::to_string(from) +
             " to " + std::to_string(to);
    return 2 * length;
  }

  std::mt19937 random_;
  Alphabet alphabet_;
};

}  // namespace sorvane_test
