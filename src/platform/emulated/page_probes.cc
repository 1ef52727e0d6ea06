// Pointer probes of the Linux emulation. They ask the kernel to copy from
// the own process, which fails instead of faulting on a page without the
// access, and for a string first to fault its pages in for reading; where
// the system refuses those calls, they read /proc/self/maps.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/emulated/emulation.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"
#include "platform/string_probe.h"

namespace platform {
namespace emulation {

size_t pageSize() {
  static const size_t size = [] {
    long reported = sysconf(_SC_PAGESIZE);
    return reported > 0 ? static_cast<size_t>(reported) : size_t{4096};
  }();
  return size;
}

}  // namespace emulation

namespace {

using emulation::pageSize;

// process_vm_readv and process_vm_writev on the own process touch memory
// without faulting; where they are not allowed, /proc/self/maps answers.
std::atomic<bool> vmAccessUnavailable = false;
// Set by a test to run the memory-map path anyway.
bool memoryMapForced = false;

bool probesReadMemoryMap() { return vmAccessUnavailable || memoryMapForced; }

// Set when the kernel or a sandbox refuses madvise's populate advice.
std::atomic<bool> populateUnavailable = false;

// The calls a test makes the system refuse, and the errno it refuses with.
unsigned refusedCalls = 0;
int refusalError = EPERM;

bool isRefusedByTest(unsigned call) {
  if ((refusedCalls & call) == 0) return false;
  errno = refusalError;
  return true;
}

ssize_t readOwnMemory(const iovec* local, const iovec* remote,
                      unsigned long remoteCount) {
  if (isRefusedByTest(hooks::kVmAccessCalls)) return -1;
  return process_vm_readv(getpid(), local, 1, remote, remoteCount, 0);
}

ssize_t writeOwnMemory(const iovec* local, const iovec* remote,
                       unsigned long remoteCount) {
  if (isRefusedByTest(hooks::kVmAccessCalls)) return -1;
  return process_vm_writev(getpid(), local, 1, remote, remoteCount, 0);
}

bool isVmAccessRefused(ssize_t result) {
  if (result < 0 && (errno == ENOSYS || errno == EPERM)) {
    vmAccessUnavailable = true;
  }
  return vmAccessUnavailable;
}

// Asks the kernel to fault in [start, end) for reading, as reads of its
// pages would, without reading them; true when every page can be read. Any
// failure (a page that cannot be read, a mapping the call does not take, a
// kernel or a sandbox without the call) says nothing about which page.
bool populatesForReading(uintptr_t start, uintptr_t end) {
  if (populateUnavailable.load(std::memory_order_relaxed)) return false;
  if (!isRefusedByTest(hooks::kPopulateCall) &&
      madvise(reinterpret_cast<void*>(start), end - start,
              MADV_POPULATE_READ) == 0)
    return true;
  if (errno == ENOSYS || errno == EPERM) populateUnavailable = true;
  return false;
}

bool parseHex(const char*& cursor, const char* end, uintptr_t* value) {
  uintptr_t result = 0;
  const char* start = cursor;
  for (; cursor < end; ++cursor) {
    char digit = *cursor;
    unsigned nibble;
    if (digit >= '0' && digit <= '9') {
      nibble = static_cast<unsigned>(digit - '0');
    } else if (digit >= 'a' && digit <= 'f') {
      nibble = static_cast<unsigned>(digit - 'a' + 10);
    } else {
      break;
    }
    result = (result << 4) | nibble;
  }
  *value = result;
  return cursor != start;
}

// True when [start, end) is mapped without gaps and every mapping grants the
// permission letter at permissionIndex of the maps line ('r' 0, 'w' 1).
bool mappingsGrant(uintptr_t start, uintptr_t end, int permissionIndex,
                   char permission) {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[8192];
  size_t kept = 0;
  uintptr_t covered = start;
  bool granted = false;
  bool done = false;
  while (!done) {
    ssize_t got = read(fd, chunk + kept, sizeof chunk - kept);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size_t filled = kept + static_cast<size_t>(got);
    const char* lineStart = chunk;
    const char* chunkEnd = chunk + filled;
    while (!done) {
      const char* lineEnd = static_cast<const char*>(
          std::memchr(lineStart, '\n', chunkEnd - lineStart));
      if (lineEnd == nullptr) break;
      const char* cursor = lineStart;
      uintptr_t low = 0;
      uintptr_t high = 0;
      bool parsed = parseHex(cursor, lineEnd, &low) && cursor < lineEnd &&
                    *cursor++ == '-' && parseHex(cursor, lineEnd, &high) &&
                    lineEnd - cursor > 4;
      lineStart = lineEnd + 1;
      if (!parsed || high <= covered) continue;
      if (low > covered || cursor[1 + permissionIndex] != permission) {
        done = true;
        break;
      }
      covered = high;
      if (covered >= end) {
        granted = true;
        done = true;
      }
    }
    kept = static_cast<size_t>(chunkEnd - lineStart);
    if (kept == sizeof chunk) break;  // a line longer than the chunk
    std::memmove(chunk, lineStart, kept);
  }
  close(fd);
  return granted;
}

// Range end, or 0 when the range wraps around the address space.
uintptr_t rangeEnd(const void* address, size_t sizeBytes) {
  uintptr_t start = reinterpret_cast<uintptr_t>(address);
  uintptr_t end = start + sizeBytes;
  return end < start ? 0 : end;
}

enum class PageProbe { Granted, Denied, Refused };

// Reads one byte of every page of [start, end), and with writeBack writes
// each byte back unchanged, as a write probe on Windows does; the kernel
// refuses the access on a page without the permission. Refused means the
// system does not allow these calls at all.
PageProbe probePages(uintptr_t start, uintptr_t end, bool writeBack) {
  constexpr size_t kPagesPerCall = 64;
  unsigned char bytes[kPagesPerCall];
  iovec remote[kPagesPerCall];
  uintptr_t page = start - start % pageSize();
  while (page < end) {
    size_t pages = 0;
    for (; pages < kPagesPerCall && page < end; ++pages, page += pageSize()) {
      remote[pages].iov_base = reinterpret_cast<void*>(std::max(page, start));
      remote[pages].iov_len = 1;
    }
    iovec local{bytes, pages};
    ssize_t done = readOwnMemory(&local, remote, pages);
    if (done == static_cast<ssize_t>(pages) && writeBack) {
      done = writeOwnMemory(&local, remote, pages);
    }
    if (done == static_cast<ssize_t>(pages)) continue;
    return isVmAccessRefused(done) ? PageProbe::Refused : PageProbe::Denied;
  }
  return PageProbe::Granted;
}

}  // namespace

namespace emulation {

// Copies sizeBytes at address into copy; false, without faulting, when any
// of them is not readable.
bool copyOwnMemory(const void* address, void* copy, size_t sizeBytes) {
  uintptr_t end = rangeEnd(address, sizeBytes);
  if (address == nullptr || end == 0) return false;
  if (!probesReadMemoryMap()) {
    iovec local{copy, sizeBytes};
    iovec remote{const_cast<void*>(address), sizeBytes};
    ssize_t read = readOwnMemory(&local, &remote, 1);
    if (read == static_cast<ssize_t>(sizeBytes)) return true;
    if (!isVmAccessRefused(read)) return false;
  }
  if (!mappingsGrant(reinterpret_cast<uintptr_t>(address), end, 0, 'r'))
    return false;
  std::memcpy(copy, address, sizeBytes);
  return true;
}

void resetProbeHooks() {
  memoryMapForced = false;
  hooks::refusePageCalls(0);
}

}  // namespace emulation

// Each piece is a run of pages found readable, scanned in place. A batch of
// pages is first offered to populatesForReading, which answers for all of
// them in one cheap call; where it fails, the pages are probed one byte
// each, many to a call: the kernel reads the probes in order and stops at
// the first page it cannot read, so the count it returns names that page
// exactly. The batch doubles as the scan goes, so that a short string is
// never probed far past its end.
bool detail::scanReadable(const void* text, PieceScan& scan) {
  if (text == nullptr) return false;
  constexpr size_t kMaxPagesPerCall = 256;
  unsigned char probed[kMaxPagesPerCall];
  iovec remote[kMaxPagesPerCall];
  const uintptr_t page = pageSize();
  uintptr_t at = reinterpret_cast<uintptr_t>(text);
  size_t batchPages = 1;
  for (;;) {
    const uintptr_t firstPage = at - at % page;
    // The page at the top of the address space would end at 0.
    if (firstPage + page < firstPage) return false;
    if (probesReadMemoryMap()) {
      const uintptr_t pageEnd = firstPage + page;
      if (!mappingsGrant(at, pageEnd, 0, 'r')) return false;
      if (scan.scan(reinterpret_cast<const unsigned char*>(at), pageEnd - at))
        return true;
      at = pageEnd;
      continue;
    }
    size_t pages = 0;
    for (uintptr_t probe = firstPage;
         pages < batchPages && probe + page > probe; ++pages, probe += page) {
      remote[pages].iov_base = reinterpret_cast<void*>(std::max(probe, at));
      remote[pages].iov_len = 1;
    }
    size_t readablePages = pages;
    if (!populatesForReading(firstPage, firstPage + pages * page)) {
      iovec local{probed, pages};
      const ssize_t done = readOwnMemory(&local, remote, pages);
      if (done < 0) {
        // Refused calls switch to the memory map; otherwise the first page
        // cannot be read.
        if (isVmAccessRefused(done)) continue;
        return false;
      }
      readablePages = static_cast<size_t>(done);
    }
    if (readablePages > 0) {
      const uintptr_t end = firstPage + readablePages * page;
      if (scan.scan(reinterpret_cast<const unsigned char*>(at), end - at))
        return true;
      at = end;
    }
    if (readablePages < pages) return false;
    batchPages = std::min(2 * batchPages, kMaxPagesPerCall);
  }
}

bool isReadable(const void* address, size_t sizeBytes) {
  if (sizeBytes == 0) return true;
  uintptr_t end = rangeEnd(address, sizeBytes);
  if (address == nullptr || end == 0) return false;
  uintptr_t start = reinterpret_cast<uintptr_t>(address);
  if (!probesReadMemoryMap()) {
    PageProbe probe = probePages(start, end, false);
    if (probe != PageProbe::Refused) return probe == PageProbe::Granted;
  }
  return mappingsGrant(start, end, 0, 'r');
}

bool isWritable(void* address, size_t sizeBytes) {
  if (sizeBytes == 0) return true;
  uintptr_t end = rangeEnd(address, sizeBytes);
  if (address == nullptr || end == 0) return false;
  uintptr_t start = reinterpret_cast<uintptr_t>(address);
  if (!probesReadMemoryMap()) {
    PageProbe probe = probePages(start, end, true);
    if (probe != PageProbe::Refused) return probe == PageProbe::Granted;
  }
  return mappingsGrant(start, end, 1, 'w');
}

namespace hooks {

void setProbesReadMemoryMap(bool readMemoryMap) {
  memoryMapForced = readMemoryMap;
}

void refusePageCalls(unsigned calls, Refusal refusal) {
  refusedCalls = calls;
  refusalError = refusal == Refusal::NotImplemented ? ENOSYS : EPERM;
  vmAccessUnavailable = false;
  populateUnavailable = false;
}

size_t testPageSize() { return pageSize(); }

void* allocateTestPages(size_t pageCount) {
  if (pageCount == 0 || pageCount > SIZE_MAX / pageSize()) return nullptr;
  void* pages = mmap(nullptr, pageCount * pageSize(), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

bool protectTestPages(void* firstPage, size_t pageCount, PageAccess access) {
  int protection = PROT_NONE;
  if (access == PageAccess::ReadWrite) protection = PROT_READ | PROT_WRITE;
  if (access == PageAccess::ReadOnly) protection = PROT_READ;
  return mprotect(firstPage, pageCount * pageSize(), protection) == 0;
}

void freeTestPages(void* firstPage, size_t pageCount) {
  if (firstPage != nullptr) munmap(firstPage, pageCount * pageSize());
}

}  // namespace hooks
}  // namespace platform
