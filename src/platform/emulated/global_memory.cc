// Global memory blocks of the Linux emulation: movable blocks with a header
// apart from their data, so that stale handles, stale pointers, double frees
// and unbalanced locks show up. Large data gets mappings of its own where
// the system has them (data_mappings.h).
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/emulated/data_mappings.h"
#include "platform/emulated/emulation.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace platform {
namespace emulation {

// A global memory handle points at its header; the data lives apart so that
// it can move. Both come from the C heap or from mappings, apart from
// operator new, so that the tests' heap failures and global block failures
// stay separate.
struct BlockHeader {
  uint64_t magic;
  size_t sizeBytes;
  unsigned lockCount;
  unsigned char* data;
  // Bytes of the data's own mapping; 0 when the data comes from the C heap.
  size_t mappedBytes;
};

void releaseRetiredHeaders() {
  for (std::atomic<BlockHeader*>& slot : state().retiredHeaders) {
    std::free(slot.exchange(nullptr));
  }
}

}  // namespace emulation

namespace {

using emulation::BlockHeader;
using emulation::failCheck;
using emulation::kRetiredHeaderSlots;
using emulation::SharedState;
using emulation::state;

constexpr uint64_t kLiveBlockMagic = 0x424C4F434B4C4956;
constexpr uint64_t kFreedBlockMagic = 0x424C4F434B444541;
constexpr unsigned char kFreedFill = 0xDD;
// What the strict checks put in the new bytes of a block whose caller asked
// for them unfilled, so that a byte the caller forgets to write shows.
constexpr unsigned char kUnfilledFill = 0xCB;
// Larger requests fail as an exhausted heap would.
constexpr size_t kMaxBlockBytes = size_t{1} << 31;

enum class NewBytes { Zeroed, Unfilled };

// Counts one global block call against the armed failure; true means fail.
bool injectGlobalFailure(unsigned call) {
  return state().faults.globalCallFails(call);
}

// The headers of this copy's live blocks, so that a handle the layer gave
// out is known at once and only another value is read through a probe. A
// header that finds its bucket full is left out and takes the probe too.
// Jobs on several threads add and remove headers at once.
class LiveHeaders {
 public:
  void add(BlockHeader* header) {
    for (std::atomic<BlockHeader*>& slot : bucketOf(header).slots) {
      BlockHeader* empty = nullptr;
      if (slot.load(std::memory_order_relaxed) == nullptr &&
          slot.compare_exchange_strong(empty, header))
        return;
    }
  }
  void remove(BlockHeader* header) {
    for (std::atomic<BlockHeader*>& slot : bucketOf(header).slots) {
      BlockHeader* expected = header;
      if (slot.compare_exchange_strong(expected, nullptr)) return;
    }
  }
  bool contains(const void* handle) const {
    for (const std::atomic<BlockHeader*>& slot : bucketOf(handle).slots) {
      if (slot.load(std::memory_order_acquire) == handle) return true;
    }
    return false;
  }

 private:
  static constexpr unsigned kBucketBits = 10;
  static constexpr size_t kSlotsPerBucket = 8;
  // One cache line of slots, so that a look-up reads one line.
  struct alignas(64) Bucket {
    std::atomic<BlockHeader*> slots[kSlotsPerBucket] = {};
  };

  Bucket& bucketOf(const void* handle) { return buckets[bucketIndex(handle)]; }
  const Bucket& bucketOf(const void* handle) const {
    return buckets[bucketIndex(handle)];
  }
  static size_t bucketIndex(const void* handle) {
    // Headers are 16-byte aligned; the multiply spreads the bits above.
    const uint64_t bits = reinterpret_cast<uintptr_t>(handle) >> 4;
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15) >>
                               (64 - kBucketBits));
  }

  Bucket buckets[size_t{1} << kBucketBits];
};

constinit LiveHeaders liveHeaders;

BlockHeader* headerOf(GlobalHandle block, const char* operation) {
  if (liveHeaders.contains(block)) return static_cast<BlockHeader*>(block);
  // Any other value may arrive as a handle; read it without trusting it.
  BlockHeader copy;
  if (!emulation::copyOwnMemory(block, &copy, sizeof copy)) return nullptr;
  if (copy.magic == kFreedBlockMagic)
    failCheck(operation, "block already freed");
  if (copy.magic != kLiveBlockMagic) return nullptr;
  return static_cast<BlockHeader*>(block);
}

// Fresh data of sizeBytes; a mapping's pages are zero already, the C heap's
// are cleared when asked.
struct BlockData {
  unsigned char* bytes = nullptr;
  size_t mappedBytes = 0;
};
BlockData allocateData(size_t sizeBytes, NewBytes newBytes) {
  BlockData data;
  if (sizeBytes >= emulation::mappedDataThreshold()) {
    data.mappedBytes = emulation::mappedSizeOf(sizeBytes);
    data.bytes = emulation::mapData(data.mappedBytes);
    if (data.bytes == nullptr) data.mappedBytes = 0;
  } else if (newBytes == NewBytes::Zeroed) {
    data.bytes = static_cast<unsigned char*>(std::calloc(1, sizeBytes));
  } else {
    data.bytes = static_cast<unsigned char*>(std::malloc(sizeBytes));
  }
  if (data.bytes != nullptr && newBytes == NewBytes::Unfilled &&
      state().strictChecks)
    std::memset(data.bytes, kUnfilledFill, sizeBytes);
  return data;
}

