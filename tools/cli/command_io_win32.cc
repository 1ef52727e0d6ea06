// The command's system calls on Windows: the C runtime's descriptors, and the
// system's move for the one thing the runtime cannot do, a rename that
// replaces a file.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// The runtime's headers come after <windows.h>, as the system expects.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "cli/command_io_system.h"

namespace command_system {
namespace {

void copyFacts(const struct _stat64& status, FileFacts& facts) {
  facts.exists = true;
  facts.isRegular = (status.st_mode & _S_IFMT) == _S_IFREG;
  facts.isDirectory = (status.st_mode & _S_IFMT) == _S_IFDIR;
  facts.sizeBytes = static_cast<uint64_t>(status.st_size);
}

// The runtime's errno for a system error of a move.
int errnoOf(DWORD systemError) {
  switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
  }
  return EIO;
}

unsigned int unitsOf(size_t sizeBytes) {
  return static_cast<unsigned int>(std::min<size_t>(sizeBytes, INT_MAX));
}

}  // namespace

bool describePath(const std::string& path, FileFacts& facts) {
  facts = FileFacts();
  struct _stat64 status {};
  if (_stat64(path.c_str(), &status) == 0) {
    copyFacts(status, facts);
    return true;
  }
  return errno == ENOENT;
}

bool describeOpenFile(int descriptor, FileFacts& facts) {
  facts = FileFacts();
  struct _stat64 status {};
  if (_fstat64(descriptor, &status) != 0) return false;
  copyFacts(status, facts);
  return true;
}

int openForReading(const std::string& path) {
  return _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int openForWriting(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY | _O_NOINHERIT);
}

int standardInput() {
  // In text mode the runtime would turn CR LF into LF and stop at ^Z.
  _setmode(_fileno(stdin), _O_BINARY);
  return _fileno(stdin);
}

int standardOutput(OutputKind kind) {
  _setmode(_fileno(stdout), kind == OutputKind::Text ? _O_TEXT : _O_BINARY);
  return _fileno(stdout);
}

int64_t readSome(int descriptor, char* data, size_t sizeBytes) {
  return _read(descriptor, data, unitsOf(sizeBytes));
}

int64_t writeSome(int descriptor, const char* data, size_t sizeBytes) {
  return _write(descriptor, data, unitsOf(sizeBytes));
}

bool closeFile(int descriptor) { return _close(descriptor) == 0; }

std::string replacementTarget(const std::string& path) { return path; }

int createBeside(const std::string& target, std::string& stagingPath) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    stagingPath = target + "." + std::to_string(_getpid()) + "-" +
                  std::to_string(attempt) + ".tmp";
    const int descriptor =
        _open(stagingPath.c_str(),
              _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
              _S_IREAD | _S_IWRITE);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

bool replaceFile(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  errno = errnoOf(GetLastError());
  return false;
}

void removeFile(const std::string& path) { _unlink(path.c_str()); }

platform::FileHandle handleOf(int descriptor) {
  return reinterpret_cast<platform::FileHandle>(_get_osfhandle(descriptor));
}

// Windows has neither SIGPIPE nor SIGXFSZ, and a closed standard handle makes
// the runtime's calls on it fail with EBADF.
bool argumentsInActiveCodePage() { return true; }

bool systemChoosesCodePage() { return true; }

void prepareProcess() {}

}  // namespace command_system
