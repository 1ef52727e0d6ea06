// HostLibrary where the filter is linked into the program, as in the
// WebAssembly build: loading always succeeds, and the exports are found by
// name in a table of the linked ones.
#include <cstring>

#include "css_filter.h"
#include "host/host_library.h"

namespace {

struct LinkedExport {
  const char* name;
  HostLibrary::Function function;
};

template <typename Function>
HostLibrary::Function asFunction(Function* function) {
  return reinterpret_cast<HostLibrary::Function>(function);
}

const LinkedExport kLinkedExports[] = {
    {"QP_Import", asFunction(&QP_Import)},
    {"QP_Export", asFunction(&QP_Export)},
    {"GetFilterInfo", asFunction(&GetFilterInfo)},
    {"FilterGlobalAlloc", asFunction(&FilterGlobalAlloc)},
    {"FilterGlobalLock", asFunction(&FilterGlobalLock)},
    {"FilterGlobalUnlock", asFunction(&FilterGlobalUnlock)},
    {"FilterGlobalSize", asFunction(&FilterGlobalSize)},
    {"FilterGlobalFree", asFunction(&FilterGlobalFree)},
};

// Any non-null value: there is nothing to unload.
int linkedLibrary = 0;

}  // namespace

bool HostLibrary::load(const std::string&) {
  handle = &linkedLibrary;
  return true;
}

// The linked library is the program's own.
bool HostLibrary::loadBesideProgram(const std::string& relativePath,
                                    std::string& triedPath) {
  triedPath = relativePath;
  return load(relativePath);
}

HostLibrary::Function HostLibrary::find(const char* name) const {
  if (handle == nullptr || name == nullptr) return nullptr;
  for (const LinkedExport& linked : kLinkedExports) {
    if (std::strcmp(linked.name, name) == 0) return linked.function;
  }
  return nullptr;
}

HostLibrary::Function HostLibrary::findByOrdinal(uint16_t) const {
  return nullptr;
}

void HostLibrary::unload() { handle = nullptr; }
