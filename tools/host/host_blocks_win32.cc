// Host blocks on Windows: the system's movable global memory.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "host/host_blocks.h"

namespace {

// The system functions use the WINAPI calling convention, so plain functions wrap them to match
// the pointer types in HostBlockCalls.
void* allocBlock(size_t sizeBytes) {
  return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeBytes);
}

void* lockBlock(void* block) { return GlobalLock(block); }

int unlockBlock(void* block) { return GlobalUnlock(block); }

size_t sizeOfBlock(void* block) { return GlobalSize(block); }

void freeBlock(void* block) { GlobalFree(block); }

}  // namespace

// The library plays no part: the system provides these calls, so the look-up cannot fail.
bool findHostBlockCalls(const HostLibrary&, HostBlockCalls* calls) {
  *calls = HostBlockCalls{&allocBlock, &lockBlock, &unlockBlock, &sizeOfBlock,
                          &freeBlock};
  return true;
}
