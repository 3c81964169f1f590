// Lookups and reads of the feature-store map, for every value kind.

#include "store_map/fs_map.h"

#include <climits>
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

#include "gtest/gtest.h"
#include "support/expect_throws_exactly.h"

namespace {

using featurestore::type::fs_map;

using sorvane_test::ExpectThrowsExactly;

template <typename Map>
struct MapTraits;
template <typename K, typename V>
struct MapTraits<fs_map<K, V>> {
  using Value = V;
};

// Sample(n) is the value stored for sample number n. The samples differ in
// bit pattern between kinds (a long does not fit 32 bits, a float is not read
// as an int) and texts differ in length, so a value read with the wrong
// width, type or offset shows. Sample(0) is zero, or the empty text.
template <typename V>
auto Sample(int n) {
  if constexpr (std::is_same_v<V, int>) {
    return n;
  } else if constexpr (std::is_same_v<V, long>) {
    return n * 0x100000001L;
  } else if constexpr (std::is_same_v<V, float>) {
    return n * 1.5f;
  } else if constexpr (std::is_same_v<V, double>) {
    return n * 1.25;
  } else {
    static_assert(std::is_same_v<V, std::string_view>);
    return n == 0 ? std::string()
                  : std::string(n / 10, '*') + std::to_string(n);
  }
}

// The caller-owned arrays behind two maps with the same entries: one made
// with the three-argument constructor (an array of V), one with the
// four-argument constructor (packed values, or a text buffer and offsets).
// The packed numeric buffer starts one byte past an aligned address.
template <typename Map>
class Entries {
 public:
  using V = typename MapTraits<Map>::Value;

  Entries(std::vector<long> hashes, const std::vector<int>& samples)
      : hashes_(std::move(hashes)) {
    if constexpr (std::is_same_v<V, std::string_view>) {
      offsets_.push_back(0);
      for (int n : samples) {
        texts_.push_back(Sample<V>(n));
        buffer_ += texts_.back();
        offsets_.push_back(static_cast<unsigned int>(buffer_.size()));
      }
      for (const std::string& text : texts_) array_.push_back(text);
      from_bytes_ = std::make_unique<Map>(
          hashes_.data(), hashes_.size(),
          reinterpret_cast<const unsigned char*>(buffer_.data()),
          offsets_.data());
    } else {
      packed_.resize(1 + samples.size() * sizeof(V));
      for (std::size_t i = 0; i < samples.size(); ++i) {
        array_.push_back(Sample<V>(samples[i]));
        std::memcpy(packed_.data() + 1 + i * sizeof(V), &array_.back(),
                    sizeof(V));
      }
      from_bytes_ = std::make_unique<Map>(hashes_.data(), hashes_.size(),
                                          packed_.data() + 1, nullptr);
    }
    from_array_ =
        std::make_unique<Map>(hashes_.data(), hashes_.size(), array_.data());
  }

  // Both maps, each with a label for failure messages.
  std::vector<std::pair<const char*, const Map*>> maps() const {
    return {{"three-argument constructor", from_array_.get()},
            {"four-argument constructor", from_bytes_.get()}};
  }

