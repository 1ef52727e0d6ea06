// The exports as built into this test program, with the global blocks of
// the platform layer they are built on.
#include "filter_functions.h"

namespace {

int unlockBlock(void* block) { return platform::globalUnlock(block) ? 1 : 0; }

}  // namespace

const FilterFunctions& filterUnderTest() {
  static constexpr FilterFunctions kBuiltIn{
      &QP_Import,
      &QP_Export,
      &GetFilterInfo,
      {&platform::globalAlloc, &platform::globalLock, &unlockBlock,
       &platform::globalSize, &platform::globalFree},
      // The code page choice is the library's alone.
      nullptr};
  return kBuiltIn;
}

const char* filterUnderTestLabel() { return "builtin"; }