void releaseData(unsigned char* bytes, size_t mappedBytes) {
  if (mappedBytes != 0) {
    emulation::unmapData(bytes, mappedBytes);
  } else {
    std::free(bytes);
  }
}

void poisonAndFree(unsigned char* data, size_t sizeBytes, size_t mappedBytes) {
  if (data == nullptr) return;
  if (state().strictChecks) std::memset(data, kFreedFill, sizeBytes);
  releaseData(data, mappedBytes);
}

// Marks a header freed and keeps it for a while before giving it back.
void retireHeader(BlockHeader* header) {
  liveHeaders.remove(header);
  header->magic = kFreedBlockMagic;
  header->sizeBytes = 0;
  header->lockCount = 0;
  header->data = nullptr;
  header->mappedBytes = 0;
  SharedState& shared = state();
  // Each slot's old header is taken by exactly one caller, which frees it.
  const size_t slot = shared.nextRetiredSlot++ % kRetiredHeaderSlots;
  std::free(shared.retiredHeaders[slot].exchange(header));
}

// Moves a block's data to a fresh allocation so that stale pointers into the
// old one are caught. Keeps the old data when memory is short.
void moveData(BlockHeader* header) {
  const SharedState& shared = state();
  if (!shared.strictChecks || !shared.blocksMove || header->data == nullptr)
    return;
  const BlockData moved = allocateData(header->sizeBytes, NewBytes::Unfilled);
  if (moved.bytes == nullptr) return;
  std::memcpy(moved.bytes, header->data, header->sizeBytes);
  poisonAndFree(header->data, header->sizeBytes, header->mappedBytes);
  header->data = moved.bytes;
  header->mappedBytes = moved.mappedBytes;
}

// Fills the bytes of a block from fromBytes to its end as the caller asked.
void fillNewBytes(BlockHeader* header, size_t fromBytes, NewBytes newBytes) {
  if (fromBytes >= header->sizeBytes) return;
  if (newBytes == NewBytes::Unfilled && !state().strictChecks) return;
  std::memset(header->data + fromBytes,
              newBytes == NewBytes::Zeroed ? 0 : kUnfilledFill,
              header->sizeBytes - fromBytes);
}

// Resizes mapped data without copying. Pages added are zero.
bool resizeMapping(BlockHeader* header, size_t sizeBytes) {
  const size_t mappedBytes = emulation::mappedSizeOf(sizeBytes);
  unsigned char* resized =
      emulation::remapData(header->data, header->mappedBytes, mappedBytes);
  if (resized == nullptr) return false;
  header->data = resized;
  header->mappedBytes = mappedBytes;
  return true;
}

// Resizes the data in place where the C heap or the mapping can, as Windows
// does, and fills the new bytes as asked. Data that grows past the mapping
// size moves to a mapping once.
GlobalHandle resizeInPlace(BlockHeader* header, size_t sizeBytes,
                           NewBytes newBytes) {
  const size_t oldSize = header->sizeBytes;
  if (sizeBytes == 0) {
    releaseData(header->data, header->mappedBytes);
    header->data = nullptr;
    header->sizeBytes = 0;
    header->mappedBytes = 0;
    return header;
  }
  if (header->mappedBytes != 0) {
    // Bytes past the old size within the old pages may hold what a cut
    // left; the pages beyond are fresh.
    const size_t oldMappedBytes = header->mappedBytes;
    if (!resizeMapping(header, sizeBytes)) return nullptr;
    header->sizeBytes = sizeBytes;
    if (newBytes == NewBytes::Zeroed) {
      const size_t stale = std::min(sizeBytes, oldMappedBytes);
      if (stale > oldSize)
        std::memset(header->data + oldSize, 0, stale - oldSize);
    } else {
      fillNewBytes(header, oldSize, newBytes);
    }
    return header;
  }
  if (sizeBytes >= emulation::mappedDataThreshold()) {
    const BlockData moved = allocateData(sizeBytes, NewBytes::Zeroed);
    if (moved.bytes == nullptr) return nullptr;
    std::memcpy(moved.bytes, header->data, std::min(oldSize, sizeBytes));
    std::free(header->data);
    header->data = moved.bytes;
    header->mappedBytes = moved.mappedBytes;
    header->sizeBytes = sizeBytes;
    if (newBytes == NewBytes::Unfilled) fillNewBytes(header, oldSize, newBytes);
    return header;
  }
  auto* data =
      static_cast<unsigned char*>(std::realloc(header->data, sizeBytes));
  if (data == nullptr) return nullptr;
  header->data = data;
  header->sizeBytes = sizeBytes;
  fillNewBytes(header, oldSize, newBytes);
  return header;
}

