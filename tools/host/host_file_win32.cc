// HostFile on Windows: a C runtime descriptor whose operating system
// handle is what the export writes through.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <utility>

#include "host/host_file.h"

namespace {

// Reads from the descriptor's position to its end.
bool readToEnd(int descriptor, std::string& contents) {
  contents.clear();
  char chunk[65536];
  for (;;) {
    const int got = _read(descriptor, chunk, sizeof chunk);
    if (got == 0) return true;
    if (got < 0) return false;
    contents.append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace

HostFile::~HostFile() {
  if (descriptor >= 0) _close(descriptor);
}

HostFile::HostFile(HostFile&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (descriptor >= 0) _close(descriptor);
    descriptor = std::exchange(other.descriptor, -1);
  }
  return *this;
}

bool HostFile::open(const std::string& path) {
  *this = HostFile();
  descriptor =
      _open(path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  return descriptor >= 0;
}

bool HostFile::openTemporary() {
  *this = HostFile();
  // A fresh name in the temporary folder; the runtime deletes the file when
  // its last descriptor closes.
  for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
    char* name = _tempnam(nullptr, "css");
    if (name == nullptr) return false;
    descriptor =
        _open(name, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY,
              _S_IREAD | _S_IWRITE);
    free(name);
  }
  return descriptor >= 0;
}

platform::FileHandle HostFile::handle() const {
  if (descriptor < 0) return platform::kInvalidFileHandle;
  return reinterpret_cast<platform::FileHandle>(_get_osfhandle(descriptor));
}

bool HostFile::seek(uint64_t offset) {
  return descriptor >= 0 &&
         _lseeki64(descriptor, static_cast<__int64>(offset), SEEK_SET) >= 0;
}

bool HostFile::readAll(std::string& contents) {
  return seek(0) && readToEnd(descriptor, contents);
}

platform::FileHandle standardOutputHandle() {
  return reinterpret_cast<platform::FileHandle>(
      _get_osfhandle(_fileno(stdout)));
}

bool isStandardOutputSeekable() {
  return _lseeki64(_fileno(stdout), 0, SEEK_CUR) >= 0;
}
