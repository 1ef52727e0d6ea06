// The exports of the library beside this test program, loaded by file name
// and found by name, as a host finds them.
#include "library_functions.h"

namespace {

const LoadedFilter& loadedFilter() {
  static const LoadedFilter filter = loadFilter(filterLibraryPath());
  return filter;
}

}  // namespace

std::string filterLibraryPath() {
  // Windows finds a bare name beside the program; dlopen needs a path.
  return FILTER_LIBRARY_LOAD_NAME;
}

const HostLibrary& filterLibrary() { return loadedFilter().library; }

const FilterFunctions& filterUnderTest() {
  return requireFilterExports(loadedFilter(), filterLibraryPath());
}

const char* filterUnderTestLabel() { return "library"; }
