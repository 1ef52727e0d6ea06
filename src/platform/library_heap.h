// The library's heap. The Windows DLL's operator new and delete take memory
// from it (operator_new_win32.cc): large blocks come from regions of their
// own that are kept for reuse when freed, so that the large arrays of one
// import find the pages of the last one already in place, small blocks take
// slots of a size class from slabs of the library's own, and the blocks
// between come from the process heap. The Linux build has the C library's heap
// behind it and keeps no regions; there the shared library uses the
// standard operator new, and only the timing programs call it.
#pragma once

#include <cstddef>

namespace platform {

// On Windows, blocks of at least this many bytes get a region of their own.
inline constexpr size_t kRegionThresholdBytes = 64 * 1024;
// Freed regions kept for reuse, in bytes and in number at most; a region
// freed beyond them goes back to the system, the longest kept first. The
// number leaves room for a large sheet's declarations, which come in many
// chunks of a few hundred KiB.
inline constexpr size_t kKeptRegionBytes = 64 * 1024 * 1024;
inline constexpr size_t kKeptRegionCount = 256;
// On Windows, blocks of at most this many bytes, aligned to 16 or less, take
// a slot of a size class from a slab of 64 KiB; slabs whose slots are all
// free are kept for any class's next slab, this many at most, and any other
// goes back to the system.
inline constexpr size_t kSmallBlockBytes = 1024;
inline constexpr size_t kKeptSlabCount = 64;

// sizeBytes of memory aligned to alignment (a power of two; 16 or less gives
// 16), or null when the system has none. Safe on any thread.
void* allocateLibraryMemory(size_t sizeBytes, size_t alignment);
// Frees what allocateLibraryMemory returned; null is ignored.
void releaseLibraryMemory(void* memory);
// Returns every kept region and empty slab to the system: at unload, and
// for tests.
void releaseKeptRegions();
// The kept regions' bytes and number, for tests.
size_t keptRegionBytes();
size_t keptRegionCount();
// The empty slabs kept, for tests; 0 where there are none.
size_t keptEmptySlabCount();

}  // namespace platform
