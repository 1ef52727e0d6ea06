// The DLL's load entry: builds the library's tables once, when the process
// attaches the DLL, and gives back the heap's kept regions when the DLL is
// unloaded while the process goes on.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/library_heap.h"
#include "platform/platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) platform::onLibraryLoad();
  // At process exit (reserved set) the system takes all memory back anyway.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    platform::releaseKeptRegions();
  }
  return TRUE;
}
