// Global memory blocks of the Linux emulation: movable blocks with a header
// apart from their data, so that stale handles, stale pointers, double frees
// and unbalanced locks show up.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/emulated/emulation.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace platform {
namespace emulation {

// A global memory handle points at its header; the data lives apart so that
// it can move. Both come from the C heap, apart from operator new, so that
// the tests' heap failures and global block failures stay separate.
struct BlockHeader {
  uint64_t magic;
  size_t sizeBytes;
  unsigned lockCount;
  unsigned char* data;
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
// Larger requests fail as an exhausted heap would.
constexpr size_t kMaxBlockBytes = size_t{1} << 31;

// Counts one global block call against the armed failure; true means fail.
bool injectGlobalFailure(unsigned call) {
  return state().faults.globalCallFails(call);
}

BlockHeader* headerOf(GlobalHandle block, const char* operation) {
  // Any value may arrive as a handle; read it without trusting it.
  BlockHeader copy;
  if (!emulation::copyOwnMemory(block, &copy, sizeof copy)) return nullptr;
  if (copy.magic == kFreedBlockMagic)
    failCheck(operation, "block already freed");
  if (copy.magic != kLiveBlockMagic) return nullptr;
  return static_cast<BlockHeader*>(block);
}

void poisonAndFree(unsigned char* data, size_t sizeBytes) {
  if (data == nullptr) return;
  if (state().strictChecks) std::memset(data, kFreedFill, sizeBytes);
  std::free(data);
}

// Marks a header freed and keeps it for a while before giving it back.
void retireHeader(BlockHeader* header) {
  header->magic = kFreedBlockMagic;
  header->sizeBytes = 0;
  header->lockCount = 0;
  header->data = nullptr;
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
  auto* moved = static_cast<unsigned char*>(std::malloc(header->sizeBytes));
  if (moved == nullptr) return;
  std::memcpy(moved, header->data, header->sizeBytes);
  poisonAndFree(header->data, header->sizeBytes);
  header->data = moved;
}

// Resizes the data in place where the C heap can, as Windows does, and
// zeroes the new bytes.
GlobalHandle resizeInPlace(BlockHeader* header, size_t sizeBytes) {
  if (sizeBytes == 0) {
    std::free(header->data);
    header->data = nullptr;
    header->sizeBytes = 0;
    return header;
  }
  auto* data =
      static_cast<unsigned char*>(std::realloc(header->data, sizeBytes));
  if (data == nullptr) return nullptr;
  if (sizeBytes > header->sizeBytes) {
    std::memset(data + header->sizeBytes, 0, sizeBytes - header->sizeBytes);
  }
  header->data = data;
  header->sizeBytes = sizeBytes;
  return header;
}

}  // namespace

GlobalHandle globalAlloc(size_t sizeBytes) {
  if (injectGlobalFailure(hooks::kGlobalAlloc) || sizeBytes > kMaxBlockBytes)
    return nullptr;
  auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader)));
  if (header == nullptr) return nullptr;
  unsigned char* data = nullptr;
  if (sizeBytes > 0) {
    data = static_cast<unsigned char*>(std::calloc(1, sizeBytes));
    if (data == nullptr) {
      std::free(header);
      return nullptr;
    }
  }
  *header = BlockHeader{kLiveBlockMagic, sizeBytes, 0, data};
  ++state().liveBlocks;
  return header;
}

GlobalHandle globalReAlloc(GlobalHandle block, size_t sizeBytes) {
  BlockHeader* header = headerOf(block, "globalReAlloc");
  if (header == nullptr) return nullptr;
  if (injectGlobalFailure(hooks::kGlobalReAlloc) || sizeBytes > kMaxBlockBytes)
    return nullptr;
  if (!state().strictChecks) return resizeInPlace(header, sizeBytes);
  // Strict: fresh data, the old poisoned, and a new handle when unlocked.
  unsigned char* data = nullptr;
  if (sizeBytes > 0) {
    data = static_cast<unsigned char*>(std::calloc(1, sizeBytes));
    if (data == nullptr) return nullptr;
    if (header->data != nullptr)
      std::memcpy(data, header->data, std::min(sizeBytes, header->sizeBytes));
  }
  // A locked block keeps its handle; an unlocked one gets a new handle too,
  // so that a caller who keeps using the old handle is caught.
  BlockHeader* resized = header;
  if (header->lockCount == 0) {
    resized = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader)));
    if (resized == nullptr) {
      std::free(data);
      return nullptr;
    }
    *resized = BlockHeader{kLiveBlockMagic, 0, 0, nullptr};
  }
  poisonAndFree(header->data, header->sizeBytes);
  header->data = nullptr;
  resized->data = data;
  resized->sizeBytes = sizeBytes;
  if (resized != header) retireHeader(header);
  return resized;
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
  poisonAndFree(header->data, header->sizeBytes);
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
