// Feature-store maps over fuzzed arrays that keep the map's invariants:
// hashes in ascending signed order, one value per entry, and for text values
// non-decreasing offsets within the buffer. Lookups by hash must agree with
// a linear search for the lowest position holding the hash, reads by
// position must give the stored values (texts as views into the buffer), and
// bad positions and absent hashes must throw exactly std::out_of_range with
// the documented texts. Every array lives in a heap block of exactly its
// size, so AddressSanitizer reports any read past one.
//
// Input: byte 0 picks the map (see LLVMFuzzerTestOneInput), byte 1 the entry
// count (0-63), byte 2 the hash width: one signed byte per hash when odd
// (many equal and adjacent hashes), else eight. Then the hashes, sorted by
// the target; then what the map's values need; the bytes left are probes.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "store_map/fs_map.h"

namespace {

using featurestore::type::fs_map;
using sorvane_fuzz::check;
using sorvane_fuzz::fail;
using sorvane_fuzz::FuzzInput;

// Numbers compare by their bytes (a NaN equals itself); texts by where they
// point, since the map hands out views into the caller's buffer.
template <typename V>
bool same(const V& got, const V& want) {
  if constexpr (std::is_same_v<V, std::string_view>) {
    return got.data() == want.data() && got.size() == want.size();
  } else {
    return std::memcmp(&got, &want, sizeof(V)) == 0;
  }
}

template <typename Call>
void expect_out_of_range(Call call, const char* message, const char* name) {
  try {
    call();
  } catch (const std::out_of_range& error) {
    if (typeid(error) != typeid(std::out_of_range) ||
        std::strcmp(error.what(), message) != 0) {
      fail(std::string(name) + " threw " + typeid(error).name() + " \"" +
           error.what() + "\"");
    }
    return;
  }
  fail(std::string(name) + " did not throw");
}

// Hashes of the entries, sorted ascending as signed numbers.
std::unique_ptr<long[]> make_hashes(unsigned long size, FuzzInput& input) {
  const bool narrow = input.byte() % 2 == 1;
  std::unique_ptr<long[]> hashes(new long[size]);
  for (unsigned long i = 0; i < size; ++i) {
    hashes[i] = narrow ? static_cast<std::int8_t>(input.byte())
                       : static_cast<long>(input.number(8));
  }
  std::sort(hashes.get(), hashes.get() + size);
  return hashes;
}

// Texts back to back in a buffer: `size` + 1 non-decreasing offsets, the
// last of them within the buffer, which may hold a few bytes more.
struct TextStore {
  std::unique_ptr<unsigned int[]> offsets;
  std::unique_ptr<unsigned char[]> buffer;

