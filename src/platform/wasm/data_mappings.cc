// WebAssembly has no page mappings: its linear memory only grows, and the
// system's mmap stands in with the C heap, without the partial unmapping
// and remapping that mapped block data relies on. So no block data is
// mapped, and it all sits on the C heap, which grows and shrinks in place
// where it can.
#include "platform/emulated/data_mappings.h"

#include <cstdint>

namespace platform::emulation {

size_t mappedDataThreshold() { return SIZE_MAX; }

size_t mappedSizeOf(size_t sizeBytes) { return sizeBytes; }

unsigned char* mapData(size_t) { return nullptr; }

void unmapData(unsigned char*, size_t) {}

unsigned char* remapData(unsigned char*, size_t, size_t) { return nullptr; }

}  // namespace platform::emulation
