// HostLibrary on Windows, through the system loader.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "host/host_library.h"

namespace {

HMODULE toModule(void* handle) { return static_cast<HMODULE>(handle); }

}  // namespace

bool HostLibrary::load(const std::string& path) {
  unload();
  // The A variant reads path in the process's ANSI code page; a bare file name goes through the
  // system's search order.
  handle = LoadLibraryA(path.c_str());
  return handle != nullptr;
}

HostLibrary::Function HostLibrary::find(const char* name) const {
  if (handle == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<Function>(GetProcAddress(toModule(handle), name));
}

HostLibrary::Function HostLibrary::findByOrdinal(uint16_t ordinal) const {
  if (handle == nullptr) return nullptr;
  // MAKEINTRESOURCEA puts the ordinal in the low 16 bits of a pointer whose other bits are zero,
  // which is how GetProcAddress tells it from a name.
  return reinterpret_cast<Function>(
      GetProcAddress(toModule(handle), MAKEINTRESOURCEA(ordinal)));
}

void HostLibrary::unload() {
  if (handle != nullptr) FreeLibrary(toModule(handle));
  handle = nullptr;
}
