#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace sorvane_test {

// A read-only text of up to a few GiB whose bytes all hold one value. One
// shared chunk of 2 MiB is mapped again and again, with its pages set up
// when mapped: page faults cost this machine tens of microseconds each, so
// a text read page by page from first use would take seconds per GiB.
class RepeatedByteText {
 public:
  RepeatedByteText(std::size_t size, unsigned char byte)
      : size_(size), reserved_((size + kChunk - 1) / kChunk * kChunk) {
    const int chunk = memfd_create("repeated_byte_text", 0);
    if (chunk < 0) return;
    if (ftruncate(chunk, kChunk) == 0) fill(chunk, byte);
    region_ = mmap(nullptr, reserved_, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region_ != MAP_FAILED) mapped_ = map_chunks(chunk);
    close(chunk);
  }
  ~RepeatedByteText() {
    if (region_ != MAP_FAILED) munmap(region_, reserved_);
  }
  RepeatedByteText(const RepeatedByteText&) = delete;
  RepeatedByteText& operator=(const RepeatedByteText&) = delete;

  bool mapped() const { return mapped_; }
  std::string_view view() const {
    return std::string_view(static_cast<const char*>(region_), size_);
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{2} << 20;

  static void fill(int chunk, unsigned char byte) {
    void* const bytes =
        mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_SHARED, chunk, 0);
    if (bytes == MAP_FAILED) return;
    std::memset(bytes, byte, kChunk);
    munmap(bytes, kChunk);
  }

  bool map_chunks(int chunk) {
    auto* const region = static_cast<char*>(region_);
    for (std::size_t at = 0; at < reserved_; at += kChunk) {
      if (mmap(region + at, kChunk, PROT_READ,
               MAP_SHARED | MAP_FIXED | MAP_POPULATE, chunk,
               0) == MAP_FAILED) {
        return false;
      }
    }
    return true;
  }

  std::size_t size_;
  std::size_t reserved_;
  void* region_ = MAP_FAILED;
  bool mapped_ = false;
};

}  // namespace sorvane_test
