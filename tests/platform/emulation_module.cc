// A loadable module with its own copy of the platform emulation, standing in
// for the filter library in tests of what the copies share.
#include <cstddef>

#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

MODULE_EXPORT void* moduleGlobalAlloc(size_t sizeBytes) {
  return platform::globalAlloc(sizeBytes);
}

MODULE_EXPORT void moduleGlobalFree(void* block) {
  platform::globalFree(block);
}

MODULE_EXPORT size_t moduleLiveGlobalBlocks() {
  return platform::hooks::liveGlobalBlocks();
}

MODULE_EXPORT void* moduleShowWaitCursor() {
  return platform::showWaitCursor();
}
