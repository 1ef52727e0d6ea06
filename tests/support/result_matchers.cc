/*
 * Compares two result codes for a test and names both when they differ. The names are looked up
 * only on a mismatch, then set beside the source text of the compared expressions.
 */
#include "support/result_matchers.h"

#include "css_filter.h"

std::string resultName(uint16_t code) {
  switch (code) {
    case ResultOk: return "ResultOk";
    case ResultBadData: return "ResultBadData";
    case ResultNoMemory: return "ResultNoMemory";
    case ResultWriteFailed: return "ResultWriteFailed";
    case ResultUnexpected: return "ResultUnexpected";
    case ResultVersionTooNew: return "ResultVersionTooNew";
    case ResultBadStyleName: return "ResultBadStyleName";
  }
  // A code without a case keeps its number in the text, so the failure still tells which value
  // came back.
  return "unknown result " + std::to_string(code);
}

::testing::AssertionResult resultIs(const char* expectedExpr,
                                    const char* actualExpr, uint16_t expected,
                                    uint16_t actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actualExpr << " is " << resultName(actual) << ", expected "
         << resultName(expected) << " (" << expectedExpr << ")";
}
