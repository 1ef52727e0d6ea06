// The command's system calls on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

#include "cli/command_io_system.h"

namespace command_system {
namespace {

void copyFacts(const struct stat& status, FileFacts& facts) {
  facts.exists = true;
  facts.isRegular = S_ISREG(status.st_mode);
  facts.isDirectory = S_ISDIR(status.st_mode);
  facts.sizeBytes = static_cast<uint64_t>(status.st_size);
}

struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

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

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  entries.clear();
  const std::unique_ptr<DIR, FolderCloser> folder(opendir(path.c_str()));
  if (folder == nullptr) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(folder.get());
    if (entry == nullptr) return errno == 0;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry found{name, EntryKind::Other};
    const std::string entryPath = pathInFolder(path, name);
    struct stat status {};
    // A link is looked at twice: as a link, then as what it leads to.
    if (lstat(entryPath.c_str(), &status) == 0) {
      const bool isLink = S_ISLNK(status.st_mode);
      if (isLink && stat(entryPath.c_str(), &status) != 0) status = {};
      if (S_ISDIR(status.st_mode)) {
        found.kind = isLink ? EntryKind::LinkedFolder : EntryKind::Folder;
      } else if (S_ISREG(status.st_mode)) {
        found.kind = EntryKind::File;
      }
    }
    entries.push_back(std::move(found));
  }
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// File names are taken as UTF-8, as the user's locale gives them; a byte
// that opens no whole sequence is a character of its own.
size_t characterBytesAt(std::string_view name, size_t at) {
  const auto lead = static_cast<unsigned char>(name[at]);
  const size_t expected = lead >= 0xF0 && lead <= 0xF4   ? 4
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                                                         : 1;
  if (expected > name.size() - at) return 1;
  for (size_t next = 1; next < expected; ++next) {
    const auto byte = static_cast<unsigned char>(name[at + next]);
    if (byte < 0x80 || byte > 0xBF) return 1;
  }
  return expected;
}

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
