// Result codes and the one way a job reports failure.
#pragma once

#include <cstdint>

#include "css_filter.h"

using ResultCode = uint16_t;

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
