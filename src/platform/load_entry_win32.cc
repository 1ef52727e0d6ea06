// The DLL's load entry: builds the library's tables once, when the process
// attaches the DLL.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) platform::onLibraryLoad();
  return TRUE;
}
