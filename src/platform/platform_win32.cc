// The platform layer on Windows: thin calls into the real Win32 services,
// plus the test hooks, which count and fail what passes through this layer.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "platform/fault_hooks.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"
#include "platform/string_probe.h"

namespace platform {
namespace {

constexpr UINT kUtf8CodePage = CP_UTF8;

// Hook state of this copy of the layer. Jobs may run on several threads at
// once and count blocks and locks; the faults are armed by a test while no
// job runs.
struct HookState {
  detail::FaultHooks faults;
  // The counters are atomic because jobs on several threads change them. They cover blocks that
  // pass through allocateBlock and globalFree, and those of a module whose imports
  // redirectGlobalCalls has changed.
  std::atomic<size_t> liveBlocks = 0;
  std::atomic<size_t> outstandingLocks = 0;
  // A code page that tests put in place of the system's; 0 for none.
  UINT ansiCodePage = 0;
};
// Initialised at compile time, so code that runs during the start-up of other globals already
// finds valid counters and disarmed state.
constinit HookState hookState{};

bool injectGlobalFailure(unsigned call) {
  return hookState.faults.globalCallFails(call);
}

bool injectConversionFailure(unsigned call) {
  return hookState.faults.conversionFails(call);
}

// Yields CP_ACP, which the conversion calls resolve to the system's page themselves;
// hooks::activeCodePage returns the real number instead.
UINT ansiCodePage() {
  return hookState.ansiCodePage != 0 ? hookState.ansiCodePage : CP_ACP;
}

HANDLE toHandle(FileHandle file) { return static_cast<HANDLE>(file); }

// Range end, or 0 when the range wraps around the address space.
uintptr_t rangeEnd(const void* address, size_t sizeBytes) {
  uintptr_t start = reinterpret_cast<uintptr_t>(address);
  uintptr_t end = start + sizeBytes;
  // With 64-bit addresses, start 0xFFFFFFFFFFFFFFF0 plus 0x20 bytes gives 0x10, which is below
  // start, so the result is 0. A range that ends exactly at the top of the address space also
  // gives 0.
  return end < start ? 0 : end;
}

constexpr DWORD kReadableAccess =
    PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
    PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
// Write-copy pages count as writable: a write to one succeeds and goes to a private copy of the
// page.
constexpr DWORD kWritableAccess = PAGE_READWRITE | PAGE_WRITECOPY |
                                  PAGE_EXECUTE_READWRITE |
                                  PAGE_EXECUTE_WRITECOPY;

// The end of the region of pages around address that grant the access, or 0
// when the page holding address does not: uncommitted, guard and
// inaccessible pages grant nothing.
uintptr_t accessibleUntil(uintptr_t address, DWORD access) {
  MEMORY_BASIC_INFORMATION info;
  // The query only reads the system's records and never touches the page, so probing a bad address
  // cannot fault and a guard page keeps its guard.
  if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) == 0)
    return 0;
  if (info.State != MEM_COMMIT) return 0;
  // PAGE_GUARD is a modifier on top of an ordinary protection. A page with PAGE_READWRITE |
  // PAGE_GUARD would pass the mask test below, so it has to be turned away first.
  if ((info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) return 0;
  if ((info.Protect & access) == 0) return 0;
  // BaseAddress is address rounded down to its page, and RegionSize counts from there. For address
  // 0x12345 with base 0x12000 and size 0x3000 the end is 0x15000.
  uintptr_t end =
      reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  // An end that does not lie above address counts as no access. The loops in grantsAccess and
  // scanReadable rely on this: each step moves them forward, so they cannot spin.
  return end > address ? end : 0;
}

bool grantsAccess(const void* address, size_t sizeBytes, DWORD access) {
  // An empty range passes whatever the address, null included.
  if (sizeBytes == 0) return true;
  uintptr_t end = rangeEnd(address, sizeBytes);
  if (address == nullptr || end == 0) return false;
  // Walks region by region, since neighbouring pages may differ in protection. For 0x10800 to
  // 0x12800, a first region ending at 0x11000 leads to a second query at 0x11000; if that region
  // reaches 0x14000 the walk is done. The answer holds only as long as no other thread changes the
  // pages.
  for (uintptr_t at = reinterpret_cast<uintptr_t>(address); at < end;) {
    at = accessibleUntil(at, access);
    if (at == 0) return false;
  }
  return true;
}

// Stand-ins for the global memory calls of another module, which count what
// that module allocates and locks (countGlobalCallsOf).
HGLOBAL WINAPI countedGlobalAlloc(UINT flags, SIZE_T sizeBytes) {
  HGLOBAL block = GlobalAlloc(flags, sizeBytes);
  if (block != nullptr) ++hookState.liveBlocks;
  return block;
}

HGLOBAL WINAPI countedGlobalFree(HGLOBAL block) {
  HGLOBAL result = GlobalFree(block);
  // GlobalFree returns null on success and the handle on failure. The count stays at zero if the
  // module frees a block allocated before its imports were redirected; an unsigned decrement would
  // wrap.
  if (block != nullptr && result == nullptr && hookState.liveBlocks > 0)
    --hookState.liveBlocks;
  return result;
}

LPVOID WINAPI countedGlobalLock(HGLOBAL block) {
  LPVOID address = GlobalLock(block);
  if (address != nullptr) ++hookState.outstandingLocks;
  return address;
}

// Counts as globalUnlock does, and hands the module GlobalUnlock's own result.
BOOL WINAPI countedGlobalUnlock(HGLOBAL block) {
  SetLastError(NO_ERROR);
  BOOL stillLocked = GlobalUnlock(block);
  if ((stillLocked || GetLastError() == NO_ERROR) &&
      hookState.outstandingLocks > 0)
    --hookState.outstandingLocks;
  return stillLocked;
}

struct CountedCall {
  const char* name;
  // The stand-in's address, as an import slot holds it.
  ULONG_PTR replacement;
};
const CountedCall kCountedCalls[] = {
    {"GlobalAlloc", reinterpret_cast<ULONG_PTR>(&countedGlobalAlloc)},
    {"GlobalFree", reinterpret_cast<ULONG_PTR>(&countedGlobalFree)},
    {"GlobalLock", reinterpret_cast<ULONG_PTR>(&countedGlobalLock)},
    {"GlobalUnlock", reinterpret_cast<ULONG_PTR>(&countedGlobalUnlock)},
};

// Points the module's import slots of the counted calls at the stand-ins.
// The import directory names each imported function (or gives its ordinal)
// in a lookup table beside the table of addresses that the calls go through.
bool redirectGlobalCalls(HMODULE module) {
  // A module handle is the address at which the image is loaded, and the offsets in its headers
  // count from there.
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module without an import directory has nothing to redirect, which counts as success.
  if (imports.VirtualAddress == 0) return true;
  for (const auto* descriptor =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
               base + imports.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    // Without a lookup table the names are gone, because the loader has overwritten the slots with
    // addresses; such a descriptor is passed over.
    if (descriptor->OriginalFirstThunk == 0) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        base + descriptor->OriginalFirstThunk);
    auto* slots =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
    // Both tables run in step: entry n of names describes the function whose address is in entry n
    // of slots. A zero entry ends them.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
          base + names->u1.AddressOfData);
      for (const CountedCall& call : kCountedCalls) {
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name),
                        call.name) != 0)
          continue;
        DWORD previous = 0;
        // Import slots may sit in read-only pages, so the page is opened for the write and then
        // gets its old protection back. A failure here leaves the slots changed so far redirected.
        if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function,
                            PAGE_READWRITE, &previous))
          return false;
        // The name table is left alone, so a second pass over the same module finds the same slots
        // and stores the same addresses again.
        slots->u1.Function = call.replacement;
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, previous,
                       &previous);
      }
    }
  }
  return true;
}

