// Pointer probes of the WebAssembly build. Its linear memory is one range
// from address 0 to the memory's current size, every byte of it readable
// and writable, and nothing faults inside it; an access past its end traps.
// So a range is accessible when it is not null and ends inside the memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/emulated/emulation.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"
#include "platform/string_probe.h"

namespace platform {
namespace {

// The unit in which the memory grows.
constexpr size_t kWasmPageBytes = 65536;

uintptr_t memoryEnd() {
  return static_cast<uintptr_t>(__builtin_wasm_memory_size(0)) * kWasmPageBytes;
}

bool isInMemory(const void* address, size_t sizeBytes) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(address);
  if (address == nullptr || start >= memoryEnd()) return false;
  return sizeBytes <= memoryEnd() - start;
}

}  // namespace

namespace emulation {

size_t pageSize() { return kWasmPageBytes; }

bool copyOwnMemory(const void* address, void* copy, size_t sizeBytes) {
  if (!isInMemory(address, sizeBytes)) return false;
  std::memcpy(copy, address, sizeBytes);
  return true;
}

void resetProbeHooks() {}

}  // namespace emulation

// The memory grows only between calls of the scan, so its end is read
// once: a text runs up to it at most.
bool detail::scanReadable(const void* text, PieceScan& scan) {
  if (!isInMemory(text, 1)) return false;
  const uintptr_t start = reinterpret_cast<uintptr_t>(text);
  return scan.scan(static_cast<const unsigned char*>(text),
                   memoryEnd() - start);
}

bool isReadable(const void* address, size_t sizeBytes) {
  return sizeBytes == 0 || isInMemory(address, sizeBytes);
}

bool isWritable(void* address, size_t sizeBytes) {
  return sizeBytes == 0 || isInMemory(address, sizeBytes);
}

namespace hooks {

void setProbesReadMemoryMap(bool) {}

size_t testPageSize() { return kWasmPageBytes; }

// Linear memory has no protections: test pages are plain memory, and
// asking for any access but read and write fails.
void* allocateTestPages(size_t pageCount) {
  if (pageCount == 0 || pageCount > SIZE_MAX / kWasmPageBytes) return nullptr;
  return std::aligned_alloc(kWasmPageBytes, pageCount * kWasmPageBytes);
}

bool protectTestPages(void*, size_t, PageAccess access) {
  return access == PageAccess::ReadWrite;
}

void freeTestPages(void* firstPage, size_t) { std::free(firstPage); }

}  // namespace hooks
}  // namespace platform
