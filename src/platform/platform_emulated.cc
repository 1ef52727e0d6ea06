// The platform layer on Linux: a strict emulation of the Windows services the
// filter uses. It is stricter than Windows on purpose (block data moves,
// freed memory is poisoned, misuse aborts with a message), because the
// sanitizers run only here and misuse must show up before it reaches Windows.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_test_hooks.h"
#include "platform/string_probe.h"

namespace platform {
namespace {

// Every copy of this layer in a process (the one linked into a host program
// and the one inside the shared library) shares one state record, so that
// hooks, counters and the cursor set through one copy are seen by the other.
// An executable exports its record under this name; a copy that finds no
// exported record uses its own.
constexpr const char* kSharedStateSymbol = "filterEmulatedPlatformState";
constexpr uint64_t kStateMagic = 0x46494C5453544154;  // layout version 1

constexpr uint64_t kLiveBlockMagic = 0x424C4F434B4C4956;
constexpr uint64_t kFreedBlockMagic = 0x424C4F434B444541;
constexpr unsigned char kFreedFill = 0xDD;
// Freed block headers stay allocated (marked freed) for a while, so that a
// double free or a stale handle is reported instead of reading reused memory.
constexpr size_t kRetiredHeaderSlots = 256;
// Larger requests fail as an exhausted heap would.
constexpr size_t kMaxBlockBytes = size_t{1} << 31;

constexpr unsigned kDefaultCodePage = 1252;
constexpr unsigned kUtf8CodePage = 65001;

// Stand-ins for cursor handles; the values only need to differ.
constexpr uintptr_t kArrowCursor = 0x10001;
constexpr uintptr_t kWaitCursor = 0x10003;

}  // namespace

// Named rather than file-local: the shared record has external linkage.
namespace emulation {

// A global memory handle points at its header; the data lives apart so that
// it can move. Allocated with the C heap because any copy of the layer may
// free a block that another copy made.
struct BlockHeader {
  uint64_t magic;
  size_t sizeBytes;
  unsigned lockCount;
  unsigned char* data;
};

// The counters, the cursor and the retired headers change on every job, and
// jobs may run on several threads at once; the hooks are set by a test
// while no job runs.
struct SharedState {
  uint64_t magic = kStateMagic;
  std::atomic<size_t> liveBlocks = 0;
  std::atomic<size_t> outstandingLocks = 0;
  unsigned globalFailCountdown = 0;
  unsigned globalFailCalls = hooks::kAnyGlobalCall;
  unsigned writeFailCountdown = 0;
  hooks::WriteFault writeFault = hooks::WriteFault::Fail;
  unsigned codePage = kDefaultCodePage;
  bool blocksMove = true;
  std::atomic<uintptr_t> cursor = kArrowCursor;
  std::atomic<BlockHeader*> retiredHeaders[kRetiredHeaderSlots] = {};
  std::atomic<size_t> nextRetiredSlot = 0;
};

}  // namespace emulation
}  // namespace platform

// Constant-initialised, so it is usable before any constructor runs.
extern "C" {
__attribute__((
    visibility("default"))) constinit platform::emulation::SharedState
    filterEmulatedPlatformState{};
}

