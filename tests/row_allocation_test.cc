// A row of the operator in Latin mode on two optional texts allocates
// nothing when the shorter text has at most 64 bytes. This program counts
// every allocation through a replaced global operator new.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "custom_ops/edit_distance/edit_distance.h"
#include "framework/feature_value.h"
#include "gtest/gtest.h"

namespace {

std::atomic<long> g_allocations{0};

void* counted_allocation(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace {

// Allocations made while `run` runs.
template <typename Run>
long allocations_during(const Run& run) {
  const long before = g_allocations.load();
  run();
  return g_allocations.load() - before;
}

TEST(AllocationCounter, CountsAllocations) {
  EXPECT_GE(allocations_during([] {
              const auto kept = std::make_unique<std::vector<int>>(16);
              EXPECT_EQ(kept->size(), 16u);
            }),
            2);
}

struct RowCase {
  const char* name;
  std::optional<std::string> a;
  std::optional<std::string> b;
};

std::string letters(std::size_t length, char first) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text.push_back(static_cast<char>(first + i % 23));
  }
  return text;
}

std::string with_byte_replaced(std::string text, std::size_t at) {
  text[at] = '#';
  return text;
}

TEST(LatinRow, AllocatesNothingWhenTheShorterTextHasAtMost64Bytes) {
  const std::vector<RowCase> cases = {
      {"both short", "kitten", "sitting"},
      {"64 against 64", letters(64, 'a'), letters(64, 'b')},
      {"64 against 300", letters(64, 'c'), letters(300, 'a')},
      {"300 against 64", letters(300, 'a'), letters(64, 'c')},
      {"1 against 1000", "q", letters(1000, 'a')},
      {"equal long texts", letters(500, 'a'), letters(500, 'a')},
      {"long texts one edit apart", letters(500, 'a'),
       with_byte_replaced(letters(500, 'a'), 250)},
      {"empty against 100", std::nullopt, letters(100, 'd')},
      {"both empty", std::nullopt, std::nullopt},
  };
  const std::unique_ptr<qorv::IFeatureOP> op(createEditDistance());
  op->Initialize("{\"feature_name\":\"f\"}");
  std::vector<int> outputs;
  outputs.reserve(1);
  for (const RowCase& c : cases) {
    const std::vector<FeatureValue> row = {c.a, c.b};
    int status = -1;
    EXPECT_EQ(allocations_during(
                  [&] { status = op->ProcessWithInt32Outputs(row, outputs); }),
              0)
        << c.name;
    EXPECT_EQ(status, 0) << c.name;
    ASSERT_EQ(outputs.size(), 1u) << c.name;
  }
}

// The counter sees the library's allocations: a long pattern does allocate.
TEST(LatinRow, CountsTheAllocationsOfLongPatterns) {
  const std::unique_ptr<qorv::IFeatureOP> op(createEditDistance());
  op->Initialize("{\"feature_name\":\"f\"}");
  std::vector<int> outputs;
  outputs.reserve(1);
  const std::vector<FeatureValue> row = {
      std::optional<std::string>(letters(200, 'a')),
      std::optional<std::string>(letters(200, 'b'))};
  EXPECT_GT(
      allocations_during([&] { op->ProcessWithInt32Outputs(row, outputs); }),
      0);
}

}  // namespace
