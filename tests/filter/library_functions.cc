// The exports of the library beside this test program, loaded by file name
// and found by name, as a host finds them.
#include "library_functions.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct LoadedLibrary {
  HostLibrary library;
  FilterFunctions functions{};
};

LoadedLibrary loadFilterLibrary() {
  LoadedLibrary loaded;
  if (!loaded.library.load(filterLibraryPath())) return loaded;
  findFilterExports(loaded.library, &loaded.functions);
  return loaded;
}

}  // namespace

std::string filterLibraryPath() {
  // Windows finds a bare name beside the program; dlopen needs a path.
  return FILTER_LIBRARY_LOAD_NAME;
}

const HostLibrary& filterLibrary() {
  static const LoadedLibrary library = loadFilterLibrary();
  return library.library;
}

const FilterFunctions& filterUnderTest() {
  static const LoadedLibrary library = loadFilterLibrary();
  if (library.functions.importText == nullptr ||
      library.functions.exportBlock == nullptr ||
      library.functions.getFilterInfo == nullptr ||
      library.functions.blocks.alloc == nullptr) {
    std::fprintf(stderr, "cannot load the exports of %s\n",
                 filterLibraryPath().c_str());
    std::abort();
  }
  return library.functions;
}

const char* filterUnderTestLabel() { return "library"; }