 private:
  std::vector<long> hashes_;
  std::vector<std::string> texts_;
  std::string buffer_;
  std::vector<unsigned int> offsets_;
  std::vector<unsigned char> packed_;
  std::vector<V> array_;
  std::unique_ptr<Map> from_array_;
  std::unique_ptr<Map> from_bytes_;
};

template <typename Map>
class FsMapAllKinds : public testing::Test {
 protected:
  using V = typename MapTraits<Map>::Value;
};

using AllMaps = testing::Types<
    fs_map<std::string_view, std::string_view>, fs_map<std::string_view, int>,
    fs_map<std::string_view, long>, fs_map<std::string_view, float>,
    fs_map<std::string_view, double>, fs_map<int, int>, fs_map<int, long>,
    fs_map<int, float>, fs_map<int, double>, fs_map<int, std::string_view>,
    fs_map<long, float>, fs_map<long, double>, fs_map<long, int>,
    fs_map<long, long>, fs_map<long, std::string_view>>;
TYPED_TEST_SUITE(FsMapAllKinds, AllMaps);

struct Lookup {
  long hash;
  std::optional<int> sample;  // empty: the hash is absent
};

TYPED_TEST(FsMapAllKinds, LookupFindsFirstOfEqualHashes) {
  using V = typename TestFixture::V;
  const Entries<TypeParam> entries({-5, 3, 3, 9}, {10, 20, 30, 40});
  const Lookup lookups[] = {
      {-5, 10},  // negative hashes sort first
      {3, 20},   // the lower of two equal hashes
      {9, 40},           {4, std::nullopt},        {-6, std::nullopt},
      {10, std::nullopt}, {0, std::nullopt},        {-3, std::nullopt},
      {LONG_MIN, std::nullopt}, {LONG_MAX, std::nullopt},
  };
  for (const auto& [label, map] : entries.maps()) {
    SCOPED_TRACE(label);
    EXPECT_EQ(map->size(), 4u);
    for (const Lookup& lookup : lookups) {
      SCOPED_TRACE("hash " + std::to_string(lookup.hash));
      const std::optional<V> found = (*map)[lookup.hash];
      if (lookup.sample) {
        EXPECT_EQ(map->count(lookup.hash), 1u);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, Sample<V>(*lookup.sample));
        EXPECT_EQ(map->at(lookup.hash), Sample<V>(*lookup.sample));
      } else {
        EXPECT_EQ(map->count(lookup.hash), 0u);
        EXPECT_FALSE(found.has_value());
        ExpectThrowsExactly<std::out_of_range>(
            [&] { map->at(lookup.hash); }, "Key not found");
      }
    }
  }
}

TYPED_TEST(FsMapAllKinds, ReadsByPositionUpToTheLastEntry) {
  using V = typename TestFixture::V;
  const Entries<TypeParam> entries({-5, 3, 3, 9}, {10, 20, 30, 40});
  const long keys[] = {-5, 3, 3, 9};
  const int samples[] = {10, 20, 30, 40};
  for (const auto& [label, map] : entries.maps()) {
    SCOPED_TRACE(label);
    for (unsigned long i = 0; i < 4; ++i) {
      EXPECT_EQ(map->getKey(i), keys[i]) << "position " << i;
      const std::optional<V> value = map->getValue(i);
      ASSERT_TRUE(value.has_value()) << "position " << i;
      EXPECT_EQ(*value, Sample<V>(samples[i])) << "position " << i;
      EXPECT_EQ(map->getValueAt(i), Sample<V>(samples[i])) << "position " << i;
    }
    for (const unsigned long position : {4ul, 5ul, ULONG_MAX}) {
      SCOPED_TRACE("position " + std::to_string(position));
      ExpectThrowsExactly<std::out_of_range>(
          [&] { map->getKey(position); }, "Key index out of range");
      ExpectThrowsExactly<std::out_of_range>(
          [&] { map->getValue(position); }, "Key index out of range");
    }
  }
}

TYPED_TEST(FsMapAllKinds, HashesSortedAsUnsignedMissTheNegativeOne) {
  // 3, 3, 9, -5 is ascending only as unsigned numbers. The map trusts the
  // order it is given: the stored -5 is not found, and nothing complains.
  using V = typename TestFixture::V;
  const Entries<TypeParam> entries({3, 3, 9, -5}, {10, 20, 30, 40});
  for (const auto& [label, map] : entries.maps()) {
    SCOPED_TRACE(label);
    EXPECT_EQ(map->getKey(3), -5);
    EXPECT_EQ(map->count(-5), 0u);
    EXPECT_EQ((*map)[-5], std::optional<V>());
    ExpectThrowsExactly<std::out_of_range>([&] { map->at(-5); },
                                           "Key not found");
  }
}

