// Every build of the window sampling that this processor runs, taken from
// the table the library's dispatch picks from, samples the windows that
// the keys' definition samples, with their keys, in order: the builds take
// several windows a step and must give what one window at a time gives,
// at every length and on the elements whose sign or high byte a wrong
// widening would change.

#include <cstdint>
#include <memory_resource>
#include <random>
#include <string>
#include <vector>

#include "custom_ops/edit_distance/kernel/window_keys.h"
#include "gtest/gtest.h"

namespace {

namespace kernel = qorv::functor::kernel;

struct Sample {
  int end;
  kernel::WindowKey key;
  bool operator==(const Sample& other) const { return end == other.end && key == other.key; }
};

// The samples by the definition: each window's key summed afresh.
template <typename Unit>
std::vector<Sample> defined_samples(const std::basic_string<Unit>& units,
                                    kernel::WindowShape shape) {
  std::vector<Sample> samples;
  const int window = shape.window();
  for (int end = window - 1; end < static_cast<int>(units.size()); ++end) {
    kernel::WindowKey key = 0;
    for (int age = 0; age < window; ++age) {
      key += kernel::mix(units[static_cast<std::size_t>(end - age)]) << (shape.shift * age);
    }
    if (kernel::sampled(key, shape.sample_bits)) samples.push_back({end, key});
  }
  return samples;
}

std::vector<Sample> as_samples(const kernel::WindowSamples& samples) {
  std::vector<Sample> list;
  for (std::size_t k = 0; k < samples.ends.size(); ++k) {
    list.push_back({samples.ends[k], samples.keys[k]});
  }
  return list;
}

// Elements spread over the whole of their type: bytes above 127, which are
// negative as char, and units that differ in their high byte alone.
template <typename Unit>
std::basic_string<Unit> random_units(std::mt19937& random, int length) {
  std::basic_string<Unit> units;
  for (int i = 0; i < length; ++i) {
    const std::uint32_t value = random();
    units.push_back(static_cast<Unit>(sizeof(Unit) == 1 ? value & 0xFF : value & 0xFFFF));
  }
  return units;
}

template <typename Unit>
void expect_every_build_samples_as_defined() {
  const kernel::WindowShape shapes[] = {{1, 6}, {2, 3}, {1, 1}};
  // Lengths about the windows' (16 and 32), the sixteen windows of a step,
  // and long enough for many samples of one in 64.
  const int lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 39, 40, 41, 47, 48, 49, 64, 65, 1000, 5003};
  std::mt19937 random(17);
  for (const auto& build : kernel::window_samples_builds<Unit>()) {
    if (!build.runs_here) continue;
    SCOPED_TRACE(build.name);
    for (const kernel::WindowShape shape : shapes) {
      SCOPED_TRACE("shift " + std::to_string(shape.shift) + ", sample bits " +
                   std::to_string(shape.sample_bits));
      for (const int a_length : lengths) {
        const int b_length = lengths[random() % std::size(lengths)];
        const auto a = random_units<Unit>(random, a_length);
        const auto b = random_units<Unit>(random, b_length);
        SCOPED_TRACE(std::to_string(a_length) + " and " + std::to_string(b_length));
        kernel::WindowSamples a_samples(*std::pmr::new_delete_resource());
        kernel::WindowSamples b_samples(*std::pmr::new_delete_resource());
        build.function(a.data(), a_length, b.data(), b_length, shape, a_samples, b_samples);
        EXPECT_EQ(as_samples(a_samples), defined_samples(a, shape));
        EXPECT_EQ(as_samples(b_samples), defined_samples(b, shape));
      }
    }
  }
}

TEST(WindowKeysTest, EveryBuildSamplesTheDefinedWindowsOfBytes) {
  expect_every_build_samples_as_defined<char>();
}

TEST(WindowKeysTest, EveryBuildSamplesTheDefinedWindowsOfUnits) {
  expect_every_build_samples_as_defined<char16_t>();
}

// Texts with more samples than a build holds back at once: half the
// windows of random bytes sampled, with one sampling bit, and a byte
// repeated, whose windows all share one key.
TEST(WindowKeysTest, EveryBuildKeepsEverySampleOfDenseSampling) {
  std::mt19937 random(5);
  const std::string periodic(4000, 'a');
  const std::string text = random_units<char>(random, 4000);
  for (const auto& build : kernel::window_samples_builds<char>()) {
    if (!build.runs_here) continue;
    SCOPED_TRACE(build.name);
    for (const kernel::WindowShape shape :
         {kernel::WindowShape{1, 1}, kernel::WindowShape{2, 3}}) {
      kernel::WindowSamples a_samples(*std::pmr::new_delete_resource());
      kernel::WindowSamples b_samples(*std::pmr::new_delete_resource());
      build.function(periodic.data(), 4000, text.data(), 4000, shape, a_samples, b_samples);
      EXPECT_EQ(as_samples(a_samples), defined_samples(periodic, shape));
      EXPECT_EQ(as_samples(b_samples), defined_samples(text, shape));
    }
  }
}

}  // namespace
