#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace featurestore::type {

// Read-only map over arrays owned by its creator. Keys are never stored:
// entries are found by a 64-bit key hash (see getHash) in `hashes`, which
// the creator keeps in ascending signed order. The map copies, checks and
// frees nothing; the arrays must outlive the map and every view it hands out.
//
// Values: numeric V are read as `size` packed elements of V; text values
// (V = std::string_view) are the bytes [offsets[i], offsets[i + 1]) of a
// buffer. A text map made with the three-argument constructor reads its
// values from the given array of views instead.
template <typename K, typename V>
class fs_map {
 public:
  fs_map(const long* hashes, unsigned long size, const V* values);
  fs_map(const long* hashes, unsigned long size, const unsigned char* values,
         const unsigned int* offsets);
  virtual ~fs_map();

  unsigned long size() const;

  // Reads by position; throw std::out_of_range for a position >= size().
  long getKey(const unsigned long& position) const;
  std::optional<V> getValue(const unsigned long& position) const;
  // Reads by position without any check.
  V getValueAt(unsigned long position) const;

  // Lookups by key hash; among equal hashes the lowest position wins.
  unsigned long count(const long& hash) const;
  std::optional<V> operator[](const long& hash) const;
  V at(const long& hash) const;  // throws std::out_of_range when absent

  // Key hashing. Integer-keyed maps: a number is its own hash and texts are
  // refused with std::invalid_argument. Text-keyed maps: absl::Hash of the
  // bytes (process-seeded), numbers hashed as their decimal text.
  static long getHash(const std::string& key);
  static long getHash(const std::string_view& key);
  static long getHash(const char* key);
  static long getHash(const int& key);
  static long getHash(const long& key);

 private:
  // Position of the first entry whose hash equals `hash`, or size_.
  unsigned long find(long hash) const;

  const long* hashes_;
  unsigned long size_;
  const unsigned char* values_;
  const unsigned int* offsets_;
};

// Instantiated in fs_map.cc, which the library exports whole; a host that
// loads the library at run time instead of linking it compiles fs_map.cc.
extern template class fs_map<std::string_view, std::string_view>;
extern template class fs_map<std::string_view, int>;
extern template class fs_map<std::string_view, long>;
extern template class fs_map<std::string_view, float>;
extern template class fs_map<std::string_view, double>;
extern template class fs_map<int, int>;
extern template class fs_map<int, long>;
extern template class fs_map<int, float>;
extern template class fs_map<int, double>;
extern template class fs_map<int, std::string_view>;
extern template class fs_map<long, float>;
extern template class fs_map<long, double>;
extern template class fs_map<long, int>;
extern template class fs_map<long, long>;
extern template class fs_map<long, std::string_view>;

}  // namespace featurestore::type
