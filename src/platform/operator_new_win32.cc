// Every form of the global operator new and delete for the Windows DLL, on
// its own heap (library_heap.h). Only the DLL links this file, so programs
// that link the library's core keep their own operator new.
#include <cstddef>
#include <new>

#include "platform/library_heap.h"

namespace {

// The library sets no new handler, and its runtime is its own, so no one
// else's can be set: a failed allocation fails at once.
void* allocateOrNull(size_t sizeBytes, size_t alignment) noexcept {
  return platform::allocateLibraryMemory(sizeBytes, alignment);
}

void* allocateOrThrow(size_t sizeBytes, size_t alignment) {
  void* memory = platform::allocateLibraryMemory(sizeBytes, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

constexpr size_t kPlainAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

size_t alignmentOf(std::align_val_t alignment) {
  return static_cast<size_t>(alignment);
}

}  // namespace

void* operator new(size_t sizeBytes) {
  return allocateOrThrow(sizeBytes, kPlainAlignment);
}
void* operator new[](size_t sizeBytes) {
  return allocateOrThrow(sizeBytes, kPlainAlignment);
}
void* operator new(size_t sizeBytes, std::align_val_t alignment) {
  return allocateOrThrow(sizeBytes, alignmentOf(alignment));
}
void* operator new[](size_t sizeBytes, std::align_val_t alignment) {
  return allocateOrThrow(sizeBytes, alignmentOf(alignment));
}
void* operator new(size_t sizeBytes, const std::nothrow_t&) noexcept {
  return allocateOrNull(sizeBytes, kPlainAlignment);
}
void* operator new[](size_t sizeBytes, const std::nothrow_t&) noexcept {
  return allocateOrNull(sizeBytes, kPlainAlignment);
}
void* operator new(size_t sizeBytes, std::align_val_t alignment,
                   const std::nothrow_t&) noexcept {
  return allocateOrNull(sizeBytes, alignmentOf(alignment));
}
void* operator new[](size_t sizeBytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return allocateOrNull(sizeBytes, alignmentOf(alignment));
}

void operator delete(void* memory) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete[](void* memory) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete(void* memory, size_t) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete[](void* memory, size_t) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete(void* memory, size_t, std::align_val_t) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete[](void* memory, size_t, std::align_val_t) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete(void* memory, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  platform::releaseLibraryMemory(memory);
}
void operator delete[](void* memory, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  platform::releaseLibraryMemory(memory);
}
