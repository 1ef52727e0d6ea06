// The global block calls that the Linux library exports for its hosts. They
// hand the host the same blocks the entry points use, so that a block the
// host allocates is one the filter can lock, and a block the filter hands
// back is one the host can free.
#include <cstddef>

#include "css_filter.h"
#include "platform/platform.h"

extern "C" {

CSS_FILTER_EXPORT void* FilterGlobalAlloc(size_t sizeBytes) {
  return platform::globalAlloc(sizeBytes);
}

CSS_FILTER_EXPORT void* FilterGlobalLock(void* block) {
  return platform::globalLock(block);
}

CSS_FILTER_EXPORT int FilterGlobalUnlock(void* block) {
  return platform::globalUnlock(block) ? 1 : 0;
}

CSS_FILTER_EXPORT size_t FilterGlobalSize(void* block) {
  return platform::globalSize(block);
}

CSS_FILTER_EXPORT void FilterGlobalFree(void* block) {
  platform::globalFree(block);
}

}  // extern "C"
