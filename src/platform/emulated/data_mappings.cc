// Huge page mappings for large global block data on Linux. The C heap would
// give such data demand-zero pages faulted 4 KiB at a time and copy it on
// growth; a mapping of its own takes huge pages and grows or shrinks
// without copying.
#include "platform/emulated/data_mappings.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform::emulation {
namespace {

constexpr size_t kMappedDataBytes = size_t{1} << 20;
// Mappings start on a huge page boundary and take whole huge pages, so that
// the kernel can back them with huge pages.
constexpr size_t kHugePageBytes = size_t{2} << 20;

}  // namespace

size_t mappedDataThreshold() { return kMappedDataBytes; }

// Mappings take whole huge pages: a tail of small pages would cost a fault
// per 4 KiB again, and at most one huge page of a block goes unused.
size_t mappedSizeOf(size_t sizeBytes) {
  return (sizeBytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

unsigned char* mapData(size_t mappedBytes) {
  const size_t reservedBytes = mappedBytes + kHugePageBytes;
  void* area = mmap(nullptr, reservedBytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const auto areaStart = reinterpret_cast<uintptr_t>(area);
  const uintptr_t start =
      (areaStart + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  if (start > areaStart) munmap(area, start - areaStart);
  const uintptr_t tail = start + mappedBytes;
  const uintptr_t areaEnd = areaStart + reservedBytes;
  if (areaEnd > tail) munmap(reinterpret_cast<void*>(tail), areaEnd - tail);
  auto* data = reinterpret_cast<unsigned char*>(start);
  // Only a hint: where huge pages are off, the mapping works as it is.
  madvise(data, mappedBytes, MADV_HUGEPAGE);
  return data;
}

void unmapData(unsigned char* data, size_t mappedBytes) {
  munmap(data, mappedBytes);
}

// The kernel moves the pages of a mapping that cannot grow where it is.
unsigned char* remapData(unsigned char* data, size_t oldMappedBytes,
                         size_t newMappedBytes) {
  if (newMappedBytes < oldMappedBytes) {
    munmap(data + newMappedBytes, oldMappedBytes - newMappedBytes);
    return data;
  }
  if (newMappedBytes == oldMappedBytes) return data;
  void* grown = mremap(data, oldMappedBytes, newMappedBytes, 0);
  if (grown != MAP_FAILED) return static_cast<unsigned char*>(grown);
  unsigned char* target = mapData(newMappedBytes);
  if (target == nullptr) return nullptr;
  grown = mremap(data, oldMappedBytes, oldMappedBytes,
                 MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (grown == MAP_FAILED) {
    munmap(target, newMappedBytes);
    return nullptr;
  }
  return static_cast<unsigned char*>(grown);
}

}  // namespace platform::emulation
