#pragma once

// Row values and batch columns shared by host and plug-in. The order of the
// alternatives is binding: operators dispatch on index() and host and
// plug-in must be built from this one definition.

#include <optional>
#include <tuple>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "store_map/fs_map.h"

namespace feature_kinds {

using absl::flat_hash_map;
using featurestore::type::fs_map;
using std::optional;
using std::pair;
using std::string;
using std::string_view;
using std::vector;

template <template <typename...> class Holder>
using OfAllValueKinds = Holder<
    // 0-5
    optional<string>, optional<int>, optional<long>, optional<float>,
    optional<double>, optional<string_view>,
    // 6-11
    vector<string>, vector<int>, vector<long>, vector<float>, vector<double>,
    vector<string_view>,
    // 12-17
    flat_hash_map<string, string>, flat_hash_map<string, int>,
    flat_hash_map<string, long>, flat_hash_map<string, float>,
    flat_hash_map<string, double>, flat_hash_map<string, string_view>,
    // 18-23
    flat_hash_map<string_view, string_view>, flat_hash_map<string_view, int>,
    flat_hash_map<string_view, long>, flat_hash_map<string_view, float>,
    flat_hash_map<string_view, double>, flat_hash_map<string_view, string>,
    // 24-29
    flat_hash_map<int, string>, flat_hash_map<int, int>,
    flat_hash_map<int, long>, flat_hash_map<int, float>,
    flat_hash_map<int, double>, flat_hash_map<int, string_view>,
    // 30-35
    flat_hash_map<long, string>, flat_hash_map<long, float>,
    flat_hash_map<long, double>, flat_hash_map<long, int>,
    flat_hash_map<long, long>, flat_hash_map<long, string_view>,
    // 36-40
    fs_map<string_view, string_view>, fs_map<string_view, int>,
    fs_map<string_view, long>, fs_map<string_view, float>,
    fs_map<string_view, double>,
    // 41-45
    fs_map<int, int>, fs_map<int, long>, fs_map<int, float>,
    fs_map<int, double>, fs_map<int, string_view>,
    // 46-50
    fs_map<long, float>, fs_map<long, double>, fs_map<long, int>,
    fs_map<long, long>, fs_map<long, string_view>,
    // 51-55
    vector<pair<string, string>>, vector<pair<string, int>>,
    vector<pair<string, long>>, vector<pair<string, float>>,
    vector<pair<string, double>>,
    // 56-60
    vector<pair<int, string>>, vector<pair<int, float>>,
    vector<pair<int, double>>, vector<pair<int, int>>,
    vector<pair<int, long>>,
    // 61-65
    vector<pair<long, string>>, vector<pair<long, float>>,
    vector<pair<long, double>>, vector<pair<long, int>>,
    vector<pair<long, long>>,
    // 66-68
    vector<vector<float>>, vector<vector<long>>, vector<vector<string>>>;

// A column holds a vector of each value kind, in the same order, except of
// `Excluded`.
template <typename Excluded, typename ValueVariant>
struct ColumnsExcept;

template <typename Excluded, typename... Kinds>
struct ColumnsExcept<Excluded, std::variant<Kinds...>> {
  template <typename Kind>
  using ColumnOf = std::conditional_t<std::is_same_v<Kind, Excluded>,
                                      std::tuple<>, std::tuple<vector<Kind>>>;

  template <typename... Columns>
  static std::variant<Columns...> as_variant(std::tuple<Columns...>);

  using type = decltype(as_variant(
      std::tuple_cat(std::declval<ColumnOf<Kinds>>()...)));
};

}  // namespace feature_kinds

// One input value of one row.
using FeatureValue = feature_kinds::OfAllValueKinds<std::variant>;

// One input or output column of a batch: a vector of each value kind but
// maps from string_view to string (value kind 23), which no column holds.
using FeatureColumn = feature_kinds::ColumnsExcept<
    absl::flat_hash_map<std::string_view, std::string>, FeatureValue>::type;
