// The filter library as the library tests load it.
#pragma once

#include <string>

#include "filter_functions.h"
#include "host/host_library.h"

// What the test hands to the loader.
std::string filterLibraryPath();
// The library, not loaded when it cannot be loaded.
const HostLibrary& filterLibrary();
