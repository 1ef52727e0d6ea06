// The exports of the library beside this test program, loaded by file name
// and found by name, as a host finds them.
#include "library_functions.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct LoadedLibrary {
  platform::LibraryHandle handle = nullptr;
  FilterFunctions functions{};
};

LoadedLibrary loadFilterLibrary() {
  LoadedLibrary library;
  library.handle = platform::loadLibrary(filterLibraryPath().c_str());
  if (library.handle == nullptr) return library;
  library.functions.importText =
      reinterpret_cast<decltype(library.functions.importText)>(
          platform::findExport(library.handle, "QP_Import"));
  library.functions.exportBlock =
      reinterpret_cast<decltype(library.functions.exportBlock)>(
          platform::findExport(library.handle, "QP_Export"));
  library.functions.getFilterInfo =
      reinterpret_cast<decltype(library.functions.getFilterInfo)>(
          platform::findExport(library.handle, "GetFilterInfo"));
  return library;
}

}  // namespace

std::string filterLibraryPath() {
  // Windows finds a bare name beside the program; dlopen needs a path.
  return FILTER_LIBRARY_LOAD_NAME;
}

platform::LibraryHandle filterLibrary() {
  static const LoadedLibrary library = loadFilterLibrary();
  return library.handle;
}

const FilterFunctions& filterUnderTest() {
  static const LoadedLibrary library = loadFilterLibrary();
  if (library.functions.importText == nullptr ||
      library.functions.exportBlock == nullptr ||
      library.functions.getFilterInfo == nullptr) {
    std::fprintf(stderr, "cannot load the exports of %s\n",
                 filterLibraryPath().c_str());
    std::abort();
  }
  return library.functions;
}

const char* filterUnderTestLabel() { return "library"; }