TYPED_TEST(FsMapAllKinds, EmptyMapOverNullArraysReadsNothing) {
  // Any read of a null array would crash the test.
  using V = typename TestFixture::V;
  const TypeParam from_array(nullptr, 0, static_cast<const V*>(nullptr));
  const TypeParam from_bytes(nullptr, 0, nullptr, nullptr);
  for (const TypeParam* map : {&from_array, &from_bytes}) {
    EXPECT_EQ(map->size(), 0u);
    for (const long hash : {0L, -1L, 1L, LONG_MIN, LONG_MAX}) {
      SCOPED_TRACE("hash " + std::to_string(hash));
      EXPECT_EQ(map->count(hash), 0u);
      EXPECT_FALSE((*map)[hash].has_value());
      ExpectThrowsExactly<std::out_of_range>([&] { map->at(hash); },
                                             "Key not found");
    }
    ExpectThrowsExactly<std::out_of_range>([&] { map->getKey(0); },
                                           "Key index out of range");
    ExpectThrowsExactly<std::out_of_range>([&] { map->getValue(0); },
                                           "Key index out of range");
  }
}

TYPED_TEST(FsMapAllKinds, ZeroOrEmptyValueIsStillEngaged) {
  using V = typename TestFixture::V;
  const Entries<TypeParam> entries({1, 2}, {0, 7});
  for (const auto& [label, map] : entries.maps()) {
    SCOPED_TRACE(label);
    const std::optional<V> by_position = map->getValue(0);
    const std::optional<V> by_hash = (*map)[1];
    ASSERT_TRUE(by_position.has_value());
    ASSERT_TRUE(by_hash.has_value());
    EXPECT_EQ(*by_position, V{});
    EXPECT_EQ(*by_hash, V{});
    EXPECT_EQ(map->at(1), V{});
    EXPECT_EQ(map->count(1), 1u);
  }
}

TYPED_TEST(FsMapAllKinds, LargerMapFindsEveryEntryAndNoGap) {
  // Enough entries for the bisection to take many steps. Neighbouring
  // hashes lie far apart, so one above or below any entry is absent.
  using V = typename TestFixture::V;
  std::vector<long> hashes;
  std::vector<int> samples;
  for (int i = 0; i < 257; ++i) {
    hashes.push_back((2L * i - 256) * 0x10000000001L + 1);
    samples.push_back(i);
  }
  const Entries<TypeParam> entries(hashes, samples);
  for (const auto& [label, map] : entries.maps()) {
    SCOPED_TRACE(label);
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      ASSERT_EQ(map->at(hashes[i]), Sample<V>(samples[i])) << "entry " << i;
      ASSERT_EQ(map->count(hashes[i] + 1), 0u) << "after entry " << i;
      ASSERT_EQ(map->count(hashes[i] - 1), 0u) << "before entry " << i;
    }
  }
}

// Text values.

template <typename Map>
class FsMapTextValues : public testing::Test {};

using TextValuedMaps =
    testing::Types<fs_map<std::string_view, std::string_view>,
                   fs_map<int, std::string_view>,
                   fs_map<long, std::string_view>>;
TYPED_TEST_SUITE(FsMapTextValues, TextValuedMaps);

