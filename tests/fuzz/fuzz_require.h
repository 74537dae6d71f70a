// What a fuzz driver demands of the code under test: a broken demand ends the run at once, so
// libFuzzer keeps the input that broke it. Drivers are built without exceptions.
#pragma once

#include <cstdlib>

inline void Require(bool condition) {
  if (!condition)
    std::abort();
}
