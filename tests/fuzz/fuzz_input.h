#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sorvane_fuzz {

// Reads a fuzz input from the front. Once the bytes run out every read
// yields zeros, so any input, the empty one included, describes a case.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}

  std::size_t remaining() const { return size_ - position_; }

  std::uint8_t byte() {
    return position_ < size_ ? data_[position_++] : 0;
  }

  // `width` bytes (at most 8), little-endian.
  std::uint64_t number(std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k) {
      value |= std::uint64_t{byte()} << (8 * k);
    }
    return value;
  }

  // The next `count` bytes, fewer when the input ends first.
  std::string bytes(std::size_t count) {
    if (count > remaining()) count = remaining();
    std::string taken(reinterpret_cast<const char*>(data_ + position_), count);
    position_ += count;
    return taken;
  }

  std::string rest() { return bytes(remaining()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Reports a broken promise and aborts, which libFuzzer records as a crash.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what.c_str());
  std::abort();
}

// Takes a plain text: checks run in hot loops, and a std::string of the
// old ABI would allocate on every call.
inline void check(bool condition, const char* what) {
  if (!condition) fail(what);
}

}  // namespace sorvane_fuzz
