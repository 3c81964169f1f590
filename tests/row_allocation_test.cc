// A row of the operator in Latin mode on two optional texts allocates
// nothing when the shorter text has at most 64 bytes; in UTF-8 mode, when
// the shorter text decodes to at most 64 units and neither text has more
// than 1,024 bytes. This program counts every allocation through a
// replaced global operator new, aligned forms included.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "custom_ops/edit_distance/edit_distance.h"
#include "framework/feature_value.h"
#include "gtest/gtest.h"
#include "support/reference_utf8.h"

namespace {

// Increments are relaxed: the count is only read as totals before and after a call.
std::atomic<long> g_allocations{0};

void* counted_allocation(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, so asking for at least one byte means a null result only ever means
  // failure.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
// The nothrow forms count too, but return null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
// Every new form gets its memory from malloc or aligned_alloc, so every delete form can release it
// with free. Frees are not counted.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

// Memory resources ask for aligned storage; those requests count too.
void* counted_aligned_allocation(std::size_t size, std::align_val_t alignment) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc takes a size that is a multiple of the alignment. For example, 40 bytes at
  // alignment 32 rounds to 64, and 0 bytes gets one alignment's worth.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
    return memory;
  }
  throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment) {
  return counted_aligned_allocation(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return counted_aligned_allocation(size, alignment);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}

namespace {

// Allocations made while `run` runs.
template <typename Run>
long allocations_during(const Run& run) {
  // The difference covers any thread's allocations in the window, so each check runs one row on
  // its own.
  const long before = g_allocations.load();
  run();
  return g_allocations.load() - before;
}

TEST(AllocationCounter, CountsAllocations) {
  // A vector of 16 ints through make_unique takes at least two allocations: the vector object and
  // its buffer.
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

// Each row of `cases`, on an operator configured with `config`, gives one
// distance and allocates nothing.
void expect_rows_allocate_nothing(const std::string& config,
                                  const std::vector<RowCase>& cases) {
  // The operator, its configuration, the reserved output and each row are all built outside the
  // measured lambda. Only ProcessWithInt32Outputs is counted.
  const std::unique_ptr<qorv::IFeatureOP> op(createEditDistance());
  op->Initialize(config);
  std::vector<int> outputs;
  // The capacity is reserved ahead, so filling in the one distance needs no growth inside the
  // count.
  outputs.reserve(1);
  for (const RowCase& c : cases) {
    // Copying the texts into the row allocates, which is why the row is built before the count
    // starts.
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

std::string letters(std::size_t length, char first) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    // The letters cycle through 23 values from `first`. A text starting at 'b' has the same
    // letters as one starting at 'a', shifted one place.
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
  expect_rows_allocate_nothing("{\"feature_name\":\"f\"}", cases);
}

// `count` characters from `first` on, cycling through 23 of them.
std::string characters(char32_t first, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // Each character is encoded to UTF-8 by the reference helper and appended.
    text += sorvane_test::utf8_of(first + static_cast<char32_t>(i % 23));
  }
  return text;
}

std::string repeated(const std::string& piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

std::size_t unit_count(const std::optional<std::string>& text) {
  // Units are counted by the reference decoder, which is also the basis for the limits in the
  // claim.
  return text ? sorvane_test::reference_utf8_units(*text).size() : 0;
}

std::size_t byte_count(const std::optional<std::string>& text) {
  return text ? text->size() : 0;
}

TEST(Utf8Row, AllocatesNothingWhenTheShorterTextHasAtMost64Units) {
  const std::vector<RowCase> cases = {
      {"ASCII", "kitten", "sitting"},
      {"ASCII, 64 against 1,024 bytes", letters(64, 'a'), letters(1024, 'b')},
      {"two-byte accents", "caf\xC3\xA9", "cafe"},
      {"64 accents against 64", characters(U'\u00e0', 64),
       characters(U'\u00c0', 64)},
      {"64 units above 255 against 300", characters(U'\u0100', 64),
       characters(U'\u0400', 300)},
      {"three-byte CJK", "\xE6\x97\xA5\xE6\x9C\xAC",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"64 CJK against 1,024 bytes of CJK", characters(U'\u4e00', 64),
       characters(U'\u4e80', 341) + "a"},
      {"64 CJK against 1,024 ASCII bytes", characters(U'\u4e00', 64),
       letters(1024, 'a')},
      {"four-byte emoji, 64 units against 1,024 bytes",
       characters(U'\U0001f600', 32), characters(U'\U0001f600', 256)},
      {"CJK and emoji, 63 units against 64",
       characters(U'\U0001f600', 31) + "\xE4\xB8\xAD",
       characters(U'\u4e00', 64)},
      {"invalid bytes", "\x80\xFF" "abc\xC0\x80\xED\xA0\xBD",
       "\xE4" "ab\xF4\x90\x80\x80\xE4\xB8"},
      {"invalid bytes, 64 units against 1,024 bytes",
       repeated("\xC3\xA9\x80\xF0\x80\x81\x81", 32),
       repeated("\xFF\xE4" "ab", 256)},
      {"one unit against 1,024 bytes", "q", characters(U'\u0100', 512)},
      {"empty against 1,024 bytes", std::nullopt, characters(U'\u0100', 512)},
      {"both empty", std::nullopt, std::nullopt},
  };
  for (const RowCase& c : cases) {
    // These checks keep every case inside the limits the claim covers, so a changed case cannot
    // quietly fall outside them.
    ASSERT_LE(std::min(unit_count(c.a), unit_count(c.b)), 64u) << c.name;
    ASSERT_LE(std::max(byte_count(c.a), byte_count(c.b)), 1024u) << c.name;
  }
  expect_rows_allocate_nothing(
      "{\"feature_name\":\"f\",\"encoding\":\"utf-8\"}", cases);
}

// `count` bytes of `text` replaced, evenly from the first to the last.
std::string with_bytes_replaced(std::string text, int count) {
  // The sites are k*(size-1)/(count-1), so count must be at least 2. For 2,000 bytes and count 2
  // they are 0 and 1999; for 20,000 bytes and 63 they run from 0 to 19999 in steps of about 322.
  for (int k = 0; k < count; ++k) {
    text = with_byte_replaced(
        std::move(text), (text.size() - 1) * static_cast<std::size_t>(k) /
                             static_cast<std::size_t>(count - 1));
  }
  return text;
}

// Long texts that differ at both ends and by at most 63 in all are found
// in the band along the diagonal, which needs no table of the pattern.
TEST(LatinRow, AllocatesNothingForLongTextsAtMost63Apart) {
  const std::vector<RowCase> cases = {
      {"2,000 bytes, 2 apart", letters(2000, 'a'),
       with_bytes_replaced(letters(2000, 'a'), 2)},
      {"20,000 bytes, 63 apart", letters(20000, 'a'),
       with_bytes_replaced(letters(20000, 'a'), 63)},
      {"2,000 bytes against 40 more, 42 apart", letters(2000, 'a'),
       with_bytes_replaced(letters(2000, 'a'), 2) + letters(40, 'c')},
  };
  expect_rows_allocate_nothing("{\"feature_name\":\"f\"}", cases);
}

// The counter sees the library's allocations: a long pattern does allocate.
TEST(LatinRow, CountsTheAllocationsOfLongPatterns) {
  const std::unique_ptr<qorv::IFeatureOP> op(createEditDistance());
  op->Initialize("{\"feature_name\":\"f\"}");
  std::vector<int> outputs;
  outputs.reserve(1);
  // Both texts are 200 bytes, above the 64-byte limit, so this row is expected to allocate.
  const std::vector<FeatureValue> row = {
      std::optional<std::string>(letters(200, 'a')),
      std::optional<std::string>(letters(200, 'b'))};
  EXPECT_GT(
      allocations_during([&] { op->ProcessWithInt32Outputs(row, outputs); }),
      0);
}

}  // namespace
