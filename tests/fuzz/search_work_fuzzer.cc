// The search over long pairs, in word steps: every pair's distance against
// the plain two-row algorithm over the band of that distance, and its
// counted steps against the budget,
// kBudgetStepsPerWord steps a column for each 64-row word the distance
// needs. The fuzz build lowers the search's size thresholds
// (SORVANE_SMALL_SEARCH_THRESHOLDS), so that pairs of a few hundred
// elements reach every width of diagonal band, the passes over blocks and
// the hand-overs between them; a pair that costs more than the budget is
// a crash the fuzzer finds, as a wrong distance is.
//
// Input: bytes 0-1 (little-endian), modulo 700, give the length of a
// base text; byte 2 its kind (random over 26 letters, over 2 letters,
// periodic, or runs of one letter); bytes 3-6 the seed of its letters.
// The rest are edits of 5 bytes each: operation (insert a run, delete a
// run, substitute a run, move a block), position (2 bytes), run length,
// and a byte for the inserted or substituted elements, which are foreign
// to the text when odd. Both texts run as bytes and as 16-bit units, the
// bytes from 0x80 on taken to CJK units.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "custom_ops/edit_distance/kernel/path_choice.h"
#include "fuzz/fuzz_input.h"
#include "support/banded_edit_distance.h"

namespace {

namespace kernel = qorv::functor::kernel;
using sorvane_fuzz::fail;
using sorvane_fuzz::FuzzInput;

std::string base_text(FuzzInput& input) {
  const std::size_t length = input.number(2) % 700;
  const std::uint8_t kind = input.byte() % 4;
  std::uint32_t state = static_cast<std::uint32_t>(input.number(4)) | 1;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  const std::size_t period = 1 + next() % 97;
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    switch (kind) {
      case 0:
        text.push_back(static_cast<char>('a' + next() % 26));
        break;
      case 1:
        text.push_back(static_cast<char>('a' + next() % 2));
        break;
      case 2:
        text.push_back(static_cast<char>('a' + (i % period) % 26));
        break;
      default:
        text.push_back(next() % 40 == 0 ? static_cast<char>('a' + next() % 26) : 'q');
    }
  }
  return text;
}

// Edits stop once the text passes this, which keeps the oracle fast.
constexpr std::size_t kLongestEdited = 1000;

std::string edited(std::string text, FuzzInput& input) {
  while (input.remaining() > 0 && text.size() <= kLongestEdited) {
    const std::uint8_t operation = input.byte() % 4;
    const std::size_t position = input.number(2) % (text.size() + 1);
    const std::size_t run = 1 + input.byte();
    const std::uint8_t value = input.byte();
    // Odd values are foreign: no base text holds a byte from 0x80 on.
    const char element = static_cast<char>(value % 2 == 1 ? 0x80 | (value >> 1) : 'a' + value % 26);
    const std::size_t end = std::min(text.size(), position + run);
    switch (operation) {
      case 0:
        text.insert(position, run, element);
        break;
      case 1:
        text.erase(position, end - position);
        break;
      case 2:
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(position),
                  text.begin() + static_cast<std::ptrdiff_t>(end), element);
        break;
      default: {
        const std::string block = text.substr(position, end - position);
        text.erase(position, end - position);
        text.insert(value * 7919u % (text.size() + 1), block);
      }
    }
  }
  return text;
}

std::u16string units_of(const std::string& text) {
  std::u16string units;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    units.push_back(static_cast<char16_t>(byte < 0x80 ? byte : 0x4e00 + byte));
  }
  return units;
}

// The kernel's distance of `a` and `b`, failing when it took more word
// steps than the budget.
template <typename Text>
int distance_within_the_budget(const Text& a, const Text& b, const char* what) {
  std::int64_t steps = 0;
  const int distance = kernel::sequence_distance(a, b, kernel::StepCount{&steps});
  const std::int64_t words = (std::int64_t{distance} + 1 + 63) / 64;
  const std::int64_t longer = static_cast<std::int64_t>(std::max(a.size(), b.size()));
  const std::int64_t budget = kernel::kBudgetStepsPerWord * words * longer;
  if (steps > budget) {
    fail(std::string(what) + " took " + std::to_string(steps) + " word steps at distance " +
         std::to_string(distance) + " over " + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + " elements, beyond the budget of " +
         std::to_string(budget));
  }
  return distance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::string first = base_text(input);
  const std::string second = edited(first, input);
  const int bytes = distance_within_the_budget(std::string_view(first),
                                               std::string_view(second), "bytes");
  // The units are the bytes, one to one, so the distance is the same.
  const int units = distance_within_the_budget(units_of(first), units_of(second), "units");
  // Over a band of the distance found, the oracle gives that distance only
  // when it is the true one: a smaller true distance it gives as it is, a
  // larger one as one more than the band.
  const int oracle = sorvane_test::banded_two_row_edit_distance(first, second, bytes);
  if (bytes != oracle || units != oracle) {
    fail("the distance is " + std::to_string(bytes) + " in bytes and " + std::to_string(units) +
         " in units, the oracle " + std::to_string(oracle));
  }
  return 0;
}
