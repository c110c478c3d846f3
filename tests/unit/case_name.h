// Names the cases of a value-parameterized test after their name field.
#ifndef OSEDITION_TESTS_UNIT_CASE_NAME_H
#define OSEDITION_TESTS_UNIT_CASE_NAME_H

#include <gtest/gtest.h>

#include <string>

struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case> &tested) const {
    return tested.param.name;
  }
};

#endif
