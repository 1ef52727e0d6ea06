// The library heap of the Linux build: the C library's heap, which keeps
// freed memory for reuse on its own. The shared library itself allocates
// through the standard operator new; programs that time the core take this
// heap so that they measure what each build's library uses.
#include "platform/library_heap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace platform {

void* allocateLibraryMemory(size_t sizeBytes, size_t alignment) {
  if (alignment <= alignof(std::max_align_t)) {
    return std::malloc(sizeBytes == 0 ? 1 : sizeBytes);
  }
  // aligned_alloc takes a size that is a multiple of the alignment.
  if (sizeBytes > SIZE_MAX - alignment) return nullptr;
  const size_t roundedBytes = (sizeBytes + alignment - 1) & ~(alignment - 1);
  return std::aligned_alloc(alignment,
                            roundedBytes == 0 ? alignment : roundedBytes);
}

void releaseLibraryMemory(void* memory) { std::free(memory); }

void releaseKeptRegions() {}

size_t keptRegionBytes() { return 0; }

size_t keptRegionCount() { return 0; }

size_t keptEmptySlabCount() { return 0; }

}  // namespace platform
