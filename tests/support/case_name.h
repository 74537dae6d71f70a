// The name of a table case in test names: its own `name` field, in words, so that a failing case
// says what broke and the names stay the same from build to build.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};
