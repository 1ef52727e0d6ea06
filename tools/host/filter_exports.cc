/*
 * Resolves a filter library's calls by name and reports which group is missing, for callers that
 * handle a failure and for those that abort on it.
 */
#include "host/filter_exports.h"

#include <cstdio>
#include <cstdlib>

FilterExportsFound findFilterExports(const HostLibrary& library,
                                     FilterExports* exports) {
  *exports = FilterExports{};
  // The cast is unchecked, so the signatures in FilterExports must match the library's.
  exports->importText = reinterpret_cast<decltype(exports->importText)>(
      library.find("QP_Import"));
  exports->exportBlock = reinterpret_cast<decltype(exports->exportBlock)>(
      library.find("QP_Export"));
  exports->getFilterInfo = reinterpret_cast<decltype(exports->getFilterInfo)>(
      library.find("GetFilterInfo"));
  // Optional: a null here does not affect the result.
  exports->setCodePage = reinterpret_cast<decltype(exports->setCodePage)>(
      library.find("FilterSetCodePage"));
  if (!findHostBlockCalls(library, &exports->blocks)) {
    // Clearing the whole set lets the null test of alloc below speak for all the block calls.
    exports->blocks = HostBlockCalls{};
  }
  if (exports->importText == nullptr || exports->exportBlock == nullptr ||
      exports->getFilterInfo == nullptr) {
    return FilterExportsFound::NoFilterCalls;
  }
  return exports->blocks.alloc == nullptr ? FilterExportsFound::NoBlockCalls
                                          : FilterExportsFound::All;
}

LoadedFilter loadFilter(const std::string& path) {
  LoadedFilter filter;
  // After a failed load found keeps its initial NoFilterCalls.
  if (filter.library.load(path)) {
    filter.found = findFilterExports(filter.library, &filter.exports);
  }
  return filter;
}

const FilterExports& requireFilterExports(const LoadedFilter& filter,
                                          const std::string& path) {
  if (filter.found != FilterExportsFound::All) {
    std::fprintf(stderr, "cannot load the exports of %s\n", path.c_str());
    std::abort();
  }
  // The reference points into filter, so filter must outlive its use.
  return filter.exports;
}
