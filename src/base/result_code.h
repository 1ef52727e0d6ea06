// Result codes and the one way a job reports failure.
#pragma once

#include <cstdint>
#include <string_view>

#include "css_filter.h"

using ResultCode = uint16_t;

// The code's name as css_filter.h spells it ("ResultBadData"), for messages
// and test output; the empty text for a code the filter never returns.
constexpr std::string_view resultCodeName(ResultCode code) {
  switch (code) {
    case ResultOk:
      return "ResultOk";
    case ResultBadData:
      return "ResultBadData";
    case ResultNoMemory:
      return "ResultNoMemory";
    case ResultWriteFailed:
      return "ResultWriteFailed";
    case ResultUnexpected:
      return "ResultUnexpected";
    case ResultVersionTooNew:
      return "ResultVersionTooNew";
    case ResultBadStyleName:
      return "ResultBadStyleName";
  }
  return {};
}

// What raiseResult throws: the code a job ends with. Only the three entry
// points catch it, and they return code() to the host.
class RaisedResult {
 public:
  explicit RaisedResult(ResultCode code) : resultCode(code) {}
  ResultCode code() const { return resultCode; }

 private:
  ResultCode resultCode;
};

// Abandons the running job with code.
[[noreturn]] inline void raiseResult(ResultCode code) {
  throw RaisedResult(code);
}