namespace platform {
namespace {

using emulation::BlockHeader;
using emulation::SharedState;

[[noreturn]] void failCheck(const char* operation, const char* message) {
  std::fprintf(stderr, "platform emulation: %s: %s\n", operation, message);
  std::fflush(stderr);
  std::abort();
}

SharedState& state() {
  static SharedState* const shared = [] {
    auto* found =
        static_cast<SharedState*>(dlsym(RTLD_DEFAULT, kSharedStateSymbol));
    if (found != nullptr && found->magic == kStateMagic) return found;
    return &filterEmulatedPlatformState;
  }();
  return *shared;
}

// Counts one global block call against the armed failure; true means fail.
bool injectGlobalFailure(unsigned call) {
  SharedState& shared = state();
  if (shared.globalFailCountdown == 0 || (shared.globalFailCalls & call) == 0)
    return false;
  return --shared.globalFailCountdown == 0;
}

size_t pageSize() {
  static const size_t size = [] {
    long reported = sysconf(_SC_PAGESIZE);
    return reported > 0 ? static_cast<size_t>(reported) : size_t{4096};
  }();
  return size;
}

// process_vm_readv and process_vm_writev on the own process touch memory
// without faulting; where they are not allowed, /proc/self/maps answers.
std::atomic<bool> vmAccessUnavailable = false;
// Set by a test to run the memory-map path anyway.
bool memoryMapForced = false;

bool probesReadMemoryMap() { return vmAccessUnavailable || memoryMapForced; }

bool isVmAccessRefused(ssize_t result) {
  if (result < 0 && (errno == ENOSYS || errno == EPERM)) {
    vmAccessUnavailable = true;
  }
  return vmAccessUnavailable;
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
    ssize_t done = process_vm_readv(getpid(), &local, 1, remote, pages, 0);
    if (done == static_cast<ssize_t>(pages) && writeBack) {
      done = process_vm_writev(getpid(), &local, 1, remote, pages, 0);
    }
    if (done == static_cast<ssize_t>(pages)) continue;
    return isVmAccessRefused(done) ? PageProbe::Refused : PageProbe::Denied;
  }
  return PageProbe::Granted;
}

// Copies sizeBytes at address into copy; false, without faulting, when any
// of them is not readable.
bool copyOwnMemory(const void* address, void* copy, size_t sizeBytes) {
  uintptr_t end = rangeEnd(address, sizeBytes);
  if (address == nullptr || end == 0) return false;
  if (!probesReadMemoryMap()) {
    iovec local{copy, sizeBytes};
    iovec remote{const_cast<void*>(address), sizeBytes};
    ssize_t read = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (read == static_cast<ssize_t>(sizeBytes)) return true;
    if (!isVmAccessRefused(read)) return false;
  }
  if (!mappingsGrant(reinterpret_cast<uintptr_t>(address), end, 0, 'r'))
    return false;
  std::memcpy(copy, address, sizeBytes);
  return true;
}

// Calls scan on consecutive readable pieces of the memory starting at text,
// each within one page, until scan returns true (then the result is true) or
// a piece is not readable (false).
template <typename Scan>
bool scanReadable(const void* text, Scan scan) {
  if (text == nullptr) return false;
  unsigned char copy[4096];
  uintptr_t at = reinterpret_cast<uintptr_t>(text);
  for (;;) {
    size_t toPageEnd = pageSize() - (at % pageSize());
    size_t pieceBytes = std::min(toPageEnd, sizeof copy);
    if (at + pieceBytes < at) return false;
    if (!copyOwnMemory(reinterpret_cast<const void*>(at), copy, pieceBytes))
      return false;
    if (scan(copy, pieceBytes)) return true;
    at += pieceBytes;
  }
}

BlockHeader* headerOf(GlobalHandle block, const char* operation) {
  // Any value may arrive as a handle; read it without trusting it.
  BlockHeader copy;
  if (!copyOwnMemory(block, &copy, sizeof copy)) return nullptr;
  if (copy.magic == kFreedBlockMagic)
    failCheck(operation, "block already freed");
  if (copy.magic != kLiveBlockMagic) return nullptr;
  return static_cast<BlockHeader*>(block);
}

void poisonAndFree(unsigned char* data, size_t sizeBytes) {
  if (data == nullptr) return;
  std::memset(data, kFreedFill, sizeBytes);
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
  if (!state().blocksMove || header->data == nullptr) return;
  auto* moved = static_cast<unsigned char*>(std::malloc(header->sizeBytes));
  if (moved == nullptr) return;
  std::memcpy(moved, header->data, header->sizeBytes);
  poisonAndFree(header->data, header->sizeBytes);
  header->data = moved;
}

// Windows-1252 characters of the bytes 0x80 to 0x9F. The five bytes that the
// code page leaves undefined map to the C1 control of the same value, as
// Windows maps them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr char kAnsiDefaultChar = '?';

int cp1252Byte(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  for (int index = 0; index < 32; ++index) {
    if (kCp1252High[index] == unit) return 0x80 + index;
  }
  return -1;
}

// Trailing bytes that a UTF-8 lead byte announces; 0 for bytes that cannot
// lead (continuation bytes, the overlong leads C0 and C1, F5 to FF).
constexpr int trailingBytesOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Decodes one UTF-8 sequence at text[*at] (a byte of 0x80 or above) and
// advances *at. Returns the code point, or -1 for an invalid sequence. What
// one invalid sequence swallows follows Windows: a sequence cut short by the
// end of the text takes the rest of the text; otherwise the bytes up to the
// one that proves it invalid (an overlong form, a surrogate or a value above
// U+10FFFF is proven by the first trailing byte).
long decodeUtf8Sequence(const unsigned char* text, size_t sizeBytes,
                        size_t* at) {
  unsigned char lead = text[*at];
  int trailing = trailingBytesOf(lead);
  ++*at;
  if (trailing == 0) return -1;
  if (static_cast<size_t>(trailing) > sizeBytes - *at) {
    *at = sizeBytes;
    return -1;
  }
  constexpr unsigned char kLeadMasks[4] = {0x7F, 0x1F, 0x0F, 0x07};
  long codePoint = lead & kLeadMasks[trailing];
  for (int index = 0; index < trailing; ++index) {
    unsigned char next = text[*at];
    if ((next & 0xC0) != 0x80) return -1;
    codePoint = (codePoint << 6) | (next & 0x3F);
    ++*at;
    if (index != 0) continue;
    // The first trailing byte settles whether the sequence can be valid.
    constexpr long kMinimumPrefix[4] = {0, 0, 0x20, 0x10};
    if (codePoint < kMinimumPrefix[trailing]) return -1;
    if (trailing == 2 && codePoint >= (0xD800 >> 6) &&
        codePoint <= (0xDFFF >> 6))
      return -1;
    if (trailing == 3 && codePoint >= (0x110000 >> 12)) return -1;
  }
  return codePoint;
}

// Decodes UTF-8 into UTF-16 units passed to emit. An invalid sequence fails
// when failOnInvalid is set and otherwise becomes one U+FFFD.
template <typename Emit>
bool decodeUtf8(const unsigned char* text, size_t sizeBytes, bool failOnInvalid,
                Emit emit) {
  size_t at = 0;
  while (at < sizeBytes) {
    if (text[at] < 0x80) {
      emit(static_cast<char16_t>(text[at]));
      ++at;
      continue;
    }
    long codePoint = decodeUtf8Sequence(text, sizeBytes, &at);
    if (codePoint < 0) {
      if (failOnInvalid) return false;
      emit(kReplacementCharacter);
    } else if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      emit(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
      emit(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
      emit(static_cast<char16_t>(codePoint));
    }
  }
  return true;
}

// Encodes UTF-16 as UTF-8 bytes passed to emit; an unpaired surrogate
// becomes U+FFFD.
template <typename Emit>
void encodeUtf8(const char16_t* text, size_t units, Emit emit) {
  for (size_t at = 0; at < units; ++at) {
    char32_t codePoint = text[at];
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < units &&
        text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
      codePoint =
          0x10000 + ((codePoint - 0xD800) << 10) + (text[at + 1] - 0xDC00);
      ++at;
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      codePoint = kReplacementCharacter;
    }
    if (codePoint < 0x80) {
      emit(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
      emit(static_cast<char>(0xC0 | (codePoint >> 6)));
      emit(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
      emit(static_cast<char>(0xE0 | (codePoint >> 12)));
      emit(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      emit(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
      emit(static_cast<char>(0xF0 | (codePoint >> 18)));
      emit(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
      emit(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      emit(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
  }
}

// Resolves a source length of -1 (up to and including the NUL); returns
// false for lengths that Windows rejects.
template <typename Unit>
bool sourceLength(const Unit* source, int sourceUnits, size_t* length) {
  if (source == nullptr || sourceUnits == 0 || sourceUnits < -1) return false;
  if (sourceUnits > 0) {
    *length = static_cast<size_t>(sourceUnits);
    return true;
  }
  size_t units = 0;
  while (source[units] != 0) ++units;
  *length = units + 1;
  return true;
}

// Runs a conversion twice when needed: once to size, once to write. produce
// calls its sink for each output unit and returns false on invalid input.
template <typename Unit, typename Produce>
int convert(Unit* destination, int destinationUnits, Produce produce) {
  size_t needed = 0;
  if (!produce([&needed](Unit) { ++needed; })) return 0;
  if (needed > static_cast<size_t>(INT32_MAX)) return 0;
  if (destination == nullptr || destinationUnits <= 0)
    return static_cast<int>(needed);
  if (needed > static_cast<size_t>(destinationUnits)) return 0;
  size_t at = 0;
  produce([&](Unit unit) { destination[at++] = unit; });
  return static_cast<int>(needed);
}

// The default Windows system colours, indices 0 to 30, as 0x00BBGGRR.
constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}
constexpr uint32_t kSystemColors[31] = {
    rgb(200, 200, 200),  // 0 scroll bar
    rgb(0, 0, 0),        // 1 desktop background
    rgb(153, 180, 209),  // 2 active caption
    rgb(191, 205, 219),  // 3 inactive caption
    rgb(240, 240, 240),  // 4 menu
    rgb(255, 255, 255),  // 5 window
    rgb(100, 100, 100),  // 6 window frame
    rgb(0, 0, 0),        // 7 menu text
    rgb(0, 0, 0),        // 8 window text
    rgb(0, 0, 0),        // 9 caption text
    rgb(180, 180, 180),  // 10 active border
    rgb(244, 247, 252),  // 11 inactive border
    rgb(171, 171, 171),  // 12 application workspace
    rgb(0, 120, 215),    // 13 highlight
    rgb(255, 255, 255),  // 14 highlight text
    rgb(240, 240, 240),  // 15 button face
    rgb(160, 160, 160),  // 16 button shadow
    rgb(109, 109, 109),  // 17 grey text
    rgb(0, 0, 0),        // 18 button text
    rgb(0, 0, 0),        // 19 inactive caption text
    rgb(255, 255, 255),  // 20 button highlight
    rgb(105, 105, 105),  // 21 3D dark shadow
    rgb(227, 227, 227),  // 22 3D light
    rgb(0, 0, 0),        // 23 tooltip text
    rgb(255, 255, 225),  // 24 tooltip background
    rgb(0, 0, 0),        // 25 unused
    rgb(0, 102, 204),    // 26 hot-tracked item
    rgb(185, 209, 234),  // 27 active caption gradient
    rgb(215, 228, 242),  // 28 inactive caption gradient
    rgb(0, 120, 215),    // 29 menu highlight
    rgb(240, 240, 240),  // 30 menu bar
};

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

bool writeFile(FileHandle file, const void* data, uint32_t sizeBytes,
               uint32_t* bytesWritten) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(file));
  if (file == kInvalidFileHandle || fd < 0) return false;
  if (sizeBytes > 0 && data == nullptr) return false;
  size_t toWrite = sizeBytes;
  SharedState& shared = state();
  if (shared.writeFailCountdown != 0 && --shared.writeFailCountdown == 0) {
    if (shared.writeFault == hooks::WriteFault::Fail) return false;
    if (toWrite > 0) --toWrite;
  }
  size_t written = 0;
  while (written < toWrite) {
    ssize_t result =
        write(fd, static_cast<const char*>(data) + written, toWrite - written);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) {
      if (bytesWritten != nullptr)
        *bytesWritten = static_cast<uint32_t>(written);
      return false;
    }
    written += static_cast<size_t>(result);
  }
  if (bytesWritten != nullptr) *bytesWritten = static_cast<uint32_t>(written);
  return true;
}

bool truncateFileAtPosition(FileHandle file) {
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(file));
  if (file == kInvalidFileHandle || fd < 0) return false;
  off_t position = lseek(fd, 0, SEEK_CUR);
  return position >= 0 && ftruncate(fd, position) == 0;
}

int multiByteToWide(CodePage codePage, bool failOnInvalid, const char* source,
                    int sourceBytes, char16_t* destination,
                    int destinationUnits) {
  size_t length = 0;
  if (!sourceLength(source, sourceBytes, &length)) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(source);
  bool utf8 = codePage == CodePage::Utf8 || state().codePage == kUtf8CodePage;
  return convert(destination, destinationUnits, [&](auto emit) {
    if (utf8) return decodeUtf8(bytes, length, failOnInvalid, emit);
    for (size_t at = 0; at < length; ++at) {
      unsigned char byte = bytes[at];
      emit(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80]
                                       : static_cast<char16_t>(byte));
    }
    return true;
  });
}

int wideToAnsi(const char16_t* source, int sourceUnits, char* destination,
               int destinationBytes) {
  size_t length = 0;
  if (!sourceLength(source, sourceUnits, &length)) return 0;
  bool utf8 = state().codePage == kUtf8CodePage;
  return convert(destination, destinationBytes, [&](auto emit) {
    if (utf8) {
      encodeUtf8(source, length, emit);
      return true;
    }
    for (size_t at = 0; at < length; ++at) {
      int byte = cp1252Byte(source[at]);
      emit(byte < 0 ? kAnsiDefaultChar : static_cast<char>(byte));
    }
    return true;
  });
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

// The page walk is a template of this file; a generic lambda hands it over.
constexpr auto kScanReadable = [](const void* text, auto scan) {
  return scanReadable(text, scan);
};

bool isReadableString(const char* text, size_t* lengthUnits) {
  return detail::measureReadableString(kScanReadable, text, 1, lengthUnits);
}

bool isReadableWideString(const char16_t* text, size_t* lengthUnits) {
  return detail::measureReadableString(kScanReadable, text, 2, lengthUnits);
}

CursorHandle showWaitCursor() {
  return reinterpret_cast<CursorHandle>(state().cursor.exchange(kWaitCursor));
}

void restoreCursor(CursorHandle previous) {
  state().cursor = reinterpret_cast<uintptr_t>(previous);
}

uint32_t systemColor(int colorIndex) {
  if (colorIndex < 0 || colorIndex > 30) return 0;
  return kSystemColors[colorIndex];
}

namespace hooks {

void failGlobalCall(unsigned callNumber, unsigned countedCalls) {
  SharedState& shared = state();
  shared.globalFailCountdown = callNumber;
  shared.globalFailCalls = countedCalls;
}

void failWriteFile(unsigned callNumber, WriteFault fault) {
  SharedState& shared = state();
  shared.writeFailCountdown = callNumber;
  shared.writeFault = fault;
}

bool setActiveCodePage(unsigned codePage) {
  if (codePage != kDefaultCodePage && codePage != kUtf8CodePage) return false;
  state().codePage = codePage;
  return true;
}

unsigned activeCodePage() { return state().codePage; }

size_t liveGlobalBlocks() { return state().liveBlocks; }

size_t outstandingLocks() { return state().outstandingLocks; }

CursorHandle currentCursor() {
  return reinterpret_cast<CursorHandle>(state().cursor.load());
}

void setBlocksMove(bool blocksMove) { state().blocksMove = blocksMove; }

void setProbesReadMemoryMap(bool readMemoryMap) {
  memoryMapForced = readMemoryMap;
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

void resetHooks() {
  SharedState& shared = state();
  shared.globalFailCountdown = 0;
  shared.globalFailCalls = kAnyGlobalCall;
  shared.writeFailCountdown = 0;
  shared.writeFault = WriteFault::Fail;
  shared.codePage = kDefaultCodePage;
  shared.blocksMove = true;
  memoryMapForced = false;
}

}  // namespace hooks
}  // namespace platform