GlobalHandle allocateBlock(size_t sizeBytes, UINT flags) {
  // The fault is consulted before the system call, so an injected failure allocates nothing and
  // leaves the count alone.
  if (injectGlobalFailure(hooks::kGlobalAlloc)) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | flags, sizeBytes);
  if (block != nullptr) ++hookState.liveBlocks;
  return block;
}

GlobalHandle resizeBlock(GlobalHandle block, size_t sizeBytes, UINT flags) {
  // The null test comes first, so a call with a null block does not use up a step of an armed
  // failure counter.
  if (block == nullptr || injectGlobalFailure(hooks::kGlobalReAlloc))
    return nullptr;
  // The live count stays as it is: a resized block is still one block, even under a new handle.
  // When the call fails the old block remains valid and the caller still owns it. GMEM_ZEROINIT
  // clears only the bytes added by growth.
  return GlobalReAlloc(static_cast<HGLOBAL>(block), sizeBytes,
                       GMEM_MOVEABLE | flags);
}

}  // namespace

// Hands out the very object that the calls here consult, so a fault armed through it takes effect
// in them.
detail::FaultHooks& detail::faultHooks() { return hookState.faults; }

GlobalHandle globalAlloc(size_t sizeBytes) {
  return allocateBlock(sizeBytes, GMEM_ZEROINIT);
}

GlobalHandle globalAllocUnfilled(size_t sizeBytes) {
  return allocateBlock(sizeBytes, 0);
}

GlobalHandle globalReAlloc(GlobalHandle block, size_t sizeBytes) {
  return resizeBlock(block, sizeBytes, GMEM_ZEROINIT);
}