  std::string_view text(unsigned long i) const {
    return {reinterpret_cast<const char*>(buffer.get()) + offsets[i],
            offsets[i + 1] - offsets[i]};
  }
};

TextStore make_texts(unsigned long size, FuzzInput& input) {
  TextStore store;
  store.offsets.reset(new unsigned int[size + 1]);
  store.offsets[0] = input.byte() % 8;
  for (unsigned long i = 1; i <= size; ++i) {
    store.offsets[i] = store.offsets[i - 1] + input.byte() % 17;
  }
  const unsigned int buffer_size = store.offsets[size] + input.byte() % 4;
  store.buffer.reset(new unsigned char[buffer_size]);
  const std::string content = input.bytes(buffer_size);
  std::memset(store.buffer.get(), 0, buffer_size);
  std::memcpy(store.buffer.get(), content.data(), content.size());
  return store;
}

template <typename K, typename V, typename Expected>
void check_positions(const fs_map<K, V>& map, const long* hashes,
                     unsigned long size, Expected expected,
                     FuzzInput& input) {
  check(map.size() == size, "size() is not the entry count");
  for (unsigned long i = 0; i < size; ++i) {
    check(map.getKey(i) == hashes[i], "getKey is not the stored hash");
    const std::optional<V> value = map.getValue(i);
    check(value.has_value() && same(*value, expected(i)),
          "getValue is not the stored value");
    check(same(map.getValueAt(i), expected(i)),
          "getValueAt is not the stored value");
  }
  const unsigned long beyond[] = {size, size + 1, ULONG_MAX,
                                  size + input.number(8)};
  for (const unsigned long position : beyond) {
    if (position < size) continue;  // the fuzzed one wrapped around
    expect_out_of_range([&] { map.getKey(position); },
                        "Key index out of range", "getKey");
    expect_out_of_range([&] { map.getValue(position); },
                        "Key index out of range", "getValue");
  }
}

template <typename K, typename V, typename Expected>
void check_lookup(const fs_map<K, V>& map, const long* hashes,
                  unsigned long size, Expected expected, long hash) {
  unsigned long lowest = 0;
  while (lowest < size && hashes[lowest] != hash) ++lowest;
  const bool present = lowest < size;

  check(map.count(hash) == (present ? 1u : 0u), "count disagrees");
  const std::optional<V> found = map[hash];
  check(found.has_value() == present, "operator[] disagrees on presence");
  if (present) {
    check(same(*found, expected(lowest)),
          "operator[] is not the value at the lowest position");
    check(same(map.at(hash), expected(lowest)),
          "at is not the value at the lowest position");
  } else {
    expect_out_of_range([&] { map.at(hash); }, "Key not found", "at");
  }
}

// Probes every stored hash and its neighbours, the extremes, and hashes
// from the rest of the input.
template <typename K, typename V, typename Expected>
void check_map(const fs_map<K, V>& map, const long* hashes,
               unsigned long size, Expected expected, FuzzInput& input) {
  check_positions(map, hashes, size, expected, input);
  std::vector<long> probes = {LONG_MIN, LONG_MIN + 1, -1, 0, 1,
                              LONG_MAX - 1, LONG_MAX};
  for (unsigned long i = 0; i < size; ++i) {
    const auto hash = static_cast<unsigned long>(hashes[i]);
    probes.push_back(static_cast<long>(hash - 1));
    probes.push_back(hashes[i]);
    probes.push_back(static_cast<long>(hash + 1));
  }
  while (input.remaining() > 0) {
    probes.push_back(static_cast<long>(input.number(8)));
  }
  for (const long hash : probes) {
    check_lookup(map, hashes, size, expected, hash);
  }
}

// Numeric values from the three-argument constructor's typed array.
template <typename K, typename V>
void numeric_array_map(unsigned long size, FuzzInput& input) {
  const std::unique_ptr<long[]> hashes = make_hashes(size, input);
  std::unique_ptr<V[]> values(new V[size]);
  for (unsigned long i = 0; i < size; ++i) {
    const std::string bytes = input.bytes(sizeof(V));
    std::memset(&values[i], 0, sizeof(V));
    std::memcpy(&values[i], bytes.data(), bytes.size());
  }
  const fs_map<K, V> map(hashes.get(), size, values.get());
  check_map(map, hashes.get(), size,
            [&](unsigned long i) { return values[i]; }, input);
}

// Numeric values from the four-argument constructor's byte buffer, which
// may start at any address. Its offsets array is empty: it is never read.
template <typename K, typename V>
void numeric_bytes_map(unsigned long size, FuzzInput& input) {
  const std::unique_ptr<long[]> hashes = make_hashes(size, input);
  const std::size_t shift = input.byte() % sizeof(V);
  const std::size_t length = size * sizeof(V);
  std::unique_ptr<unsigned char[]> block(new unsigned char[shift + length]);
  unsigned char* const bytes = block.get() + shift;
  const std::string content = input.bytes(length);
  std::memset(bytes, 0, length);
  std::memcpy(bytes, content.data(), content.size());
  const std::unique_ptr<unsigned int[]> no_offsets(new unsigned int[0]);
  const fs_map<K, V> map(hashes.get(), size, bytes, no_offsets.get());
  check_map(map, hashes.get(), size,
            [&](unsigned long i) {
              V value;
              std::memcpy(&value, bytes + i * sizeof(V), sizeof(V));
              return value;
            },
            input);
}

// Texts from the four-argument constructor's buffer and offsets.
template <typename K>
void text_buffer_map(unsigned long size, FuzzInput& input) {
  const std::unique_ptr<long[]> hashes = make_hashes(size, input);
  const TextStore store = make_texts(size, input);
  const fs_map<K, std::string_view> map(hashes.get(), size,
                                        store.buffer.get(),
                                        store.offsets.get());
  check_map(map, hashes.get(), size,
            [&](unsigned long i) { return store.text(i); }, input);
}

// Texts from the three-argument constructor's array of views.
template <typename K>
void text_view_map(unsigned long size, FuzzInput& input) {
  const std::unique_ptr<long[]> hashes = make_hashes(size, input);
  const TextStore store = make_texts(size, input);
  std::unique_ptr<std::string_view[]> views(new std::string_view[size]);
  for (unsigned long i = 0; i < size; ++i) views[i] = store.text(i);
  const fs_map<K, std::string_view> map(hashes.get(), size, views.get());
  check_map(map, hashes.get(), size,
            [&](unsigned long i) { return views[i]; }, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t kind = input.byte() % 6;
  const unsigned long entries = input.byte() % 64;
  switch (kind) {
    case 0: numeric_array_map<long, double>(entries, input); break;
    case 1: numeric_bytes_map<int, int>(entries, input); break;
    case 2: numeric_bytes_map<std::string_view, float>(entries, input); break;
    case 3: numeric_array_map<int, long>(entries, input); break;
    case 4: text_buffer_map<std::string_view>(entries, input); break;
    default: text_view_map<long>(entries, input); break;
  }
  return 0;
}
