// The cursor of the Linux emulation: a value in the shared state, so that
// tests see what the library set.
#include <cstdint>

#include "platform/emulated/emulation.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace platform {

using emulation::kWaitCursor;
using emulation::state;

CursorHandle showWaitCursor() {
  return reinterpret_cast<CursorHandle>(state().cursor.exchange(kWaitCursor));
}

void restoreCursor(CursorHandle previous) {
  state().cursor = reinterpret_cast<uintptr_t>(previous);
}

namespace hooks {

CursorHandle currentCursor() {
  return reinterpret_cast<CursorHandle>(state().cursor.load());
}

}  // namespace hooks
}  // namespace platform
