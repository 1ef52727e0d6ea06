/* Global memory blocks of a Windows host: the system's own. */
#include "host_blocks.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void* hostAlloc(size_t sizeBytes) {
  return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeBytes);
}

void* hostLock(void* block) { return GlobalLock(block); }

void hostUnlock(void* block) { GlobalUnlock(block); }

size_t hostSize(void* block) { return GlobalSize(block); }

void hostFree(void* block) { GlobalFree(block); }
