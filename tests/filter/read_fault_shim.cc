// Preloaded into the harness by its tests to make one file fail while it is
// read, at a byte the test picks: FILTER_TEST_READ_FAULT holds
// "<file name>:<bytes>:error" (the read after those bytes fails with EIO) or
// "<file name>:<bytes>:shrink" (the file is cut there, as another program
// might cut it).
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

struct Fault {
  std::string name;
  off_t afterBytes = 0;
  bool shrink = false;
};

bool readFault(Fault& fault) {
  const char* setting = std::getenv("FILTER_TEST_READ_FAULT");
  if (setting == nullptr) return false;
  const std::string text(setting);
  const size_t first = text.find(':');
  const size_t second = text.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  fault.name = text.substr(0, first);
  fault.afterBytes = std::atol(text.substr(first + 1, second - first).c_str());
  fault.shrink = text.substr(second + 1) == "shrink";
  return true;
}

// The path of an open descriptor, when it ends in "/<name>".
bool openFileIs(int descriptor, const std::string& name, std::string& path) {
  char link[4096];
  const std::string proc = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = readlink(proc.c_str(), link, sizeof link - 1);
  if (length <= 0) return false;
  path.assign(link, static_cast<size_t>(length));
  const std::string tail = "/" + name;
  return path.size() >= tail.size() &&
         path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" ssize_t read(int descriptor, void* data, size_t sizeBytes) {
  static const auto realRead =
      reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  Fault fault;
  std::string path;
  if (!readFault(fault) || !openFileIs(descriptor, fault.name, path)) {
    return realRead(descriptor, data, sizeBytes);
  }
  const off_t position = lseek(descriptor, 0, SEEK_CUR);
  if (position < fault.afterBytes) {
    // Up to the fault's byte, and not past it.
    const size_t left = static_cast<size_t>(fault.afterBytes - position);
    return realRead(descriptor, data, sizeBytes < left ? sizeBytes : left);
  }
  if (fault.shrink) {
    if (truncate(path.c_str(), fault.afterBytes) != 0) return -1;
    return realRead(descriptor, data, sizeBytes);
  }
  errno = EIO;
  return -1;
}
