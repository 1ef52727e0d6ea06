// The shared library's load entry: builds the library's tables once, when the
// dynamic loader maps the library.
#include "platform/platform.h"

namespace {

__attribute__((constructor)) void runLoadHook() { platform::onLibraryLoad(); }

}  // namespace
