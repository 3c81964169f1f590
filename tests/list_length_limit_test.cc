// A list whose joined text would be longer than the distance accepts is
// refused before it is joined: with the distance's own error, and without
// ever holding the joined text. The long lists are views into one mapping
// whose pages are never touched, so they cost no memory themselves.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "support/expect_throws_exactly.h"
#include "support/operator_fixture.h"
#include "support/process_memory.h"

namespace {

using Views = std::vector<std::string_view>;

constexpr std::size_t kGiB = std::size_t{1} << 30;
constexpr char kTooLong[] =
    "edit_distance: sequences of more than 2147483647 elements are not "
    "supported";

// A read-only anonymous mapping without reserved memory, unmapped when the
// holder goes. Pages that are never read or written cost nothing.
class UntouchedMapping {
 public:
  explicit UntouchedMapping(std::size_t size)
      : size_(size),
        address_(mmap(nullptr, size, PROT_READ,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~UntouchedMapping() {
    if (address_ != MAP_FAILED) munmap(address_, size_);
  }
  UntouchedMapping(const UntouchedMapping&) = delete;
  UntouchedMapping& operator=(const UntouchedMapping&) = delete;

  bool mapped() const { return address_ != MAP_FAILED; }
  // `size` bytes from the start of the mapping; only a view that fits in
  // it may ever be read.
  std::string_view view(std::size_t size) const {
    return std::string_view(static_cast<const char*>(address_), size);
  }

 private:
  std::size_t size_;
  void* address_;
};

struct OverLongCase {
  const char* name;
  Views a;
  Views b;
};

constexpr const char* kConfigs[] = {
    R"({"feature_name":"f","encoding":"latin"})",
    R"({"feature_name":"f","encoding":"utf-8"})"};

// Runs every case in both encodings; each must raise the distance's
// length error.
void expect_all_refused(const std::vector<OverLongCase>& cases) {
  for (const char* config : kConfigs) {
    const auto op = sorvane_test::make_configured_operator(config);
    for (const OverLongCase& c : cases) {
      SCOPED_TRACE(std::string(config) + ": " + c.name);
      std::vector<int> out;
      sorvane_test::ExpectThrowsExactly<std::length_error>(
          [&] { op->ProcessWithInt32Outputs({c.a, c.b}, out); }, kTooLong);
    }
  }
}

TEST(OverLongLists, AreRefusedBeforeTheyAreJoined) {
  const UntouchedMapping gib(kGiB);
  ASSERT_TRUE(gib.mapped());
  const std::string_view whole = gib.view(kGiB);
  const long peak_before = sorvane_test::peak_resident_kib();
  expect_all_refused({
      {"three GiB against nothing", {whole, whole, whole}, {}},
      {"nothing against three GiB", {}, {whole, whole, whole}},
      {"one more than the longest accepted", {whole, whole}, {"abc"}},
      {"one more in second place", {"abc"}, {gib.view(kGiB - 1), whole, "a"}},
      {"two GiB among short ones", {"ab", whole, "c", whole, "d"}, {"abcd"}},
  });
  // Joining even one of these lists would have made gigabytes resident.
  EXPECT_LT(sorvane_test::peak_resident_kib() - peak_before, 64 * 1024);
}

TEST(OverLongLists, SizesAreSummedWithoutOverflow) {
  const UntouchedMapping page(4096);
  ASSERT_TRUE(page.mapped());
  // Views far longer than any mapping; only their sizes are ever read.
  // Summed naively, they wrap around to 5.
  const std::string_view half_of_everything = page.view(SIZE_MAX / 2 + 1);
  expect_all_refused({
      {"sizes whose sum wraps around",
       {half_of_everything, half_of_everything, page.view(5)},
       {"abcde"}},
  });
}

}  // namespace
