#pragma once

namespace qorv {

// Joins several callables into one overload set for std::visit; ordinary
// overload resolution picks among their call operators, so an exact match
// wins over a generic lambda.
template <typename... Callables>
struct overloaded : Callables... {
  using Callables::operator()...;
};

template <typename... Callables>
overloaded(Callables...) -> overloaded<Callables...>;

}  // namespace qorv
