// The filter's exports as a host finds them in the loaded library: the three
// calls by name, and the global block calls the host exchanges blocks with.
#pragma once

#include <cstdint>

#include "css_filter.h"
#include "host/host_blocks.h"

class HostLibrary;

struct FilterExports {
  uint16_t (*importText)(void*, void*, const void*, void**, void*, void*);
  uint16_t (*exportBlock)(void*, void*, void**, const void*, uint32_t*);
  void (*getFilterInfo)(FilterInfo*);
  HostBlockCalls blocks;
};

enum class FilterExportsFound {
  All,
  // QP_Import, QP_Export or GetFilterInfo is missing.
  NoFilterCalls,
  // The library lacks the global block calls (on Linux: their exports).
  NoBlockCalls,
};

// Fills exports from library; what is not found stays null.
FilterExportsFound findFilterExports(const HostLibrary& library,
                                     FilterExports* exports);
