// The command's one way to read an input and one way to write an output.
// Every failure comes back as one line that names the file and gives the
// system's reason; nothing here throws but std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

// A file name of "-" stands for standard input or output.
inline constexpr char kStandardStream[] = "-";

// Call first in main. A write to a broken pipe or past the file size limit
// then fails (EPIPE, EFBIG) instead of ending the program, and a standard
// stream that was closed stays taken, so that no file the command opens
// later becomes standard output.
void prepareProcess();

// True where the system's code page rules the process (Windows), so that
// a program cannot choose one for the filter.
bool systemChoosesCodePage();

// Reads the whole file at path, or standard input for "-". False, with
// failure set to "cannot read <path>: <reason>", when the file cannot be
// opened, is a directory, fails while it is read or ends before the size it
// had when it was opened.
bool readInput(const std::string& path, std::string& contents,
               std::string& failure);

// Reads what standard input has, up to size bytes, waiting until some come,
// for a command that serves a stream: the count, 0 at the end of the input,
// below 0 on a read error.
int64_t readStandardInputSome(char* buffer, size_t size);

// Text is written to standard output as the system writes text (CR LF on
// Windows); bytes are written as they are.
enum class OutputKind { Bytes, Text };

// Writes the bytes to the file at path, by way of a StagedOutput, or to
// standard output for "-". False, with failure set to "cannot write <path>:
// <reason>", when any write, the flush or the close fails.
bool writeOutput(const std::string& path, std::string_view bytes,
                 std::string& failure, OutputKind kind = OutputKind::Bytes);

// True when an output to path replaces a file by renaming a complete one
// over it (a regular file, a directory, which refuses, or a name not yet
// taken); false for standard output, devices and pipes.
bool isReplaceableOutput(const std::string& path);

// A command-line argument, such as a file name, as UTF-8. Windows passes
// arguments in the active code page; other systems pass the bytes as the
// user's locale gives them, taken to be UTF-8.
std::string utf8FromArgument(const std::string& argument);

// Flushes what the C runtime holds for standard output (help and version
// text). False, with failure set, when that output was lost.
bool finishStandardOutput(std::string& failure);

// An output that appears at its target only when it is complete. A regular
// file (or a name not yet taken) is written as a temporary file beside it
// that commit() renames over it; standard output ("-") and targets that are
// not regular files (devices, pipes) get a temporary file whose bytes
// commit() copies there. Until commit() succeeds the target keeps what it
// held; the temporary file goes with the object.
class StagedOutput {
 public:
  StagedOutput() = default;
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // False, with failure set, when the target is a directory or no
  // temporary file can be made for it.
  bool open(const std::string& path, std::string& failure);
  // The temporary file, to write through; kInvalidFileHandle before open.
  platform::FileHandle handle() const;
  bool write(std::string_view bytes, std::string& failure);
  // Puts the written bytes in place. False, with failure set, when a write,
  // the close, the rename or the copy fails; the target then keeps its
  // earlier content, except a device or pipe, which may have taken part.
  bool commit(std::string& failure);

 private:
  void discard();

  std::string target;
  // Where the temporary file sits; empty when the system removes it itself.
  std::string stagingPath;
  int descriptor = -1;
};
