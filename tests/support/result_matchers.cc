/*
 * Makes failed result checks readable: resultIs passes when both codes are equal and otherwise
 * names both through resultName, which falls back to the number for a code that has no name.
 */
#include "support/result_matchers.h"

#include "base/result_code.h"

std::string resultName(uint16_t code) {
  const std::string_view name = resultCodeName(code);
  if (name.empty()) return "unknown result " + std::to_string(code);
  return std::string(name);
}

::testing::AssertionResult resultIs(const char* expectedExpr,
                                    const char* actualExpr, uint16_t expected,
                                    uint16_t actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actualExpr << " is " << resultName(actual) << ", expected "
         << resultName(expected) << " (" << expectedExpr << ")";
}
