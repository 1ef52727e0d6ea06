// A shared library loaded as a host loads the filter: by path or file name,
// its exports found by name and, on Windows, by ordinal. One backend per OS,
// picked by the build.
#pragma once

#include <cstdint>
#include <string>

// A loaded library, unloaded with the object.
class HostLibrary {
 public:
  using Function = void (*)();

  HostLibrary() = default;
  ~HostLibrary();
  HostLibrary(HostLibrary&& other) noexcept;
  HostLibrary& operator=(HostLibrary&& other) noexcept;
  HostLibrary(const HostLibrary&) = delete;
  HostLibrary& operator=(const HostLibrary&) = delete;

  // Loads the library, unloading the one held before. False when it cannot
  // be loaded. A bare file name is searched for as the system searches.
  bool load(const std::string& path);
  // Loads the library at relativePath ('/' between folders) from the folder
  // of the running program's own file as the system reports it, whatever
  // name, link or PATH entry the program was started by. Sets triedPath to
  // the path tried, for messages. False when the system cannot name the
  // program's file or the library cannot be loaded.
  bool loadBesideProgram(const std::string& relativePath,
                         std::string& triedPath);
  bool isLoaded() const { return handle != nullptr; }

  // Null when no library is loaded or it has no such export.
  Function find(const char* name) const;
  // Look-up by ordinal exists on Windows only; elsewhere it returns null.
  Function findByOrdinal(uint16_t ordinal) const;

 private:
  void unload();

  void* handle = nullptr;
};
