// The shared library's load and unload entries: the library's tables are
// built once, when the dynamic loader maps the library, and the emulation's
// kept block headers are released when it unmaps it.
#include "platform/emulated/emulation.h"
#include "platform/platform.h"

namespace {

__attribute__((constructor)) void runLoadHook() { platform::onLibraryLoad(); }

__attribute__((destructor)) void runUnloadHook() {
  platform::emulation::releaseRetiredHeaders();
}

}  // namespace
