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
// periodic and repeated text. Each pair comes with the most its distance
// can be (each edited element costs at most one, a moved block at most
// twice its length), which bounds the band an exact oracle needs.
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

template <typename Text>
class RandomShapes {
 public:
  using Element = typename Text::value_type;

  RandomShapes(std::uint32_t seed, Alphabet alphabet) : random_(seed), alphabet_(alphabet) {}

  // A pair over a text of `length` elements whose edits cost at most about
  // `most_edits`.
  ShapedPair<Text> pair(int length, int most_edits) {
    ShapedPair<Text> pair;
    pair.original = base_text(length, pair.shape);
    pair.edited = pair.original;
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
    if (below(4) != 0 && !pair.edited.empty()) {
      pair.edited.front() = foreign();
      pair.edited.back() = foreign();
      pair.most_distance += 2;
      pair.shape += ", ends substituted";
    }
    return pair;
  }

 private:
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
