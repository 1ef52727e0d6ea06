// The DLL's heap on Win32. The system heap gives each large block virtual
// memory of its own and returns it when the block is freed, so the next
// import of a large sheet takes a page fault for every page of its arrays
// again; here a freed large region stays committed in a small list, bounded
// as a C runtime bounds the memory it keeps, and the next block that fits
// takes it over.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdint>

#include "platform/library_heap.h"

namespace platform {
namespace {

// The header before every block: where its memory starts and, for a block
// in a region of its own, the region's size (0 for the process heap).
struct BlockHeader {
  size_t offsetBytes;
  size_t regionBytes;
};
// Every block is aligned to at least this, as the system heap's are, and the
// header fills the same bytes.
constexpr size_t kLeastAlignment = 16;
static_assert(sizeof(BlockHeader) == kLeastAlignment,
              "the header keeps blocks aligned");

// Regions are committed in whole pages.
constexpr size_t kRegionGranularityBytes = 4096;

struct KeptRegion {
  void* base;
  size_t sizeBytes;
};

// The kept regions, oldest first, under one lock; a region leaves the list
// before it is handed out, so no two blocks share one.
SRWLOCK keptLock = SRWLOCK_INIT;
KeptRegion keptRegions[kKeptRegionCount];
size_t keptCount = 0;
size_t keptBytes = 0;

class KeptListLock {
 public:
  KeptListLock() { AcquireSRWLockExclusive(&keptLock); }
  ~KeptListLock() { ReleaseSRWLockExclusive(&keptLock); }
  KeptListLock(const KeptListLock&) = delete;
  KeptListLock& operator=(const KeptListLock&) = delete;
};

void removeKept(size_t position) {
  keptBytes -= keptRegions[position].sizeBytes;
  for (size_t at = position + 1; at < keptCount; ++at) {
    keptRegions[at - 1] = keptRegions[at];
  }
  --keptCount;
}

// The smallest kept region of at least sizeBytes and at most twice that,
// taken off the list, or null; a much larger one stays for a larger block.
void* takeKeptRegion(size_t sizeBytes, size_t& regionBytes) {
  KeptListLock lock;
  size_t best = keptCount;
  for (size_t at = 0; at < keptCount; ++at) {
    const size_t size = keptRegions[at].sizeBytes;
    if (size < sizeBytes || size / 2 > sizeBytes) continue;
    if (best == keptCount || size < keptRegions[best].sizeBytes) best = at;
  }
  if (best == keptCount) return nullptr;
  void* base = keptRegions[best].base;
  regionBytes = keptRegions[best].sizeBytes;
  removeKept(best);
  return base;
}

void* newRegion(size_t sizeBytes) {
  return VirtualAlloc(nullptr, sizeBytes, MEM_RESERVE | MEM_COMMIT,
                      PAGE_READWRITE);
}

void freeRegion(void* base) { VirtualFree(base, 0, MEM_RELEASE); }

// Keeps the region, making room by giving back the longest kept ones; those
// are freed after the lock is let go.
void keepRegion(void* base, size_t sizeBytes) {
  if (sizeBytes > kKeptRegionBytes) {
    freeRegion(base);
    return;
  }
  KeptRegion evicted[kKeptRegionCount];
  size_t evictedCount = 0;
  {
    KeptListLock lock;
    while (keptCount == kKeptRegionCount ||
           keptBytes + sizeBytes > kKeptRegionBytes) {
      evicted[evictedCount++] = keptRegions[0];
      removeKept(0);
    }
    keptRegions[keptCount++] = {base, sizeBytes};
    keptBytes += sizeBytes;
  }
  for (size_t at = 0; at < evictedCount; ++at) freeRegion(evicted[at].base);
}

}  // namespace

void* allocateLibraryMemory(size_t sizeBytes, size_t alignment) {
  if (alignment < kLeastAlignment) alignment = kLeastAlignment;
  // Room for the header and for moving the block up to its alignment; the
  // memory itself starts 16-byte aligned.
  const size_t extraBytes = sizeof(BlockHeader) + alignment - kLeastAlignment;
  if (sizeBytes > SIZE_MAX - extraBytes - kRegionGranularityBytes) {
    return nullptr;
  }
  const size_t neededBytes = sizeBytes + extraBytes;
  void* base = nullptr;
  size_t regionBytes = 0;
  if (neededBytes >= kRegionThresholdBytes) {
    const size_t roundedBytes = (neededBytes + kRegionGranularityBytes - 1) /
                                kRegionGranularityBytes *
                                kRegionGranularityBytes;
    base = takeKeptRegion(roundedBytes, regionBytes);
    if (base == nullptr) {
      base = newRegion(roundedBytes);
      regionBytes = roundedBytes;
    }
  } else {
    base = HeapAlloc(GetProcessHeap(), 0, neededBytes);
  }
  if (base == nullptr) return nullptr;
  const uintptr_t start =
      reinterpret_cast<uintptr_t>(base) + sizeof(BlockHeader);
  const uintptr_t block = (start + alignment - 1) & ~(uintptr_t{alignment} - 1);
  auto* header = reinterpret_cast<BlockHeader*>(block) - 1;
  header->offsetBytes = block - reinterpret_cast<uintptr_t>(base);
  header->regionBytes = regionBytes;
  return reinterpret_cast<void*>(block);
}

void releaseLibraryMemory(void* memory) {
  if (memory == nullptr) return;
  const BlockHeader header = *(static_cast<BlockHeader*>(memory) - 1);
  void* base = static_cast<char*>(memory) - header.offsetBytes;
  if (header.regionBytes == 0) {
    HeapFree(GetProcessHeap(), 0, base);
    return;
  }
  keepRegion(base, header.regionBytes);
}

void releaseKeptRegions() {
  KeptRegion released[kKeptRegionCount];
  size_t releasedCount = 0;
  {
    KeptListLock lock;
    for (; releasedCount < keptCount; ++releasedCount) {
      released[releasedCount] = keptRegions[releasedCount];
    }
    keptCount = 0;
    keptBytes = 0;
  }
  for (size_t at = 0; at < releasedCount; ++at) freeRegion(released[at].base);
}

size_t keptRegionBytes() {
  KeptListLock lock;
  return keptBytes;
}

size_t keptRegionCount() {
  KeptListLock lock;
  return keptCount;
}

}  // namespace platform
