// EXPECT_RESULT compares result codes and prints their names.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

std::string resultName(uint16_t code);

::testing::AssertionResult resultIs(const char* expectedExpr,
                                    const char* actualExpr, uint16_t expected,
                                    uint16_t actual);

// googletest passes the source text of both arguments ahead of their values, hence the four
// parameters of resultIs.
#define EXPECT_RESULT(expected, actual) \
  EXPECT_PRED_FORMAT2(resultIs, expected, actual)
// A mismatch returns from the calling function, which must therefore return void.
#define ASSERT_RESULT(expected, actual) \
  ASSERT_PRED_FORMAT2(resultIs, expected, actual)
