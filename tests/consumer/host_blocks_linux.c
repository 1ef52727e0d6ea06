/* Global memory blocks of a Linux host: the calls the filter library
   exports for it. */
#include "css_filter.h"
#include "host_blocks.h"

void* hostAlloc(size_t sizeBytes) { return FilterGlobalAlloc(sizeBytes); }

void* hostLock(void* block) { return FilterGlobalLock(block); }

void hostUnlock(void* block) { FilterGlobalUnlock(block); }

size_t hostSize(void* block) { return FilterGlobalSize(block); }

void hostFree(void* block) { FilterGlobalFree(block); }
