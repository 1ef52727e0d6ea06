// HostLibrary on Windows, through the system loader.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "host/host_library.h"

namespace {

HMODULE toModule(void* handle) { return static_cast<HMODULE>(handle); }

// The folder of the running program's file with its closing separator, in
// UTF-16 so that a folder named in any language is kept whole; empty when
// the system cannot tell.
std::wstring programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    // A name that fills the buffer may have been cut.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    // No Windows path is longer than 32 767 units.
    if (path.size() >= 32768) return std::wstring();
    path.resize(path.size() * 2);
  }
  const size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return std::wstring();
  path.resize(separator + 1);
  return path;
}

// Text of the active code page, as the program's arguments come, in UTF-16.
std::wstring fromAnsi(const std::string& text) {
  const int textBytes = static_cast<int>(text.size());
  const int units =
      MultiByteToWideChar(CP_ACP, 0, text.data(), textBytes, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), textBytes, wide.data(), units);
  return wide;
}

// The path in the active code page, for messages; a character the code page
// lacks becomes the system's default character.
std::string toAnsi(const std::wstring& path) {
  const int units = static_cast<int>(path.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, path.data(), units, nullptr,
                                        0, nullptr, nullptr);
  std::string text(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_ACP, 0, path.data(), units, text.data(), bytes,
                      nullptr, nullptr);
  return text;
}

}  // namespace

bool HostLibrary::load(const std::string& path) {
  unload();
  // The A variant reads path in the process's ANSI code page; a bare file name goes through the
  // system's search order.
  handle = LoadLibraryA(path.c_str());
  return handle != nullptr;
}

bool HostLibrary::loadBesideProgram(const std::string& relativePath,
                                    std::string& triedPath) {
  unload();
  std::wstring path = programFolder();
  if (path.empty()) {
    triedPath = relativePath;
    return false;
  }
  path += fromAnsi(relativePath);
  // The loader wants backslashes between folders.
  for (wchar_t& character : path) {
    if (character == L'/') character = L'\\';
  }
  triedPath = toAnsi(path);
  handle = LoadLibraryW(path.c_str());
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
