// The generated style sheets, shared by the benchmarks and the comparison of
// the WebAssembly build with the native one.
#pragma once

#include <cstddef>
#include <string>

// selectorCount distinct selectors, each with a typical mix of properties:
// fields, entries, borders and, for every fourth, a table cell.
std::string generatedSelectorSheet(size_t selectorCount);
