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

// The runtime's stat refuses a folder's path that ends in a separator
// ("styles\\"), except a root ("C:\\", "\\"), which it takes as it is. The
// last character is found by stepping back through the active code page,
// where the second byte of a two-byte character may be a backslash.
std::string withoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && !(path.size() == 3 && path[1] == ':')) {
    const char* start = path.c_str();
    const char* end = start + path.size();
    const char* last = CharPrevExA(CP_ACP, start, end, 0);
    if (end - last != 1 || (*last != '/' && *last != '\\')) break;
    path.pop_back();
  }
  return path;
}

unsigned int unitsOf(size_t sizeBytes) {
  return static_cast<unsigned int>(std::min<size_t>(sizeBytes, INT_MAX));
}

}  // namespace

bool describePath(const std::string& path, FileFacts& facts) {
  facts = FileFacts();
  struct _stat64 status {};
  if (_stat64(withoutTrailingSeparators(path).c_str(), &status) == 0) {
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

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  entries.clear();
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(pathInFolder(path, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder with no entry at all (a drive's root can be one).
    if (error == ERROR_FILE_NOT_FOUND) return true;
    errno = error == ERROR_DIRECTORY ? ENOTDIR : errnoOf(error);
    return false;
  }
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::File;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // Junctions and links to folders are reparse points.
      kind = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                 ? EntryKind::LinkedFolder
                 : EntryKind::Folder;
    }
    entries.push_back({name, kind});
  } while (FindNextFileA(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error == ERROR_NO_MORE_FILES) return true;
  errno = errnoOf(error);
  return false;
}

// The last character is found by stepping back through the active code
// page, where the second byte of a two-byte character may be a backslash.
std::string pathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char* start = folder.c_str();
  const char* end = start + folder.size();
  const char* last = CharPrevExA(CP_ACP, start, end, 0);
  const bool endsInSeparator =
      end - last == 1 && (*last == '/' || *last == '\\' || *last == ':');
  return endsInSeparator ? folder + name : folder + "/" + name;
}

size_t characterBytesAt(std::string_view name, size_t at) {
  return IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(name[at])) &&
                 at + 1 < name.size() && name[at + 1] != '\0'
             ? 2
             : 1;
}

platform::FileHandle handleOf(int descriptor) {
  return reinterpret_cast<platform::FileHandle>(_get_osfhandle(descriptor));
}

// Windows has neither SIGPIPE nor SIGXFSZ, and a closed standard handle makes
// the runtime's calls on it fail with EBADF.
bool argumentsInActiveCodePage() { return true; }

bool systemChoosesCodePage() { return true; }

void prepareProcess() {}

}  // namespace command_system
