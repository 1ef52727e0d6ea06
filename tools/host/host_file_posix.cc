// HostFile on POSIX systems: the handle is the file descriptor, as the
// platform emulation takes it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/host_file.h"

namespace {

// Reads from the descriptor's position to its end.
bool readToEnd(int descriptor, std::string& contents) {
  contents.clear();
  char chunk[65536];
  for (;;) {
    // read may deliver less than a full chunk before the end, so only 0 ends the loop. After an
    // error, contents keeps what had arrived.
    const ssize_t got = read(descriptor, chunk, sizeof chunk);
    if (got == 0) return true;
    if (got < 0) return false;
    contents.append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace

HostFile::~HostFile() {
  if (descriptor >= 0) close(descriptor);
}

HostFile::HostFile(HostFile&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (descriptor >= 0) close(descriptor);
    // Leaves other at -1, so that its destructor does not close the descriptor now held here.
    descriptor = std::exchange(other.descriptor, -1);
  }
  return *this;
}

bool HostFile::open(const std::string& path) {
  *this = HostFile();
  // Without O_TRUNC an existing file keeps its contents. O_CLOEXEC stops the descriptor from
  // leaking into programs started with exec.
  descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return descriptor >= 0;
}

bool HostFile::openTemporary() {
  *this = HostFile();
  const char* directory = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the file would land in the root directory.
  std::string pattern = directory != nullptr && *directory != '\0'
                            ? std::string(directory)
                            : std::string("/tmp");
  pattern += "/cssfilter-XXXXXX";
  // mkstemp overwrites the X's in place, so pattern then holds the real name that unlink needs.
  descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return false;
  // Removed at once; the open descriptor keeps the file alive.
  unlink(pattern.c_str());
  return true;
}

platform::FileHandle HostFile::handle() const {
  if (descriptor < 0) return platform::kInvalidFileHandle;
  // Widened to pointer size first, so the cast does not change the width.
  return reinterpret_cast<platform::FileHandle>(intptr_t{descriptor});
}

bool HostFile::seek(uint64_t offset) {
  return descriptor >= 0 &&
         lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool HostFile::readAll(std::string& contents) {
  return seek(0) && readToEnd(descriptor, contents);
}

platform::FileHandle standardOutputHandle() {
  return reinterpret_cast<platform::FileHandle>(intptr_t{STDOUT_FILENO});
}

bool isStandardOutputSeekable() {
  // Moving by 0 leaves the position alone, yet fails on a pipe, which has none.
  return lseek(STDOUT_FILENO, 0, SEEK_CUR) >= 0;
}
