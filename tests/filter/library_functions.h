// The filter library as the library tests load it.
#pragma once

#include <string>

#include "filter_functions.h"

// What the test hands to loadLibrary.
std::string filterLibraryPath();
// The loaded library, or null when it cannot be loaded.
platform::LibraryHandle filterLibrary();
