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
  FilterFunctions& functions = loaded.functions;
  functions.importText = reinterpret_cast<decltype(functions.importText)>(
      loaded.library.find("QP_Import"));
  functions.exportBlock = reinterpret_cast<decltype(functions.exportBlock)>(
      loaded.library.find("QP_Export"));
  functions.getFilterInfo = reinterpret_cast<decltype(functions.getFilterInfo)>(
      loaded.library.find("GetFilterInfo"));
  if (!findHostBlockCalls(loaded.library, &functions.blocks)) {
    functions.blocks = HostBlockCalls{};
  }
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
