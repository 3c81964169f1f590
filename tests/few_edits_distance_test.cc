// The distance of few edits: exact wherever it is at most the edits looked
// for, -1 wherever it is more, and never more steps than its stated bound,
// over random pairs of bytes and 16-bit units whose edits fall anywhere,
// the first and last elements included.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "custom_ops/edit_distance/kernel/few_edits_distance.h"
#include "gtest/gtest.h"
#include "support/two_row_edit_distance.h"

namespace {

namespace kernel = qorv::functor::kernel;
using sorvane_test::two_row_edit_distance;

// `text` with up to `edits` random edits; at the ends one time in four.
template <typename Text>
Text edited(std::mt19937& random, Text text, int edits, int first, int kinds) {
  const auto element = [&] {
    return static_cast<typename Text::value_type>(
        first + static_cast<int>(random() % static_cast<unsigned>(kinds)));
  };
  for (int e = 0; e < edits; ++e) {
    const std::size_t size = text.size();
    std::size_t at = size == 0 ? 0 : random() % (size + 1);
    if (random() % 4 == 0) at = random() % 2 == 0 ? 0 : size;
    switch (random() % 3) {
      case 0:
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), element());
        break;
      case 1:
        if (at < size) text.erase(text.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        if (at < size) text[at] = element();
    }
  }
  return text;
}

template <typename Text>
void expect_exact_or_above(std::uint32_t seed, int first, int kinds) {
  std::mt19937 random(seed);
  for (int c = 0; c < 3000; ++c) {
    Text a;
    const int length = static_cast<int>(random() % 300);
    for (int i = 0; i < length; ++i) {
      a.push_back(static_cast<typename Text::value_type>(
          first + static_cast<int>(random() % static_cast<unsigned>(kinds))));
    }
    const Text b = edited(random, a, static_cast<int>(random() % 45), first, kinds);
    const int most = static_cast<int>(random() % (kernel::kMostFewEdits + 1));
    const int distance = two_row_edit_distance(a, b);
    const kernel::FewEdits few = kernel::few_edits_distance(
        a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), most);
    SCOPED_TRACE(testing::Message() << "case " << c << ": lengths " << a.size() << " and "
                                    << b.size() << ", distance " << distance
                                    << ", looked for " << most);
    EXPECT_EQ(few.distance, distance <= most ? distance : -1);
    const int difference = static_cast<int>(b.size()) - static_cast<int>(a.size());
    if (std::abs(difference) <= most) {
      EXPECT_LE(few.steps,
                kernel::few_edits_steps_at_most(
                    most, difference, static_cast<int>(std::min(a.size(), b.size()))));
    } else {
      EXPECT_EQ(few.steps, 0);
    }
  }
}

TEST(FewEditsDistanceTest, ExactUpToTheEditsLookedForAndMinusOneAbove) {
  // Two kinds make long false slides; many kinds, almost none.
  expect_exact_or_above<std::string>(1, 'a', 2);
  expect_exact_or_above<std::string>(2, 'a', 26);
  expect_exact_or_above<std::string>(3, 0, 256);
  expect_exact_or_above<std::u16string>(4, 0x4e00, 3);
  expect_exact_or_above<std::u16string>(5, 0xd800, 2000);
}

TEST(FewEditsDistanceTest, EmptySides) {
  const std::string some = "abcde";
  const char* none = some.data() + some.size();
  EXPECT_EQ(kernel::few_edits_distance(none, 0, none, 0, 0).distance, 0);
  EXPECT_EQ(kernel::few_edits_distance(none, 0, some.data(), 5, 5).distance, 5);
  EXPECT_EQ(kernel::few_edits_distance(some.data(), 5, none, 0, 5).distance, 5);
  EXPECT_EQ(kernel::few_edits_distance(some.data(), 5, none, 0, 4).distance, -1);
}

}  // namespace
