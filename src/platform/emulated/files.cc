// File output of the Linux emulation: a file handle is a file descriptor.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/emulated/emulation.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace platform {

using emulation::SharedState;
using emulation::state;

// Repeats the system call until all bytes are taken, since one call may accept fewer; after a
// failed call, bytesWritten still tells how many went out before it.
bool writeFile(FileHandle file, const void* data, uint32_t sizeBytes,
               uint32_t* bytesWritten) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(file));
  if (file == kInvalidFileHandle || fd < 0) return false;
  if (sizeBytes > 0 && data == nullptr) return false;
  size_t toWrite = sizeBytes;
  detail::FaultHooks& faults = state().faults;
  if (faults.writeFails()) {
    if (faults.writeFault == hooks::WriteFault::Fail) return false;
    // Any other armed fault is a short write that reports success: a request for 10 bytes writes
    // 9, sets bytesWritten to 9 and returns true.
    if (toWrite > 0) --toWrite;
  }
  size_t written = 0;
  while (written < toWrite) {
    ssize_t result =
        write(fd, static_cast<const char*>(data) + written, toWrite - written);
    if (result < 0 && errno == EINTR) continue;
    // Zero counts as failure too, because retrying without progress could loop forever.
    if (result <= 0) {
      if (bytesWritten != nullptr)
        *bytesWritten = static_cast<uint32_t>(written);
      return false;
    }
    written += static_cast<size_t>(result);
  }
  if (bytesWritten != nullptr) *bytesWritten = static_cast<uint32_t>(written);
  return true;
}

bool truncateFileAtPosition(FileHandle file) {
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(file));
  if (file == kInvalidFileHandle || fd < 0) return false;
  // Moving by 0 reads the offset without changing it; a pipe cannot seek, so it yields -1 and
  // nothing is cut.
  off_t position = lseek(fd, 0, SEEK_CUR);
  return position >= 0 && ftruncate(fd, position) == 0;
}

}  // namespace platform