GlobalHandle globalReAllocUnfilled(GlobalHandle block, size_t sizeBytes) {
  return resizeBlock(block, sizeBytes, 0);
}

void* globalLock(GlobalHandle block) {
  if (block == nullptr || injectGlobalFailure(hooks::kGlobalLock))
    return nullptr;
  void* address = GlobalLock(static_cast<HGLOBAL>(block));
  if (address != nullptr) ++hookState.outstandingLocks;
  return address;
}

bool globalUnlock(GlobalHandle block) {
  if (block == nullptr) return false;
  // A zero result means either "now unlocked" or a failure; only the last
  // error tells them apart.
  SetLastError(NO_ERROR);
  BOOL stillLocked = GlobalUnlock(static_cast<HGLOBAL>(block));
  // For a block locked twice, the first unlock returns nonzero and takes the count from 2 to 1;
  // the second returns zero with NO_ERROR and takes it to 0. A further unlock sets an error and
  // leaves the count alone. The caller gets false both for the last unlock and for a failure.
  if ((stillLocked || GetLastError() == NO_ERROR) &&
      hookState.outstandingLocks > 0)
    --hookState.outstandingLocks;
  return stillLocked != FALSE;
}

size_t globalSize(GlobalHandle block) {
  if (block == nullptr) return 0;
  // The size may exceed what was asked for, as the system can round an allocation up.
  return GlobalSize(static_cast<HGLOBAL>(block));
}

void globalFree(GlobalHandle block) {
  if (block == nullptr) return;
  // Only a successful free lowers the count, so a block the system refuses to free still shows as
  // live.
  if (GlobalFree(static_cast<HGLOBAL>(block)) == nullptr &&
      hookState.liveBlocks > 0)
    --hookState.liveBlocks;
}

bool writeFile(FileHandle file, const void* data, uint32_t sizeBytes,
               uint32_t* bytesWritten) {
  // Cleared up front so that the injected failure, which returns before any write, still reports
  // zero bytes.
  if (bytesWritten != nullptr) *bytesWritten = 0;
  DWORD toWrite = sizeBytes;
  if (hookState.faults.writeFails()) {
    if (hookState.faults.writeFault == hooks::WriteFault::Fail) return false;
    // A short write of 10 bytes writes 9 and still returns true, so only bytesWritten reveals it.
    // An empty write stays empty, as 0 - 1 would wrap to a huge size.
    if (toWrite > 0) --toWrite;
  }
  DWORD written = 0;
  BOOL succeeded = WriteFile(toHandle(file), data, toWrite, &written, nullptr);
  if (bytesWritten != nullptr) *bytesWritten = written;
  return succeeded != FALSE;
}

bool truncateFileAtPosition(FileHandle file) {
  // The file's current position becomes its end, so the caller has to move there first.
  return SetEndOfFile(toHandle(file)) != FALSE;
}

int multiByteToWide(CodePage codePage, bool failOnInvalid, const char* source,
                    int sourceBytes, char16_t* destination,
                    int destinationUnits) {
  if (injectConversionFailure(codePage == CodePage::Utf8 ? hooks::kUtf8ToWide
                                                         : hooks::kAnsiToWide))
    return 0;
  UINT windowsCodePage =
      codePage == CodePage::Utf8 ? kUtf8CodePage : ansiCodePage();
  DWORD flags = failOnInvalid ? MB_ERR_INVALID_CHARS : 0;
  // A null destination turns the call into a size query, whatever size the caller passed; the
  // result is then the number of units needed.
  if (destination == nullptr) destinationUnits = 0;
  return MultiByteToWideChar(windowsCodePage, flags, source, sourceBytes,
                             reinterpret_cast<LPWSTR>(destination),
                             destinationUnits);
}

int wideToAnsi(const char16_t* source, int sourceUnits, char* destination,
               int destinationBytes) {
  if (injectConversionFailure(hooks::kWideToAnsi)) return 0;
  if (destination == nullptr) destinationBytes = 0;
  // With null for the last two arguments, characters the code page lacks become the system's
  // default character, and the caller is not told.
  return WideCharToMultiByte(ansiCodePage(), 0,
                             reinterpret_cast<LPCWSTR>(source), sourceUnits,
                             destination, destinationBytes, nullptr, nullptr);
}

uint32_t activeAnsiCodePage() { return hooks::activeCodePage(); }

bool selectAnsiCodePage(uint32_t codePage) { return codePage == GetACP(); }

