// What the library costs a host per thread. Every thread of the process
// gets a copy of the library's thread-local storage when it starts, so that
// must stay small. A thread that has run rows may keep, beyond a thread
// that has run none, at most 128 KiB resident: its heap arena, which keeps
// the blocks of under 64 KiB that its last rows freed up to the allocator's
// trim threshold (128 KiB in glibc), the stack the rows reached and
// anything the library keeps for the thread. The rows are UTF-8 texts of
// three-byte characters, the widest that decode to one unit.
#include <link.h>

#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "custom_ops/edit_distance/edit_distance.h"
#include "gtest/gtest.h"
#include "support/child_process.h"
#include "support/process_memory.h"

namespace {

constexpr int kThreads = 32;
constexpr int kRowsPerThread = 300;
constexpr long kMaxKibPerThread = 128;
constexpr std::size_t kMaxThreadLocalBytes = 4096;

#ifdef __SANITIZE_ADDRESS__
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The PT_TLS memory size of the loaded library; `found` once it is seen.
struct ThreadLocalSegment {
  bool found = false;
  std::size_t bytes = 0;
};

int find_library_segment(dl_phdr_info* info, std::size_t, void* data) {
  if (std::strstr(info->dlpi_name, "libsorvane") == nullptr) return 0;
  auto& segment = *static_cast<ThreadLocalSegment*>(data);
  segment.found = true;
  for (int k = 0; k < info->dlpi_phnum; ++k) {
    if (info->dlpi_phdr[k].p_type == PT_TLS) {
      segment.bytes = info->dlpi_phdr[k].p_memsz;
    }
  }
  return 1;
}

TEST(ThreadMemory, ThreadLocalStorageOfTheLibraryIsSmall) {
  ThreadLocalSegment segment;
  dl_iterate_phdr(find_library_segment, &segment);
  ASSERT_TRUE(segment.found);
  EXPECT_LE(segment.bytes, kMaxThreadLocalBytes);
}

// `characters` random characters of U+4E00..U+9FFF, three bytes each.
std::string cjk_text(std::mt19937& random, int characters) {
  std::uniform_int_distribution<unsigned> code_point(0x4E00, 0x9FFF);
  std::string text;
  text.reserve(3 * static_cast<std::size_t>(characters));
  for (int k = 0; k < characters; ++k) {
    const unsigned c = code_point(random);
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

// Pairs of 1 to 300 characters, and every tenth of 2,000.
std::vector<std::vector<FeatureValue>> make_rows() {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> length(1, 300);
  std::vector<std::vector<FeatureValue>> rows;
  for (int k = 0; k < kRowsPerThread; ++k) {
    const bool long_row = k % 10 == 9;
    const int a = long_row ? 2000 : length(random);
    const int b = long_row ? 2000 : length(random);
    rows.push_back({std::optional<std::string>(cjk_text(random, a)),
                    std::optional<std::string>(cjk_text(random, b))});
  }
  return rows;
}

// The sum of the distances of `rows` on a new operator of `encoding`,
// which is kept in `op`; -1 when a row fails.
long run_rows(const std::vector<std::vector<FeatureValue>>& rows,
              std::unique_ptr<qorv::IFeatureOP>& op,
              const std::string& encoding = "utf-8") {
  op.reset(createEditDistance());
  op->Initialize(R"({"feature_name":"f","encoding":")" + encoding + "\"}");
  long sum = 0;
  std::vector<int> out;
  for (const std::vector<FeatureValue>& row : rows) {
    if (op->ProcessWithInt32Outputs(row, out) != 0 || out.size() != 1) {
      return -1;
    }
    sum += out[0];
  }
  return sum;
}

// Holds worker threads at numbered stops: each worker waits at a stop
// until the main thread has seen every worker arrive there and lets them
// go on.
class Stops {
 public:
  explicit Stops(int workers) : workers_(workers) {}

  void arrive_and_wait(int stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++arrivals_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ >= stop; });
  }

