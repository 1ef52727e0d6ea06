// Linked into every test program and fuzz target: the platform layer's
// costly checks are on from the program's start, so that a stale pointer
// into a global block or a stale handle shows up. The shipped library
// leaves them off.
#include "platform/platform_test_hooks.h"

namespace {

// Set before main, so that every test and every fuzz input runs with them.
[[maybe_unused]] const bool strictChecksOn = [] {
  platform::hooks::setStrictChecks(true);
  return true;
}();

}  // namespace