GlobalHandle allocateBlock(size_t sizeBytes, NewBytes newBytes) {
  if (injectGlobalFailure(hooks::kGlobalAlloc) || sizeBytes > kMaxBlockBytes)
    return nullptr;
  auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader)));
  if (header == nullptr) return nullptr;
  BlockData data;
  if (sizeBytes > 0) {
    data = allocateData(sizeBytes, newBytes);
    if (data.bytes == nullptr) {
      std::free(header);
      return nullptr;
    }
  }
  *header =
      BlockHeader{kLiveBlockMagic, sizeBytes, 0, data.bytes, data.mappedBytes};
  liveHeaders.add(header);
  ++state().liveBlocks;
  return header;
}

GlobalHandle resizeBlock(GlobalHandle block, size_t sizeBytes,
                         NewBytes newBytes) {
  BlockHeader* header = headerOf(block, "globalReAlloc");
  if (header == nullptr) return nullptr;
  if (injectGlobalFailure(hooks::kGlobalReAlloc) || sizeBytes > kMaxBlockBytes)
    return nullptr;
  if (!state().strictChecks) return resizeInPlace(header, sizeBytes, newBytes);
  // Strict: fresh data, the old poisoned, and a new handle when unlocked.
  BlockData data;
  if (sizeBytes > 0) {
    data = allocateData(sizeBytes, newBytes);
    if (data.bytes == nullptr) return nullptr;
    if (header->data != nullptr)
      std::memcpy(data.bytes, header->data,
                  std::min(sizeBytes, header->sizeBytes));
  }
  // A locked block keeps its handle; an unlocked one gets a new handle too,
  // so that a caller who keeps using the old handle is caught.
  BlockHeader* resized = header;
  if (header->lockCount == 0) {
    resized = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader)));
    if (resized == nullptr) {
      releaseData(data.bytes, data.mappedBytes);
      return nullptr;
    }
    *resized = BlockHeader{kLiveBlockMagic, 0, 0, nullptr, 0};
  }
  poisonAndFree(header->data, header->sizeBytes, header->mappedBytes);
  header->data = nullptr;
  header->mappedBytes = 0;
  resized->data = data.bytes;
  resized->sizeBytes = sizeBytes;
  resized->mappedBytes = data.mappedBytes;
  if (resized != header) {
    liveHeaders.add(resized);
    retireHeader(header);
  }
  return resized;
}

}  // namespace

GlobalHandle globalAlloc(size_t sizeBytes) {
  return allocateBlock(sizeBytes, NewBytes::Zeroed);
}

GlobalHandle globalAllocUnfilled(size_t sizeBytes) {
  return allocateBlock(sizeBytes, NewBytes::Unfilled);
}

GlobalHandle globalReAlloc(GlobalHandle block, size_t sizeBytes) {
  return resizeBlock(block, sizeBytes, NewBytes::Zeroed);
}

GlobalHandle globalReAllocUnfilled(GlobalHandle block, size_t sizeBytes) {
  return resizeBlock(block, sizeBytes, NewBytes::Unfilled);
}

void* globalLock(GlobalHandle block) {
  BlockHeader* header = headerOf(block, "globalLock");
  if (header == nullptr || header->data == nullptr) return nullptr;
  if (injectGlobalFailure(hooks::kGlobalLock)) return nullptr;
  ++header->lockCount;
  ++state().outstandingLocks;
  return header->data;
}

bool globalUnlock(GlobalHandle block) {
  BlockHeader* header = headerOf(block, "globalUnlock");
  if (header == nullptr) return false;
  if (header->lockCount == 0) failCheck("globalUnlock", "block is not locked");
  --header->lockCount;
  --state().outstandingLocks;
  if (header->lockCount > 0) return true;
  moveData(header);
  return false;
}

size_t globalSize(GlobalHandle block) {
  BlockHeader* header = headerOf(block, "globalSize");
  return header == nullptr ? 0 : header->sizeBytes;
}

void globalFree(GlobalHandle block) {
  if (block == nullptr) return;
  BlockHeader* header = headerOf(block, "globalFree");
  if (header == nullptr) failCheck("globalFree", "not a global block handle");
  if (header->lockCount != 0) failCheck("globalFree", "block is still locked");
  poisonAndFree(header->data, header->sizeBytes, header->mappedBytes);
  retireHeader(header);
  --state().liveBlocks;
}

namespace hooks {

size_t liveGlobalBlocks() { return state().liveBlocks; }

bool countGlobalCallsOf(const void*) { return true; }

size_t outstandingLocks() { return state().outstandingLocks; }

void setStrictChecks(bool strict) { state().strictChecks = strict; }

void setBlocksMove(bool blocksMove) { state().blocksMove = blocksMove; }

}  // namespace hooks
}  // namespace platform