  void wait_until_all_at(int stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return arrivals_ == workers_ * stop; });
  }

  void release(int stop) {
    const std::lock_guard<std::mutex> lock(mutex_);
    released_ = stop;
    changed_.notify_all();
  }

 private:
  const int workers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrivals_ = 0;
  int released_ = 0;
};

// Resident memory of the process with `threads` threads parked before
// their rows, and again after them.
struct ParkedThreadsMemory {
  long idle_kib;
  long after_rows_kib;
  std::vector<long> sums;  // each thread's sum of distances
};

// Starts `threads` threads; thread t calls `prepare(t)` for its rows
// (rows it builds there count as idle memory, before the first measure),
// parks, runs the rows on an operator of `encoding` and parks again until
// the second measure.
template <typename Prepare>
ParkedThreadsMemory measure_parked_threads(int threads,
                                           const std::string& encoding,
                                           Prepare prepare) {
  constexpr int kIdle = 1;
  constexpr int kAfterRows = 2;
  Stops stops(threads);
  ParkedThreadsMemory memory{0, 0, std::vector<long>(threads, 0)};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      const auto& rows = prepare(t);
      stops.arrive_and_wait(kIdle);
      std::unique_ptr<qorv::IFeatureOP> op;
      memory.sums[t] = run_rows(rows, op, encoding);
      stops.arrive_and_wait(kAfterRows);
    });
  }
  stops.wait_until_all_at(kIdle);
  memory.idle_kib = sorvane_test::resident_kib();
  stops.release(kIdle);
  stops.wait_until_all_at(kAfterRows);
  memory.after_rows_kib = sorvane_test::resident_kib();
  stops.release(kAfterRows);
  for (std::thread& worker : workers) worker.join();
  return memory;
}

TEST(ThreadMemory, AThreadThatRanRowsKeepsLittleMore) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory";
  }
  const std::vector<std::vector<FeatureValue>> rows = make_rows();
  // Whatever the library or the process sets up once is set up here.
  std::unique_ptr<qorv::IFeatureOP> warm_up;
  const long expected_sum = run_rows(rows, warm_up);
  ASSERT_GT(expected_sum, 0);

  const ParkedThreadsMemory memory = measure_parked_threads(
      kThreads, "utf-8",
      [&rows](int) -> const std::vector<std::vector<FeatureValue>>& {
        return rows;
      });
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(memory.sums[t], expected_sum) << "thread " << t;
  }
  const long idle_kib = memory.idle_kib;
  const long after_rows_kib = memory.after_rows_kib;
  const long growth_kib = after_rows_kib - idle_kib;
  RecordProperty("resident_kib_with_idle_threads", idle_kib);
  RecordProperty("growth_kib_per_thread", growth_kib / kThreads);
  EXPECT_LE(growth_kib, kMaxKibPerThread * kThreads)
      << kThreads << " threads parked: " << idle_kib << " KiB before their "
      << "rows, " << after_rows_kib << " KiB after them";
}

// Long rows, each encoding in a process of its own: the allocator's arenas
// outlive their threads, and a large block that the allocator maps and
// frees changes how it serves the whole process from then on (so the texts
// are built without freeing one). Each of 64 threads builds its texts, then
// runs their rows, whose tables and decoded units take blocks from the
// allocator below 64 KiB and mappings from there on:
// - Latin: unrelated pairs of 3,000 and 8,000 letters, whose dense tables
//   take 10 and 27 KiB, and far copies (far_copy) of 65,536 letters and of
//   1 MiB, whose dense tables take 216 KiB and 3.4 MiB;
// - UTF-8: unrelated pairs of 1,025, 2,000 and 8,000 CJK characters, whose
//   tables per byte of the unit take 45, 85 and 331 KiB, and a far copy of
//   about 1 MiB, whose decoded units take 683 KiB a side, its pattern's
//   unit ids 6 MiB and its sparse table 4 MiB.
// What the library keeps for the process (its mapping cache, at most
// 8 MiB) counts against the threads too.
constexpr char kLongRowsEncoding[] = "SORVANE_LONG_ROWS_ENCODING";
constexpr int kLongRowThreads = 64;
constexpr long kMaxKibPerThreadAfterLongRows = 256;
constexpr std::size_t kMebibyte = 1 << 20;

