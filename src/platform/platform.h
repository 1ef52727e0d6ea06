// The one interface to the operating system. platform_win32.cc implements it
// with the real Win32 calls; emulated/ is a strict Linux stand-in, one file
// per service. Hosts on Linux reach its global blocks only through the
// library's exports (see css_filter.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A movable global memory block, as the host allocates and frees it.
using GlobalHandle = void*;
// An open file of the host; kInvalidFileHandle selects memory output.
using FileHandle = void*;
// An opaque cursor; null is a valid "no cursor".
using CursorHandle = void*;

inline FileHandle const kInvalidFileHandle =
    reinterpret_cast<FileHandle>(~static_cast<uintptr_t>(0));

// Global memory. Blocks are movable; new bytes are zero-initialised.
// globalAlloc returns null on failure. globalReAlloc returns the (possibly
// new) handle, or null on failure, in which case the old block stays valid.
GlobalHandle globalAlloc(size_t sizeBytes);
GlobalHandle globalReAlloc(GlobalHandle block, size_t sizeBytes);
// The same for a caller that writes every byte it keeps: new bytes are left
// as they come, which saves clearing them. The emulation's strict checks
// fill them with a non-zero pattern instead.
GlobalHandle globalAllocUnfilled(size_t sizeBytes);
GlobalHandle globalReAllocUnfilled(GlobalHandle block, size_t sizeBytes);
// Returns the block's address, or null when it cannot be locked.
void* globalLock(GlobalHandle block);
// Returns true while the block stays locked by an outer lock.
bool globalUnlock(GlobalHandle block);
// Returns 0 for a null or invalid handle.
size_t globalSize(GlobalHandle block);
// Frees an unlocked block; null is ignored.
void globalFree(GlobalHandle block);

// File output at the file's current position. writeFile reports the bytes
// actually written through bytesWritten; false means the call failed.
bool writeFile(FileHandle file, const void* data, uint32_t sizeBytes,
               uint32_t* bytesWritten);
// Cuts the file at its current position.
bool truncateFileAtPosition(FileHandle file);

// Code-page conversion. With a null destination (or a capacity of 0) they
// return the units needed; otherwise the units written, or 0 on failure
// (including a destination that is too small). A source length of -1 means
// up to and including the terminating NUL.
enum class CodePage { ActiveAnsi, Utf8 };
int multiByteToWide(CodePage codePage, bool failOnInvalid, const char* source,
                    int sourceBytes, char16_t* destination,
                    int destinationUnits);
// Converts to the active ANSI code page; unmappable characters become the
// code page's default character.
int wideToAnsi(const char16_t* source, int sourceUnits, char* destination,
               int destinationBytes);

// The active ANSI code page's number: 1252, 932, 65001, ...
uint32_t activeAnsiCodePage();
// Makes codePage the process's active ANSI code page where a program may
// choose it: the Linux layer offers 874, 932, 936, 949, 950, 1250 to 1258
// and 65001 (UTF-8), and starts in 1252. On Windows the system's code page
// rules, and only that one is accepted. Returns false, changing nothing,
// for any other code page. Call it only while no conversion runs.
bool selectAnsiCodePage(uint32_t codePage);
// Sets leadBytes[b] for every byte b that opens a two-byte character in the
// active ANSI code page; none in single-byte code pages and in UTF-8.
void activeLeadBytes(bool (&leadBytes)[256]);

// Pointer probes: they look at page protection and never fault.
bool isReadable(const void* address, size_t sizeBytes);
bool isWritable(void* address, size_t sizeBytes);
// True when the text is readable up to and including its NUL; then
// *lengthUnits holds the units before the NUL.
bool isReadableString(const char* text, size_t* lengthUnits);
bool isReadableWideString(const char16_t* text, size_t* lengthUnits);

// Shows the wait cursor and returns the one that was current.
CursorHandle showWaitCursor();
void restoreCursor(CursorHandle previous);

// The system colour with a Windows colour index (0 to 30), as 0x00BBGGRR.
uint32_t systemColor(int colorIndex);

// Defined by the library; the platform's load entry calls it once, when the
// library is loaded and before any export can run.
void onLibraryLoad();

}  // namespace platform
