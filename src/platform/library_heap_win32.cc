// The DLL's heap on Win32. The system heap gives each large block virtual
// memory of its own and returns it when the block is freed, so the next
// import of a large sheet takes a page fault for every page of its arrays
// again; here a freed large region stays committed in a small list, bounded
// as a C runtime bounds the memory it keeps, and the next block that fits
// takes it over. Small blocks, which an export makes by the hundred
// thousand, take slots of a size class from slabs of their own instead of
// a call of the system heap each, which costs several times as much under
// Wine as natively.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>

#include "platform/library_heap.h"

namespace platform {
namespace {

// The header before every block: where its memory starts and, for a block
// in a region of its own, the region's size; 0 for the process heap and
// kSlotMarker for a slot of a slab.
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

// Small blocks. A slab is kSlabBytes of virtual memory, which the system
// aligns to its allocation granularity of the same size, so a slot finds
// its slab by rounding its address down. A slab holds slots of one class,
// each a header and room for the block, carved in order as they are first
// needed and then reused through the slab's list of free slots.
constexpr size_t kSlotMarker = 1;
constexpr size_t kSlabBytes = 64 * 1024;
constexpr size_t kClassStepBytes = 16;
constexpr size_t kSmallClassCount = kSmallBlockBytes / kClassStepBytes;
static_assert(kSmallClassCount * kClassStepBytes == kSmallBlockBytes,
              "the classes end at the largest small block");

struct FreeSlot {
  FreeSlot* next;
};

struct Slab {
  // The class's list of slabs with a slot to give.
  Slab* next;
  Slab* previous;
  FreeSlot* freeSlots;
  // Bytes from the slab's start that slots have been carved from.
  size_t carvedBytes;
  size_t slotBytes;
  size_t liveSlots;
  size_t classIndex;
  bool hasRoom;
};
// Slots start after the slab's own fields, aligned as blocks are.
constexpr size_t kFirstSlotOffset =
    (sizeof(Slab) + kLeastAlignment - 1) / kLeastAlignment * kLeastAlignment;

// A lock for the few steps that take or return a slot. The system's locks
// cost several times those steps under Wine; nothing waits while holding
// this one, so a waiter spins a little and then lets other threads run.
class SpinLock {
 public:
  void lock() {
    while (held.exchange(true, std::memory_order_acquire)) {
      for (int spins = 0; held.load(std::memory_order_relaxed); ++spins) {
        if (spins < kSpinsBeforeYield) {
          YieldProcessor();
        } else {
          SwitchToThread();
        }
      }
    }
  }
  void unlock() { held.store(false, std::memory_order_release); }

