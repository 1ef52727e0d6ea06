// Result codes and the one way a job reports failure.
#pragma once

#include <cstdint>

#include "css_filter.h"

using ResultCode = uint16_t;

// Abandons the running job with code; only the three entry points catch it.
[[noreturn]] inline void raiseResult(ResultCode code) { throw code; }
