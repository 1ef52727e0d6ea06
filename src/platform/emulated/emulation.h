// What the files of the Linux emulation share: the state record that every
// copy of the layer in a process uses, the misuse report, and the memory
// access that never faults. Misuse that is cheap to detect aborts with a
// message. The checks that cost time (block data moves, freed memory is
// poisoned) are off in the shipped library, as Windows does no such work,
// and switched on by the test programs and fuzz targets, because the
// sanitizers run only here and misuse must show up before it reaches
// Windows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/fault_hooks.h"
#include "platform/platform_test_hooks.h"

namespace platform::code_page_data {
struct CodePageTable;
}  // namespace platform::code_page_data

namespace platform::emulation {

inline constexpr unsigned kDefaultCodePage = 1252;
inline constexpr unsigned kUtf8CodePage = 65001;

// Stand-ins for cursor handles; the values only need to differ.
inline constexpr uintptr_t kArrowCursor = 0x10001;
inline constexpr uintptr_t kWaitCursor = 0x10003;

// Freed block headers stay allocated (marked freed) for a while, so that a
// double free or a stale handle is reported instead of reading reused memory.
inline constexpr size_t kRetiredHeaderSlots = 256;

struct BlockHeader;

// The one record that the files of this layer share. Each copy of the layer
// has its own: a host talks to the shared library's copy only through the
// library's exports. The counters, the cursor and the retired headers
// change on every job, and jobs may run on several threads at once; the
// hooks are set by a test while no job runs.
struct SharedState {
  // The one switch for the checks that cost time and make misuse visible:
  // block data moves on the last unlock, an unlocked resize hands out a new
  // handle, and freed or dropped block data is filled with a pattern. Off
  // unless a test program switches it on; the misuse reports and the
  // counters do not depend on it.
  bool strictChecks = false;
  std::atomic<size_t> liveBlocks = 0;
  std::atomic<size_t> outstandingLocks = 0;
  detail::FaultHooks faults;
  unsigned codePage = kDefaultCodePage;
  // The tables of codePage; null for the default and for UTF-8.
  const code_page_data::CodePageTable* codePageTable = nullptr;
  bool blocksMove = true;
  bool distinctSystemColors = false;
  std::atomic<uintptr_t> cursor = kArrowCursor;
  std::atomic<BlockHeader*> retiredHeaders[kRetiredHeaderSlots] = {};
  std::atomic<size_t> nextRetiredSlot = 0;
};

// This copy's record.
SharedState& state();

// Reports misuse of the layer on standard error and aborts.
[[noreturn]] void failCheck(const char* operation, const char* message);

size_t pageSize();

// Copies sizeBytes at address into copy; false, without faulting, when any
// of them is not readable.
bool copyOwnMemory(const void* address, void* copy, size_t sizeBytes);

// Disarms the probe hooks of this copy of the layer.
void resetProbeHooks();

// Gives the headers of freed blocks that are kept for the misuse checks back
// to the heap. The shared library calls it when it is unloaded, so that a
// host that loads and unloads it again and again loses no memory.
void releaseRetiredHeaders();

}  // namespace platform::emulation
