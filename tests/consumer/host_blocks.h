/* Global memory blocks as the consumer's host takes them from the system:
   the Win32 calls on Windows, the filter library's own on Linux. The build
   picks one of host_blocks_win32.c and host_blocks_linux.c. */
#ifndef CONSUMER_HOST_BLOCKS_H_
#define CONSUMER_HOST_BLOCKS_H_

#include <stddef.h>

/* A movable, zero-filled block; null on failure. */
void* hostAlloc(size_t sizeBytes);
/* The block's first byte, or null. */
void* hostLock(void* block);
void hostUnlock(void* block);
size_t hostSize(void* block);
void hostFree(void* block);

#endif /* CONSUMER_HOST_BLOCKS_H_ */
