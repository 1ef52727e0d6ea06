// The counting operator new and delete behind peakHeapOf. Memory comes from
// malloc; the counts are atomic for jobs with threads.
#include "heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
// Signed: frees of blocks from before the start count too.
std::atomic<int64_t> heapInUse{0};
std::atomic<int64_t> heapPeak{0};

void* countedAllocate(size_t sizeBytes) {
  void* memory = std::malloc(sizeBytes == 0 ? 1 : sizeBytes);
  if (memory == nullptr) throw std::bad_alloc();
  if (!counting.load(std::memory_order_relaxed)) return memory;
  const int64_t inUse = heapInUse +=
      static_cast<int64_t>(malloc_usable_size(memory));
  int64_t peak = heapPeak.load();
  while (inUse > peak && !heapPeak.compare_exchange_weak(peak, inUse)) {
  }
  return memory;
}

void countedFree(void* memory) {
  if (memory == nullptr) return;
  if (counting.load(std::memory_order_relaxed)) {
    heapInUse -= static_cast<int64_t>(malloc_usable_size(memory));
  }
  std::free(memory);
}

}  // namespace

void startHeapCount() {
  heapInUse.store(0);
  heapPeak.store(0);
  counting.store(true);
}

size_t stopHeapCount() {
  counting.store(false);
  return static_cast<size_t>(heapPeak.load());
}

void* operator new(size_t sizeBytes) { return countedAllocate(sizeBytes); }
void* operator new[](size_t sizeBytes) { return countedAllocate(sizeBytes); }
void operator delete(void* memory) noexcept { countedFree(memory); }
void operator delete[](void* memory) noexcept { countedFree(memory); }
void operator delete(void* memory, size_t) noexcept { countedFree(memory); }
void operator delete[](void* memory, size_t) noexcept { countedFree(memory); }
