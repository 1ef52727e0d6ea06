// The filter's exports as a host finds them in the loaded library: the three
// calls by name, and the global block calls the host exchanges blocks with.
#pragma once

#include <cstdint>
#include <string>

#include "css_filter.h"
#include "host/host_blocks.h"
#include "host/host_library.h"

struct FilterExports {
  uint16_t (*importText)(void*, void*, const void*, void**, void*, void*);
  uint16_t (*exportBlock)(void*, void*, void**, const void*, uint32_t*);
  void (*getFilterInfo)(FilterInfo*);
  HostBlockCalls blocks;
  // The Linux library's choice of code page (FilterSetCodePage); null where
  // the system's code page rules.
  int (*setCodePage)(uint32_t);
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

// A filter library and its exports, loaded for as long as the object lives.
struct LoadedFilter {
  HostLibrary library;
  FilterExports exports{};
  FilterExportsFound found = FilterExportsFound::NoFilterCalls;
};

// Loads the library at path (a bare file name is searched for as the system
// searches) and finds its exports. When it cannot be loaded, library is not
// loaded and no export is found.
LoadedFilter loadFilter(const std::string& path);

// For the test and benchmark programs, which cannot run without the filter:
// the exports of a filter that has all of them. Otherwise prints that the
// exports of path cannot be loaded, and aborts.
const FilterExports& requireFilterExports(const LoadedFilter& filter,
                                          const std::string& path);