void activeLeadBytes(bool (&leadBytes)[256]) {
  // Cleared before the query, so if that fails every byte counts as a single-byte character.
  std::fill(std::begin(leadBytes), std::end(leadBytes), false);
  CPINFO info;
  if (GetCPInfo(ansiCodePage(), &info) == FALSE) return;
  // LeadByte holds inclusive ranges of byte pairs, ended by a pair of zeros.
  for (size_t at = 0; at + 1 < MAX_LEADBYTES && info.LeadByte[at] != 0;
       at += 2) {
    // Code page 932, for example, lists 0x81 to 0x9F and 0xE0 to 0xFC. The counter is wider than a
    // byte, so a range that ends at 0xFF would still finish.
    for (unsigned byte = info.LeadByte[at]; byte <= info.LeadByte[at + 1];
         ++byte)
      leadBytes[byte] = true;
  }
}

// Each piece is a region of pages that the system reports readable, checked
// before it is read.
bool detail::scanReadable(const void* text, PieceScan& scan) {
  if (text == nullptr) return false;
  for (uintptr_t at = reinterpret_cast<uintptr_t>(text);;) {
    uintptr_t end = accessibleUntil(at, kReadableAccess);
    if (end == 0) return false;
    // The piece runs from at to the end of its region. The next region is queried only if the scan
    // found no end in this one, so memory behind the terminator's region need not be readable.
    if (scan.scan(reinterpret_cast<const unsigned char*>(at), end - at))
      return true;
    at = end;
  }
}

bool isReadable(const void* address, size_t sizeBytes) {
  return grantsAccess(address, sizeBytes, kReadableAccess);
}

bool isWritable(void* address, size_t sizeBytes) {
  return grantsAccess(address, sizeBytes, kWritableAccess);
}

CursorHandle showWaitCursor() {
  // The returned cursor is the one shown before, meant for restoreCursor. The wait cursor is a
  // shared system resource and must not be destroyed.
  return SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void restoreCursor(CursorHandle previous) {
  // Null is a valid value here: it stands for no cursor and hides the pointer.
  SetCursor(static_cast<HCURSOR>(previous));
}

uint32_t systemColor(int colorIndex) { return GetSysColor(colorIndex); }

namespace hooks {

bool setActiveCodePage(unsigned codePage) {
  // The system's own page is stored as 0, which drops any override. A page that is not installed
  // is refused below and leaves the earlier choice in force.
  if (codePage == GetACP()) {
    hookState.ansiCodePage = 0;
    return true;
  }
  if (!IsValidCodePage(codePage)) return false;
  hookState.ansiCodePage = codePage;
  return true;
}

unsigned activeCodePage() {
  return hookState.ansiCodePage != 0 ? hookState.ansiCodePage : GetACP();
}

size_t liveGlobalBlocks() { return hookState.liveBlocks; }

size_t outstandingLocks() { return hookState.outstandingLocks; }

bool countGlobalCallsOf(const void* addressInLibrary) {
  HMODULE module = nullptr;
  // With the from-address flag the name parameter is taken as an address inside the module. The
  // reference count stays unchanged, so there is nothing to release, but the library must stay
  // loaded during the call.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(addressInLibrary), &module))
    return false;
  return redirectGlobalCalls(module);
}

CursorHandle currentCursor() { return GetCursor(); }

void setStrictChecks(bool) {}

void setBlocksMove(bool) {}

void setDistinctSystemColors(bool) {}

void setProbesReadMemoryMap(bool) {}

void refusePageCalls(unsigned, Refusal) {}

size_t testPageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

void* allocateTestPages(size_t pageCount) {
  // The division keeps the multiplication below from overflowing.
  if (pageCount == 0 || pageCount > SIZE_MAX / testPageSize()) return nullptr;
  return VirtualAlloc(nullptr, pageCount * testPageSize(),
                      MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

bool protectTestPages(void* firstPage, size_t pageCount, PageAccess access) {
  DWORD protection = PAGE_NOACCESS;
  if (access == PageAccess::ReadWrite) protection = PAGE_READWRITE;
  if (access == PageAccess::ReadOnly) protection = PAGE_READONLY;
  // The first access to a guard page raises an exception and removes the guard, so a test that
  // touches one must protect it again.
  if (access == PageAccess::Guard) protection = PAGE_READWRITE | PAGE_GUARD;
  DWORD previous = 0;
  return VirtualProtect(firstPage, pageCount * testPageSize(), protection,
                        &previous) != FALSE;
}

void freeTestPages(void* firstPage, size_t) {
  // MEM_RELEASE takes size 0 and the exact address that VirtualAlloc returned, and frees the whole
  // allocation; the page count is therefore not used.
  if (firstPage != nullptr) VirtualFree(firstPage, 0, MEM_RELEASE);
}

void resetHooks() {
  hookState.faults = detail::FaultHooks{};
  hookState.ansiCodePage = 0;
}

}  // namespace hooks
}  // namespace platform
