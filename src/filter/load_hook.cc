// Builds the read-only tables once, when the library is loaded.
#include "platform/platform.h"
#include "values/color.h"

void platform::onLibraryLoad() { buildColorTable(); }
