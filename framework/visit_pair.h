#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <variant>

namespace qorv {

// std::visit of two values of one variant type, with the same results and
// the same std::bad_variant_access for a valueless value: one lookup in a
// table of kinds x kinds entries fixed at build time.
//
// Unlike the standard library's visitation, the table's entries do not carry
// the variant type in their symbol names: `Kinds` is a short tag type whose
// `variant` member names the variant. For a variant of 69 long-named kinds
// this keeps the library and its build small.
namespace visit_pair_detail {

template <typename Kinds, typename Visitor, std::size_t Entry>
int call_entry(const Visitor& visitor, const void* first, const void* second) {
  using Variant = typename Kinds::variant;
  constexpr std::size_t kKinds = std::variant_size_v<Variant>;
  const auto& a = *static_cast<const Variant*>(first);
  const auto& b = *static_cast<const Variant*>(second);
  return visitor(*std::get_if<Entry / kKinds>(&a),
                 *std::get_if<Entry % kKinds>(&b));
}

template <typename Kinds, typename Visitor, std::size_t... Entries>
constexpr auto make_table(std::index_sequence<Entries...>) {
  using Call = int (*)(const Visitor&, const void*, const void*);
  return std::array<Call, sizeof...(Entries)>{
      &call_entry<Kinds, Visitor, Entries>...};
}

template <typename Variant>
[[noreturn]] void throw_valueless(const Variant& valueless) {
  // The standard library's own exception and text for a valueless variant.
  std::visit([](const auto&) {}, valueless);
  throw std::bad_variant_access();
}

}  // namespace visit_pair_detail

template <typename Kinds, typename Visitor>
int visit_pair(const Visitor& visitor, const typename Kinds::variant& first,
               const typename Kinds::variant& second) {
  constexpr std::size_t kKinds = std::variant_size_v<typename Kinds::variant>;
  static constexpr auto kTable = visit_pair_detail::make_table<Kinds, Visitor>(
      std::make_index_sequence<kKinds * kKinds>{});
  if (first.valueless_by_exception()) {
    visit_pair_detail::throw_valueless(first);
  }
  if (second.valueless_by_exception()) {
    visit_pair_detail::throw_valueless(second);
  }
  return kTable[first.index() * kKinds + second.index()](visitor, &first,
                                                          &second);
}

}  // namespace qorv