 private:
  static constexpr int kSpinsBeforeYield = 64;
  std::atomic<bool> held{false};
};

// A class's slabs with a slot to give, under the class's own lock. A slab
// whose slots are all free leaves its class for the kept empty slabs, which
// any class takes its next slab from.
struct alignas(64) SizeClass {
  SpinLock lock;
  Slab* withRoom = nullptr;
};
SizeClass sizeClasses[kSmallClassCount];

// The kept empty slabs, last kept first out; beyond kKeptSlabCount a slab
// goes back to the system.
SpinLock emptySlabsLock;
Slab* emptySlabs[kKeptSlabCount];
size_t emptySlabCount = 0;

Slab* slabOf(const void* slot) {
  return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(slot) &
                                 ~(uintptr_t{kSlabBytes} - 1));
}

void linkWithRoom(SizeClass& sizeClass, Slab* slab) {
  slab->previous = nullptr;
  slab->next = sizeClass.withRoom;
  if (sizeClass.withRoom != nullptr) sizeClass.withRoom->previous = slab;
  sizeClass.withRoom = slab;
  slab->hasRoom = true;
}

void unlinkWithRoom(SizeClass& sizeClass, Slab* slab) {
  if (slab->previous != nullptr) {
    slab->previous->next = slab->next;
  } else {
    sizeClass.withRoom = slab->next;
  }
  if (slab->next != nullptr) slab->next->previous = slab->previous;
  slab->hasRoom = false;
}

// A kept empty slab or new memory for one, or null when the system has none
// (or, never seen, gives memory not aligned to the slab's size).
Slab* takeEmptySlab() {
  {
    const std::lock_guard hold(emptySlabsLock);
    if (emptySlabCount > 0) return emptySlabs[--emptySlabCount];
  }
  void* memory = VirtualAlloc(nullptr, kSlabBytes, MEM_RESERVE | MEM_COMMIT,
                              PAGE_READWRITE);
  if (memory == nullptr) return nullptr;
  if (slabOf(memory) != memory) {
    VirtualFree(memory, 0, MEM_RELEASE);
    return nullptr;
  }
  return static_cast<Slab*>(memory);
}

// Keeps a slab that no class holds, or gives it back when enough are kept.
void keepEmptySlab(Slab* slab) {
  {
    const std::lock_guard hold(emptySlabsLock);
    if (emptySlabCount < kKeptSlabCount) {
      emptySlabs[emptySlabCount++] = slab;
      return;
    }
  }
  VirtualFree(slab, 0, MEM_RELEASE);
}

// Makes slab an empty slab of the class, in the class's list.
void startSlab(SizeClass& sizeClass, Slab* slab, size_t classIndex) {
  slab->freeSlots = nullptr;
  slab->carvedBytes = kFirstSlotOffset;
  slab->slotBytes = sizeof(BlockHeader) + (classIndex + 1) * kClassStepBytes;
  slab->liveSlots = 0;
  slab->classIndex = classIndex;
  linkWithRoom(sizeClass, slab);
}

// A slot of a slab with room, which the class's lock holds.
void* carveSlot(SizeClass& sizeClass, Slab* slab) {
  void* slot = slab->freeSlots;
  if (slot != nullptr) {
    slab->freeSlots = slab->freeSlots->next;
  } else {
    slot = reinterpret_cast<char*>(slab) + slab->carvedBytes;
    slab->carvedBytes += slab->slotBytes;
  }
  ++slab->liveSlots;
  if (slab->freeSlots == nullptr &&
      slab->carvedBytes + slab->slotBytes > kSlabBytes) {
    unlinkWithRoom(sizeClass, slab);
  }
  return slot;
}

// A slot of the class's size, or null. The class's lock is not held while
// a slab is taken, so no two locks are ever held at once.
BlockHeader* takeSlot(size_t classIndex) {
  SizeClass& sizeClass = sizeClasses[classIndex];
  {
    const std::lock_guard hold(sizeClass.lock);
    if (sizeClass.withRoom != nullptr) {
      return static_cast<BlockHeader*>(
          carveSlot(sizeClass, sizeClass.withRoom));
    }
  }
  Slab* slab = takeEmptySlab();
  if (slab == nullptr) return nullptr;
  const std::lock_guard hold(sizeClass.lock);
  startSlab(sizeClass, slab, classIndex);
  return static_cast<BlockHeader*>(carveSlot(sizeClass, slab));
}

void returnSlot(void* slot) {
  Slab* slab = slabOf(slot);
  SizeClass& sizeClass = sizeClasses[slab->classIndex];
  {
    const std::lock_guard hold(sizeClass.lock);
    assert(slab->liveSlots > 0 && "a slot is freed once");
    auto* freed = static_cast<FreeSlot*>(slot);
    freed->next = slab->freeSlots;
    slab->freeSlots = freed;
    --slab->liveSlots;
    if (slab->liveSlots > 0) {
      if (!slab->hasRoom) linkWithRoom(sizeClass, slab);
      return;
    }
    // No slot of the slab is held and it leaves the list, so nothing else
    // reaches it once the lock is let go.
    if (slab->hasRoom) unlinkWithRoom(sizeClass, slab);
  }
  keepEmptySlab(slab);
}

}  // namespace

void* allocateLibraryMemory(size_t sizeBytes, size_t alignment) {
  if (alignment < kLeastAlignment) alignment = kLeastAlignment;
  if (sizeBytes <= kSmallBlockBytes && alignment == kLeastAlignment) {
    const size_t classIndex =
        sizeBytes == 0 ? 0 : (sizeBytes - 1) / kClassStepBytes;
    if (BlockHeader* header = takeSlot(classIndex)) {
      header->offsetBytes = sizeof(BlockHeader);
      header->regionBytes = kSlotMarker;
      return header + 1;
    }
  }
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
  if (header.regionBytes == kSlotMarker) {
    returnSlot(base);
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
  Slab* slabs[kKeptSlabCount];
  size_t slabCount = 0;
  {
    const std::lock_guard hold(emptySlabsLock);
    for (; slabCount < emptySlabCount; ++slabCount) {
      slabs[slabCount] = emptySlabs[slabCount];
    }
    emptySlabCount = 0;
  }
  for (size_t at = 0; at < slabCount; ++at) {
    VirtualFree(slabs[at], 0, MEM_RELEASE);
  }
}

size_t keptRegionBytes() {
  KeptListLock lock;
  return keptBytes;
}

size_t keptRegionCount() {
  KeptListLock lock;
  return keptCount;
}

size_t keptEmptySlabCount() {
  const std::lock_guard hold(emptySlabsLock);
  return emptySlabCount;
}

}  // namespace platform
