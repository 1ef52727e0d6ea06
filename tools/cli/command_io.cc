#include "cli/command_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>

#include "author/code_page_text.h"
#include "cli/command_io_system.h"
#include "json/json.h"

namespace {

// Large writes go in pieces that every system takes in one call.
constexpr size_t kChunkBytes = size_t{1} << 20;

// "<verb> <name>: <reason>", the reason from errno.
std::string faultLine(const char* verb, const std::string& name) {
  return std::string(verb) + " " + name + ": " + std::strerror(errno);
}

bool writeAll(int descriptor, std::string_view bytes) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    const size_t chunk = std::min(bytes.size() - offset, kChunkBytes);
    const int64_t put =
        command_system::writeSome(descriptor, bytes.data() + offset, chunk);
    if (put < 0) return false;
    if (put == 0) {
      errno = EIO;
      return false;
    }
    offset += static_cast<size_t>(put);
  }
  return true;
}

// Reads from the descriptor to its end. False, with the reason, on a read
// fault, and when a regular file was cut while it was read.
bool readAll(int descriptor, std::string& contents, std::string& reason) {
  command_system::FileFacts facts;
  if (!command_system::describeOpenFile(descriptor, facts)) {
    reason = std::strerror(errno);
    return false;
  }
  if (facts.isDirectory) {
    reason = std::strerror(EISDIR);
    return false;
  }
  contents.clear();
  if (facts.isRegular) contents.reserve(facts.sizeBytes);
  char chunk[65536];
  for (;;) {
    const int64_t got =
        command_system::readSome(descriptor, chunk, sizeof chunk);
    if (got < 0) {
      reason = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    contents.append(chunk, static_cast<size_t>(got));
  }
  // Files of the system may give less than their size says; a file that is
  // smaller now than when it was opened was cut.
  command_system::FileFacts after;
  if (facts.isRegular && contents.size() < facts.sizeBytes &&
      command_system::describeOpenFile(descriptor, after) &&
      after.sizeBytes < facts.sizeBytes) {
    reason = "the file shrank while it was read";
    return false;
  }
  return true;
}

}  // namespace

void prepareProcess() { command_system::prepareProcess(); }

bool systemChoosesCodePage() { return command_system::systemChoosesCodePage(); }

std::string utf8FromArgument(const std::string& argument) {
  if (argument.empty() || !command_system::argumentsInActiveCodePage()) {
    return argument;
  }
  return jsonTextFromUtf16(unitsOfAnsiText(argument));
}

bool readInput(const std::string& path, std::string& contents,
               std::string& failure) {
  std::string reason;
  if (path == kStandardStream) {
    if (readAll(command_system::standardInput(), contents, reason)) {
      return true;
    }
    failure = "cannot read standard input: " + reason;
    return false;
  }
  const int descriptor = command_system::openForReading(path);
  if (descriptor < 0) {
    // Windows refuses to open a folder as a file; say what it is.
    const int openError = errno;
    command_system::FileFacts facts;
    const bool isDirectory =
        command_system::describePath(path, facts) && facts.isDirectory;
    reason = std::strerror(isDirectory ? EISDIR : openError);
  } else {
    const bool read = readAll(descriptor, contents, reason);
    command_system::closeFile(descriptor);
    if (read) return true;
  }
  failure = "cannot read " + path + ": " + reason;
  return false;
}

int64_t readStandardInputSome(char* buffer, size_t size) {
  return command_system::readSome(command_system::standardInput(), buffer,
                                  size);
}

bool writeOutput(const std::string& path, std::string_view bytes,
                 std::string& failure, OutputKind kind) {
  if (path == kStandardStream) {
    // Whatever the C runtime holds goes first, to keep the order.
    std::cout.flush();
    std::fflush(stdout);
    if (writeAll(command_system::standardOutput(kind), bytes)) return true;
    failure = faultLine("cannot write", "standard output");
    return false;
  }
  if (!isReplaceableOutput(path)) {
    // A device or a pipe has no earlier content to keep: write to it.
    const int descriptor = command_system::openForWriting(path);
    if (descriptor >= 0) {
      const bool written = writeAll(descriptor, bytes);
      const int writeError = errno;
      const bool closed = command_system::closeFile(descriptor);
      if (written && closed) return true;
      if (!written) errno = writeError;
    }
    failure = faultLine("cannot write", path);
    return false;
  }
  StagedOutput staged;
  return staged.open(path, failure) && staged.write(bytes, failure) &&
         staged.commit(failure);
}

bool isReplaceableOutput(const std::string& path) {
  if (path == kStandardStream) return false;
  command_system::FileFacts facts;
  // A path the system cannot look at fails when the file is made.
  return !command_system::describePath(path, facts) || !facts.exists ||
         facts.isRegular || facts.isDirectory;
}

bool finishStandardOutput(std::string& failure) {
  std::cout.flush();
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good()) {
    return true;
  }
  if (errno == 0) errno = EIO;
  failure = faultLine("cannot write", "standard output");
  return false;
}

StagedOutput::~StagedOutput() { discard(); }

bool StagedOutput::open(const std::string& path, std::string& failure) {
  discard();
  target = path;
  command_system::FileFacts facts;
  if (command_system::describePath(path, facts) && facts.isDirectory) {
    errno = EISDIR;
    failure = faultLine("cannot write", path);
    return false;
  }
  descriptor = command_system::createBeside(
      command_system::replacementTarget(path), stagingPath);
  if (descriptor >= 0) return true;
  stagingPath.clear();
  failure = faultLine("cannot write", path);
  return false;
}

platform::FileHandle StagedOutput::handle() const {
  return descriptor >= 0 ? command_system::handleOf(descriptor)
                         : platform::kInvalidFileHandle;
}

bool StagedOutput::write(std::string_view bytes, std::string& failure) {
  if (descriptor >= 0 && writeAll(descriptor, bytes)) return true;
  failure = faultLine("cannot write", target);
  discard();
  return false;
}

bool StagedOutput::commit(std::string& failure) {
  if (descriptor < 0) {
    errno = EBADF;
    failure = faultLine("cannot write", target);
    return false;
  }
  // A delayed write fault shows only at the close.
  const bool closed = command_system::closeFile(std::exchange(descriptor, -1));
  if (closed && command_system::replaceFile(
                    stagingPath, command_system::replacementTarget(target))) {
    stagingPath.clear();
    return true;
  }
  failure = faultLine("cannot write", target);
  discard();
  return false;
}

void StagedOutput::discard() {
  if (descriptor >= 0) command_system::closeFile(std::exchange(descriptor, -1));
  if (!stagingPath.empty()) {
    command_system::removeFile(stagingPath);
    stagingPath.clear();
  }
}
