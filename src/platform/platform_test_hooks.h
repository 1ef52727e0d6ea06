// Fault injection and bookkeeping for tests of code that uses the platform
// layer. Both backends implement it, so the same test can inject faults
// natively and under Wine. Production code never calls these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform::hooks {

// Which global block calls a failure counter counts; combine with |.
inline constexpr unsigned kGlobalAlloc = 1;
inline constexpr unsigned kGlobalReAlloc = 2;
inline constexpr unsigned kGlobalLock = 4;
inline constexpr unsigned kAnyGlobalCall =
    kGlobalAlloc | kGlobalReAlloc | kGlobalLock;

// Makes the callNumber-th counted global block call from now on fail (1 is
// the next one): globalAlloc and globalReAlloc return null (the old block
// stays valid), globalLock returns null without taking a lock. The hook
// disarms after firing; 0 disarms it at once.
void failGlobalCall(unsigned callNumber,
                    unsigned countedCalls = kAnyGlobalCall);

// What the injected writeFile fault does.
enum class WriteFault {
  Fail,   // returns false and writes nothing
  Short,  // writes all but the last byte and returns true
};
// Makes the callNumber-th writeFile call from now on misbehave (1 is the
// next one); the hook disarms after firing, 0 disarms it at once.
void failWriteFile(unsigned callNumber, WriteFault fault = WriteFault::Fail);

// Which code-page conversions a failure counter counts; combine with |.
inline constexpr unsigned kAnsiToWide = 1;  // multiByteToWide, active code page
inline constexpr unsigned kUtf8ToWide = 2;  // multiByteToWide, UTF-8
inline constexpr unsigned kWideToAnsi = 4;
inline constexpr unsigned kAnyConversion =
    kAnsiToWide | kUtf8ToWide | kWideToAnsi;

// Makes the callNumber-th counted conversion call from now on fail (1 is the
// next one), calls that only ask for the size included: it returns 0 and
// writes nothing, as the converter does when it gives up. The hook disarms
// after firing; 0 disarms it at once.
void failConversion(unsigned callNumber,
                    unsigned countedCalls = kAnyConversion);

// Selects the active ANSI code page of the layer's conversions: in the
// emulation any code page that selectAnsiCodePage offers, on Windows any
// installed code page, used in place of the system's. Returns false for a
// code page that is not supported.
bool setActiveCodePage(unsigned codePage);
unsigned activeCodePage();

// Global blocks allocated and not yet freed, and locks taken and not yet
// released. The emulation counts every block in the process; on Windows only
// what went through this copy of the layer is counted.
size_t liveGlobalBlocks();
size_t outstandingLocks();

// Makes the global block calls of a library loaded into the process count
// in liveGlobalBlocks and outstandingLocks as well, so that a host-side test
// sees what the library leaves behind; addressInLibrary is any address
// inside it, such as an export. On Windows the library's imports of the
// global memory calls are redirected through counting wrappers; the
// emulation counts every block in the process already. False when the
// imports cannot be changed.
bool countGlobalCallsOf(const void* addressInLibrary);

// The current cursor, for tests that check that a call restored it.
CursorHandle currentCursor();

// With true, the emulation makes misuse of global blocks visible at a cost
// that Windows does not have: block data moves to a fresh place on the last
// unlock, an unlocked resize hands out a new handle, and freed data is
// filled with a pattern, so that a stale pointer or handle is caught. Off by
// default, as the shipped library runs; the test programs and fuzz targets
// switch it on. resetHooks leaves it as it is. No effect on Windows.
void setStrictChecks(bool strict);

// With true, the emulation gives every system colour index a value of its
// own (Windows repeats values, such as black for several kinds of text), so
// that a test sees which index a colour came from. Set it before anything
// reads the system colours: tables built from them keep the values they
// read. resetHooks leaves it as it is. No effect on Windows.
void setDistinctSystemColors(bool distinct);

// With false, strict checks keep block data in place on the last unlock.
// No effect on Windows.
void setBlocksMove(bool blocksMove);

// With true, the emulation's probes read the process's memory map instead of
// touching the pages, as they do where the system refuses the page calls.
// No effect on Windows.
void setProbesReadMemoryMap(bool readMemoryMap);

// The page calls of the emulation's probes that the system can refuse;
// combine with |.
inline constexpr unsigned kPopulateCall = 1;   // madvise's populate advice
inline constexpr unsigned kVmAccessCalls = 2;  // process_vm_readv and _writev
// How the system refuses them: as a sandbox does, or as a kernel without them.
enum class Refusal { NotPermitted, NotImplemented };
// Makes the system refuse the given page calls from now on (0 gives them
// back), so that the emulation's probes take the ways they take where it
// does: without the populate advice they probe page by page, without the
// process calls they read the memory map. What the probes learnt of the
// system before is forgotten. resetHooks gives every call back. No effect
// on Windows.
void refusePageCalls(unsigned calls, Refusal refusal = Refusal::NotPermitted);

// Pages with chosen protections, for tests of the pointer probes. Guard pages
// are real guard pages on Windows and inaccessible pages elsewhere.
enum class PageAccess { ReadWrite, ReadOnly, NoAccess, Guard };
size_t testPageSize();
// Returns pageCount read-write pages, or null.
void* allocateTestPages(size_t pageCount);
bool protectTestPages(void* firstPage, size_t pageCount, PageAccess access);
void freeTestPages(void* firstPage, size_t pageCount);

// Disarms every fault, restores code page 1252 (the system's on Windows)
// and moving blocks. The counters are not reset: they describe live blocks.
void resetHooks();

}  // namespace platform::hooks
