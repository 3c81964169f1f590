#pragma once

#include <exception>
#include <typeinfo>

#include "gtest/gtest.h"

namespace sorvane_test {

// Runs `call` and checks that it throws an object of exactly type E (not a
// subclass, not a base) whose what() is `message`.
template <typename E, typename Call>
void ExpectThrowsExactly(Call&& call, const char* message) {
  try {
    call();
  } catch (const std::exception& e) {
    EXPECT_EQ(typeid(e), typeid(E))
        << "threw " << typeid(e).name() << ": " << e.what();
    EXPECT_STREQ(e.what(), message);
    return;
  } catch (...) {
    ADD_FAILURE() << "threw something that is not a std::exception";
    return;
  }
  ADD_FAILURE() << "did not throw; expected \"" << message << "\"";
}

}  // namespace sorvane_test
