// Host blocks on Linux: the calls that the filter library exports.
#include "host/host_blocks.h"
#include "host/host_library.h"

namespace {

// Function is deduced from the field passed in, so each address is cast to that field's signature;
// nothing checks that the export really has it.
template <typename Function>
bool findCall(const HostLibrary& library, const char* name, Function* call) {
  *call = reinterpret_cast<Function>(library.find(name));
  return *call != nullptr;
}

}  // namespace

bool findHostBlockCalls(const HostLibrary& library, HostBlockCalls* calls) {
  // Gathered in a local so that a failed look-up leaves the caller's calls untouched.
  HostBlockCalls found{};
  if (!findCall(library, "FilterGlobalAlloc", &found.alloc) ||
      !findCall(library, "FilterGlobalLock", &found.lock) ||
      !findCall(library, "FilterGlobalUnlock", &found.unlock) ||
      !findCall(library, "FilterGlobalSize", &found.size) ||
      !findCall(library, "FilterGlobalFree", &found.free))
    return false;
  *calls = found;
  return true;
}
