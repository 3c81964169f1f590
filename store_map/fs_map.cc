/*
 * Implements a read-only map that finds entries by binary search over its creator's sorted array
 * of signed 64-bit key hashes, then reads the value at that position, either as packed numbers or
 * as a slice of text. The hash lookups (count, operator[], at) all run find and then getValueAt,
 * while the position reads check the bound first. getHash turns a caller's key into the hash the
 * creator sorted by.
 */
#include "store_map/fs_map.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "absl/hash/hash.h"

namespace featurestore::type {
namespace {

// Chooses the hashing branch at compile time: true only when K is std::string_view.
template <typename K>
constexpr bool has_text_keys() {
  return std::is_same_v<K, std::string_view>;
}

long text_hash(std::string_view bytes) {
  // abseil's size_t hash, its 64 bits read as a signed number.
  return static_cast<long>(absl::Hash<std::string_view>{}(bytes));
}

[[noreturn]] void refuse_text_key() {
  throw std::invalid_argument("Key should be int32_t or size_t");
}

}  // namespace

template <typename K, typename V>
fs_map<K, V>::fs_map(const long* hashes, unsigned long size, const V* values)
    : hashes_(hashes),
      size_(size),
      values_(reinterpret_cast<const unsigned char*>(values)),
      offsets_(nullptr) {}

template <typename K, typename V>
fs_map<K, V>::fs_map(const long* hashes, unsigned long size,
                     const unsigned char* values, const unsigned int* offsets)
    : hashes_(hashes), size_(size), values_(values), offsets_(offsets) {}

template <typename K, typename V>
fs_map<K, V>::~fs_map() = default;

template <typename K, typename V>
unsigned long fs_map<K, V>::size() const {
  return size_;
}

template <typename K, typename V>
long fs_map<K, V>::getKey(const unsigned long& position) const {
  if (position >= size_) throw std::out_of_range("Key index out of range");
  return hashes_[position];
}

template <typename K, typename V>
std::optional<V> fs_map<K, V>::getValue(const unsigned long& position) const {
  if (position >= size_) throw std::out_of_range("Key index out of range");
  return getValueAt(position);
}

template <typename K, typename V>
V fs_map<K, V>::getValueAt(unsigned long position) const {
  if constexpr (std::is_same_v<V, std::string_view>) {
    // A null offsets_ marks the three-argument constructor; numeric maps never read offsets_.
    if (offsets_ == nullptr) {
      // Made with the three-argument constructor: an array of views.
      return reinterpret_cast<const std::string_view*>(values_)[position];
    }
    // offsets_ holds size_ + 1 entries: with {0, 3, 7}, value 1 starts at byte 3 and has 4 bytes.
    const unsigned int begin = offsets_[position];
    const unsigned int length = offsets_[position + 1] - begin;
    return std::string_view(reinterpret_cast<const char*>(values_) + begin,
                            length);
  } else {
    // memcpy: the buffer of the four-argument constructor need not be
    // aligned for V.
    V value;
    // Packed without padding: a double at position 2 comes from bytes 16 to 23.
    std::memcpy(&value, values_ + position * sizeof(V), sizeof(V));
    return value;
  }
}

template <typename K, typename V>
unsigned long fs_map<K, V>::find(long hash) const {
  // A lower bound: hashes before `first` are all below `hash`. With {1, 4, 4, 9} and hash 4, the
  // length goes 4, 2, 1, then first becomes 1 and the length 0, so the lowest of the equal hashes
  // is found.
  unsigned long first = 0;
  unsigned long length = size_;
  while (length > 0) {
    const unsigned long half = length / 2;
    const unsigned long middle = first + half;
    if (hashes_[middle] < hash) {
      first = middle + 1;
      length -= half + 1;
    } else {
      length = half;
    }
  }
  // first equals size_ when every hash is below `hash`, so it is checked before it is read.
  return (first < size_ && hashes_[first] == hash) ? first : size_;
}

template <typename K, typename V>
unsigned long fs_map<K, V>::count(const long& hash) const {
  return find(hash) < size_ ? 1 : 0;
}

template <typename K, typename V>
std::optional<V> fs_map<K, V>::operator[](const long& hash) const {
  const unsigned long position = find(hash);
  // size_ serves as the not-found position returned by find.
  if (position == size_) return std::nullopt;
  return getValueAt(position);
}

template <typename K, typename V>
V fs_map<K, V>::at(const long& hash) const {
  const unsigned long position = find(hash);
  if (position == size_) throw std::out_of_range("Key not found");
  return getValueAt(position);
}

template <typename K, typename V>
long fs_map<K, V>::getHash(const std::string& key) {
  // For integer keys refuse_text_key never returns, so text_hash is not reached.
  if constexpr (!has_text_keys<K>()) refuse_text_key();
  return text_hash(key);
}

template <typename K, typename V>
long fs_map<K, V>::getHash(const std::string_view& key) {
  if constexpr (!has_text_keys<K>()) refuse_text_key();
  return text_hash(key);
}

template <typename K, typename V>
long fs_map<K, V>::getHash(const char* key) {
  if constexpr (!has_text_keys<K>()) refuse_text_key();
  // A null text would crash strlen; refuse it like any unusable key.
  if (key == nullptr) throw std::invalid_argument("Key should not be null");
  return text_hash(std::string_view(key, std::strlen(key)));
}

template <typename K, typename V>
long fs_map<K, V>::getHash(const int& key) {
  // As decimal text, getHash(12) on a text-keyed map equals getHash("12").
  if constexpr (has_text_keys<K>()) return text_hash(std::to_string(key));
  // On integer-keyed maps the number, widened to long, is its own hash.
  return key;
}

template <typename K, typename V>
long fs_map<K, V>::getHash(const long& key) {
  if constexpr (has_text_keys<K>()) return text_hash(std::to_string(key));
  return key;
}

// Only these key and value pairs are compiled here; the header's extern declarations keep other
// units from instantiating them.
template class fs_map<std::string_view, std::string_view>;
template class fs_map<std::string_view, int>;
template class fs_map<std::string_view, long>;
template class fs_map<std::string_view, float>;
template class fs_map<std::string_view, double>;
template class fs_map<int, int>;
template class fs_map<int, long>;
template class fs_map<int, float>;
template class fs_map<int, double>;
template class fs_map<int, std::string_view>;
template class fs_map<long, float>;
template class fs_map<long, double>;
template class fs_map<long, int>;
template class fs_map<long, long>;
template class fs_map<long, std::string_view>;

}  // namespace featurestore::type
