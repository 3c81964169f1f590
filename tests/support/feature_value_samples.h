#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "framework/feature_value.h"

namespace sorvane_test {

template <typename T>
struct is_fs_map : std::false_type {};
template <typename K, typename V>
struct is_fs_map<featurestore::type::fs_map<K, V>> : std::true_type {
  using value_type = V;
};

// A feature-store map of one entry over static arrays.
template <typename Map>
Map one_entry_map() {
  using V = typename is_fs_map<Map>::value_type;
  static const long hashes[] = {7};
  if constexpr (std::is_same_v<V, std::string_view>) {
    static const unsigned char buffer[] = {'a', 'b'};
    static const unsigned int offsets[] = {0, 2};
    return Map(hashes, 1, buffer, offsets);
  } else {
    static const V values[] = {V(1)};
    return Map(hashes, 1, values);
  }
}

template <std::size_t Index>
FeatureValue sample_of_kind() {
  using Kind = std::variant_alternative_t<Index, FeatureValue>;
  if constexpr (is_fs_map<Kind>::value) {
    return FeatureValue(std::in_place_index<Index>, one_entry_map<Kind>());
  } else {
    return FeatureValue(std::in_place_index<Index>);
  }
}

template <std::size_t... Indices>
std::vector<FeatureValue> samples_of(std::index_sequence<Indices...>) {
  return {sample_of_kind<Indices>()...};
}

// One value of every FeatureValue kind, at its kind's index: texts, lists
// and hash maps empty, feature-store maps of one entry.
inline std::vector<FeatureValue> one_value_of_every_kind() {
  return samples_of(
      std::make_index_sequence<std::variant_size_v<FeatureValue>>{});
}

// The six pairs of kinds that the operator computes; all others are refused.
inline bool is_typed_pair(std::size_t first, std::size_t second) {
  const bool optional_texts =
      (first == 0 || first == 5) && (second == 0 || second == 5);
  const bool same_text_lists = first == second && (first == 6 || first == 11);
  return optional_texts || same_text_lists;
}

}  // namespace sorvane_test