std::string letters(std::mt19937& random, std::size_t count) {
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string text;
  text.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    text += static_cast<char>(letter(random));
  }
  return text;
}

// `text`, of characters of `width` bytes, with 1,100 of them spread evenly
// from the first to the last each changed into another of the same length:
// about 1,100 apart, further than the diagonal bands settle (up to 1,024),
// which build no table, and with no common prefix or suffix to cut. The
// passes over blocks then build the pattern's tables in less time than an
// unrelated text of that length would take.
std::string far_copy(std::string text, std::size_t width) {
  constexpr std::size_t kChanged = 1100;
  const std::size_t characters = text.size() / width;
  for (std::size_t k = 0; k < kChanged; ++k) {
    const std::size_t at = k * (characters - 1) / (kChanged - 1) * width;
    char& last_byte = text[at + width - 1];
    last_byte = static_cast<char>(last_byte ^ 1);
  }
  return text;
}

std::vector<std::vector<FeatureValue>> long_rows(bool utf8) {
  std::mt19937 random(65536);
  const auto text = [&random, utf8](std::size_t units) {
    return utf8 ? cjk_text(random, static_cast<int>(units))
                : letters(random, units);
  };
  const std::size_t width = utf8 ? 3 : 1;
  std::vector<std::vector<FeatureValue>> rows;
  const auto add_pair = [&rows](std::string a, std::string b) {
    rows.push_back({std::optional<std::string>(std::move(a)),
                    std::optional<std::string>(std::move(b))});
  };
  // Unrelated pairs, then far copies.
  for (const std::size_t units :
       utf8 ? std::vector<std::size_t>{1025, 2000, 8000}
            : std::vector<std::size_t>{3000, 8000}) {
    add_pair(text(units), text(units));
  }
  for (const std::size_t units :
       utf8 ? std::vector<std::size_t>{kMebibyte / width}
            : std::vector<std::size_t>{65536, kMebibyte}) {
    std::string a = text(units);
    std::string b = far_copy(a, width);
    add_pair(std::move(a), std::move(b));
  }
  return rows;
}

// Child side: prints the growth per thread and fails above the limit.
TEST(LongRowsChild, Run) {
  const char* const encoding = std::getenv(kLongRowsEncoding);
  if (encoding == nullptr) GTEST_SKIP() << "runs only as a child";
  // Whatever a first row sets up is set up here, by a short one.
  std::unique_ptr<qorv::IFeatureOP> warm_up;
  ASSERT_GT(run_rows({{std::optional<std::string>("kitten"),
                       std::optional<std::string>("sitting")}},
                     warm_up, encoding),
            0);

  const bool utf8 = std::string_view(encoding) == "utf-8";
  const ParkedThreadsMemory memory = measure_parked_threads(
      kLongRowThreads, encoding, [utf8](int) { return long_rows(utf8); });
  const std::vector<long>& sums = memory.sums;
  const long idle_kib = memory.idle_kib;
  const long after_rows_kib = memory.after_rows_kib;

  EXPECT_GT(sums[0], 0);
  for (int t = 1; t < kLongRowThreads; ++t) {
    EXPECT_EQ(sums[t], sums[0]) << "thread " << t;
  }
  const long growth_kib = after_rows_kib - idle_kib;
  std::cout << encoding << ": " << growth_kib / kLongRowThreads
            << " KiB per thread (" << idle_kib << " KiB with idle threads, "
            << after_rows_kib << " KiB after their rows)\n";
  EXPECT_LE(growth_kib, kMaxKibPerThreadAfterLongRows * kLongRowThreads);
}

TEST(ThreadMemory, LongRowsOfEitherEncodingLeaveLittlePerThread) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory";
  }
  for (const std::string encoding : {"latin", "utf-8"}) {
    const sorvane_test::ChildResult child = sorvane_test::run_self(
        "LongRowsChild.Run", {std::string(kLongRowsEncoding) + "=" + encoding});
    EXPECT_EQ(child.exit_code, 0)
        << child.standard_output << child.standard_error;
  }
}

}  // namespace
