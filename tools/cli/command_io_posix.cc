// The command's system calls on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "cli/command_io_system.h"

namespace command_system {
namespace {

void copyFacts(const struct stat& status, FileFacts& facts) {
  facts.exists = true;
  facts.isRegular = S_ISREG(status.st_mode);
  facts.isDirectory = S_ISDIR(status.st_mode);
  facts.sizeBytes = static_cast<uint64_t>(status.st_size);
}

// The permissions a new file gets from the process's mask.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool describePath(const std::string& path, FileFacts& facts) {
  facts = FileFacts();
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    copyFacts(status, facts);
    return true;
  }
  return errno == ENOENT || errno == ENOTDIR;
}

bool describeOpenFile(int descriptor, FileFacts& facts) {
  facts = FileFacts();
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return false;
  copyFacts(status, facts);
  return true;
}

int openForReading(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int openForWriting(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
}

int standardInput() { return STDIN_FILENO; }

int standardOutput(OutputKind) { return STDOUT_FILENO; }

int64_t readSome(int descriptor, char* data, size_t sizeBytes) {
  for (;;) {
    const ssize_t got = read(descriptor, data, sizeBytes);
    if (got >= 0 || errno != EINTR) return got;
  }
}

int64_t writeSome(int descriptor, const char* data, size_t sizeBytes) {
  for (;;) {
    const ssize_t put = write(descriptor, data, sizeBytes);
    if (put >= 0 || errno != EINTR) return put;
  }
}

bool closeFile(int descriptor) {
  // After EINTR the descriptor is gone on Linux; what was written may not
  // be, so the close counts as failed.
  return close(descriptor) == 0;
}

std::string replacementTarget(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    return path;
  }
  const std::unique_ptr<char, decltype(&std::free)> resolved(
      realpath(path.c_str(), nullptr), &std::free);
  return resolved != nullptr ? std::string(resolved.get()) : path;
}

int createBeside(const std::string& target, std::string& stagingPath) {
  const size_t slash = target.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name =
      slash == std::string::npos ? target : target.substr(slash + 1);
  stagingPath = folder + "." + name + ".XXXXXX";
  const int descriptor = mkostemp(stagingPath.data(), O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status {};
  if (stat(target.c_str(), &status) == 0) {
    // The replacement keeps the target's owner where the system allows it.
    (void)!fchown(descriptor, status.st_uid, status.st_gid);
    fchmod(descriptor, status.st_mode & 07777);
  } else {
    fchmod(descriptor, newFileMode());
  }
  return descriptor;
}

bool replaceFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

void removeFile(const std::string& path) { unlink(path.c_str()); }

platform::FileHandle handleOf(int descriptor) {
  return reinterpret_cast<platform::FileHandle>(intptr_t{descriptor});
}

bool argumentsInActiveCodePage() { return false; }

bool systemChoosesCodePage() { return false; }

void prepareProcess() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  // A closed standard descriptor gets /dev/null opened the wrong way round:
  // it stays taken, and every read or write on it fails with EBADF.
  for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(standard, F_GETFD) != -1 || errno != EBADF) continue;
    const int placeholder =
        open("/dev/null", standard == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (placeholder >= 0 && placeholder != standard) {
      dup2(placeholder, standard);
      close(placeholder);
    }
  }
}

}  // namespace command_system
