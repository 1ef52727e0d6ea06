// Files opened as a host opens them before it calls the export, by way of
// the C runtime. One backend per OS, picked by the build.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// An open file and the platform handle the export writes through; closed
// with the object.
class HostFile {
 public:
  HostFile() = default;
  ~HostFile();
  HostFile(HostFile&& other) noexcept;
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Opens path for reading and writing at position 0, creating it when it
  // does not exist and keeping what it holds. False on failure.
  bool open(const std::string& path);
  // Opens a new temporary file that is removed when it is closed.
  bool openTemporary();
  bool isOpen() const { return descriptor >= 0; }

  // kInvalidFileHandle when the file is not open.
  platform::FileHandle handle() const;
  bool seek(uint64_t offset);
  // Reads the whole file from its start; the position is left at its end.
  bool readAll(std::string& contents);

 private:
  int descriptor = -1;
};

// The handle of standard output, and whether that is a file the export can
// cut and write at its position (not a terminal or a pipe).
platform::FileHandle standardOutputHandle();
bool isStandardOutputSeekable();
