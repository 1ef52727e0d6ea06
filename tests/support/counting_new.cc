// The counting operator new. Every form of the global operator new and
// delete is replaced, so that no allocation made through them escapes the
// count, and the counts are atomic for programs with threads. Memory comes
// from malloc, where the sanitizers still see it.
#include "support/counting_new.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> live{0};
std::atomic<uint64_t> made{0};
// Allocations left before the armed one; 0 when disarmed.
std::atomic<uint64_t> failCountdown{0};
std::atomic<bool> fired{false};

// True when this allocation is the armed one.
bool takeFailure() {
  uint64_t left = failCountdown.load(std::memory_order_relaxed);
  while (left != 0) {
    if (failCountdown.compare_exchange_weak(left, left - 1)) {
      if (left != 1) return false;
      fired.store(true);
      return true;
    }
  }
  return false;
}

// Null when the allocation is to fail or the heap is exhausted.
void* allocate(size_t sizeBytes) {
  if (takeFailure()) return nullptr;
  void* memory = std::malloc(sizeBytes == 0 ? 1 : sizeBytes);
  if (memory == nullptr) return nullptr;
  live.fetch_add(1, std::memory_order_relaxed);
  made.fetch_add(1, std::memory_order_relaxed);
  return memory;
}

void release(void* memory) {
  if (memory == nullptr) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  std::free(memory);
}

// Over-aligned memory lies inside a plain allocation whose address is kept
// just before it, since not every C library has an aligned allocator.
void* allocateAligned(size_t sizeBytes, std::align_val_t alignment) {
  const size_t align = static_cast<size_t>(alignment);
  if (sizeBytes > SIZE_MAX - align - sizeof(void*)) return nullptr;
  void* block = allocate(sizeBytes + align + sizeof(void*));
  if (block == nullptr) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(block) + sizeof(void*);
  const uintptr_t aligned = (start + align - 1) / align * align;
  void** slot = reinterpret_cast<void**>(aligned) - 1;
  *slot = block;
  return reinterpret_cast<void*>(aligned);
}

void releaseAligned(void* memory) {
  if (memory == nullptr) return;
  release(*(static_cast<void**>(memory) - 1));
}

void* orThrow(void* memory) {
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

namespace counting_new {

int64_t liveAllocations() { return live.load(); }
uint64_t allocationCount() { return made.load(); }

void failAllocation(uint64_t allocationNumber) {
  fired.store(false);
  failCountdown.store(allocationNumber);
}

bool failureFired() { return fired.load(); }

}  // namespace counting_new

void* operator new(size_t sizeBytes) { return orThrow(allocate(sizeBytes)); }
void* operator new[](size_t sizeBytes) { return orThrow(allocate(sizeBytes)); }
void* operator new(size_t sizeBytes, std::align_val_t alignment) {
  return orThrow(allocateAligned(sizeBytes, alignment));
}
void* operator new[](size_t sizeBytes, std::align_val_t alignment) {
  return orThrow(allocateAligned(sizeBytes, alignment));
}
void* operator new(size_t sizeBytes, const std::nothrow_t&) noexcept {
  return allocate(sizeBytes);
}
void* operator new[](size_t sizeBytes, const std::nothrow_t&) noexcept {
  return allocate(sizeBytes);
}
void* operator new(size_t sizeBytes, std::align_val_t alignment,
                   const std::nothrow_t&) noexcept {
  return allocateAligned(sizeBytes, alignment);
}
void* operator new[](size_t sizeBytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return allocateAligned(sizeBytes, alignment);
}

void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, size_t) noexcept { release(memory); }
void operator delete[](void* memory, size_t) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  release(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  releaseAligned(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  releaseAligned(memory);
}
void operator delete(void* memory, size_t, std::align_val_t) noexcept {
  releaseAligned(memory);
}
void operator delete[](void* memory, size_t, std::align_val_t) noexcept {
  releaseAligned(memory);
}
void operator delete(void* memory, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  releaseAligned(memory);
}
void operator delete[](void* memory, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  releaseAligned(memory);
}
