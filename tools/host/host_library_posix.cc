// HostLibrary on POSIX systems, through the dynamic loader.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "host/host_library.h"

bool HostLibrary::load(const std::string& path) {
  unload();
  // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
  // keeps the library's symbols out of later look-ups.
  handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle != nullptr;
}

bool HostLibrary::loadBesideProgram(const std::string& relativePath,
                                    std::string& triedPath) {
  // The kernel's link names the program's file with every link resolved,
  // so a program started through a link on PATH finds its own folder.
  std::error_code failure;
  const std::filesystem::path program =
      std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure || !program.is_absolute()) {
    triedPath = relativePath;
    return false;
  }
  triedPath = (program.parent_path() / relativePath).string();
  return load(triedPath);
}

HostLibrary::Function HostLibrary::find(const char* name) const {
  if (handle == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<Function>(dlsym(handle, name));
}

HostLibrary::Function HostLibrary::findByOrdinal(uint16_t) const {
  return nullptr;
}

void HostLibrary::unload() {
  if (handle != nullptr) dlclose(handle);
  // Cleared so that a repeated unload does nothing.
  handle = nullptr;
}