TYPED_TEST(FsMapTextValues, ViewsPointIntoTheCallersBuffer) {
  // Exactly five bytes, no terminator after them.
  const unsigned char buffer[5] = {'a', 'b', 'c', 'd', 'e'};
  const char* const bytes = reinterpret_cast<const char*>(buffer);
  const long hashes[] = {10, 20, 30};
  const unsigned int offsets[] = {0, 2, 2, 5};
  const TypeParam map(hashes, 3, buffer, offsets);

  struct Entry {
    long hash;
    std::size_t start;
    std::string_view text;
  };
  const Entry entries[] = {{10, 0, "ab"}, {20, 2, ""}, {30, 2, "cde"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const Entry& entry = entries[i];
    SCOPED_TRACE("entry " + std::to_string(i));
    const std::optional<std::string_view> by_position = map.getValue(i);
    const std::optional<std::string_view> by_hash = map[entry.hash];
    ASSERT_TRUE(by_position.has_value());
    ASSERT_TRUE(by_hash.has_value());
    for (const std::string_view view :
         {*by_position, *by_hash, map.at(entry.hash), map.getValueAt(i)}) {
      EXPECT_EQ(view, entry.text);
      EXPECT_EQ(static_cast<const void*>(view.data()),
                static_cast<const void*>(bytes + entry.start));
    }
  }
}

TYPED_TEST(FsMapTextValues, OffsetsAreUnsignedThirtyTwoBit) {
  // Offsets beyond 2^31 address bytes above the buffer's start, never below.
  // The views are compared by address and length only; no byte is read.
  static const unsigned char anchor = 0;
  const long hashes[] = {1, 2};
  const unsigned int offsets[] = {0x7FFFFFFFu, 0x80000010u, 0xFFFFFFFFu};
  const TypeParam map(hashes, 2, &anchor, offsets);
  const auto base = reinterpret_cast<std::uintptr_t>(&anchor);

  const std::string_view first = map.getValueAt(0);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.data()),
            base + 0x7FFFFFFFu);
  EXPECT_EQ(first.size(), 0x11u);
  const std::string_view second = map.getValueAt(1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second.data()),
            base + 0x80000010u);
  EXPECT_EQ(second.size(), 0x7FFFFFEFu);
}

TEST(FsMapTextValuesFromViews, ThreeArgumentConstructorReadsTheGivenViews) {
  // A text map made from an array of views hands out those views as they
  // are: same bytes, same addresses, wherever each view points.
  const std::string first = "north";
  const std::string second = "south-east";
  const std::string_view views[] = {first, std::string_view(), second};
  const long hashes[] = {-2, 0, 8};
  const fs_map<long, std::string_view> map(hashes, 3, views);

  for (unsigned long i = 0; i < 3; ++i) {
    const std::optional<std::string_view> value = map.getValue(i);
    ASSERT_TRUE(value.has_value()) << "position " << i;
    EXPECT_EQ(value->data(), views[i].data()) << "position " << i;
    EXPECT_EQ(value->size(), views[i].size()) << "position " << i;
  }
  EXPECT_EQ(map.at(8).data(), second.data());
  EXPECT_EQ(map[-2], std::optional<std::string_view>("north"));
  EXPECT_EQ(map[0], std::optional<std::string_view>(""));
}

// Numeric values from a byte buffer.

TEST(FsMapPackedBytes, DoublesAreReadAsLittleEndianElements) {
  // Three doubles written byte by byte, placed at an odd address; the
  // offsets are null, as a numeric map never reads them.
  const unsigned char packed[] = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,  // -2.5
      0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40,  // 3.141592653589793
  };
  std::vector<unsigned char> storage(1 + sizeof packed);
  std::memcpy(storage.data() + 1, packed, sizeof packed);
  const long hashes[] = {-100, 0, 100};
  const unsigned char* const buffers[] = {packed, storage.data() + 1};
  for (const unsigned char* buffer : buffers) {
    const fs_map<long, double> map(hashes, 3, buffer, nullptr);
    EXPECT_EQ(map.getValue(0), std::optional<double>(1.0));
    EXPECT_EQ(map.at(0), -2.5);
    EXPECT_EQ(map[100], std::optional<double>(3.141592653589793));
    EXPECT_EQ(map.getValueAt(2), 3.141592653589793);
  }
}

TEST(FsMapPackedBytes, IntsAreReadAsLittleEndianElements) {
  const unsigned char packed[] = {
      0x04, 0x03, 0x02, 0x01,  // 0x01020304
      0x00, 0x00, 0x00, 0x80,  // INT_MIN
      0xFF, 0xFF, 0xFF, 0xFF,  // -1
  };
  const long hashes[] = {1, 2, 3};
  const fs_map<std::string_view, int> map(hashes, 3, packed, nullptr);
  EXPECT_EQ(map.at(1), 0x01020304);
  EXPECT_EQ(map.at(2), INT_MIN);
  EXPECT_EQ(map.at(3), -1);
}

}  // namespace
