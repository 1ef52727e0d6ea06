// Mappings of their own for large global block data. Linux maps such data
// in huge pages, which grow and shrink without copying
// (emulated/data_mappings.cc); WebAssembly's linear memory has no mappings,
// so there every block's data sits on the C heap (wasm/data_mappings.cc).
#pragma once

#include <cstddef>

namespace platform::emulation {

// The smallest data that gets a mapping; SIZE_MAX where none does.
size_t mappedDataThreshold();
// The bytes of the mapping that holds sizeBytes of data.
size_t mappedSizeOf(size_t sizeBytes);
// A zero-filled read-write mapping of mappedBytes (as mappedSizeOf gives
// them), or null.
unsigned char* mapData(size_t mappedBytes);
void unmapData(unsigned char* data, size_t mappedBytes);
// The mapping at data resized from oldMappedBytes to newMappedBytes, where
// it is or moved; pages added are zero. Null, with the old mapping intact,
// when it cannot be resized.
unsigned char* remapData(unsigned char* data, size_t oldMappedBytes,
                         size_t newMappedBytes);

}  // namespace platform::emulation
