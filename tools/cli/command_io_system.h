// The few system calls that the command's reading and writing rest on; one
// backend per OS, picked by the build. A call that fails leaves its reason
// in errno, as the C runtime does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_io.h"
#include "platform/platform.h"

namespace command_system {

struct FileFacts {
  bool exists = false;
  bool isRegular = false;
  bool isDirectory = false;
  uint64_t sizeBytes = 0;
};

// What the path names, following links. A path that names nothing gives
// true and exists false; false means the system could not tell.
bool describePath(const std::string& path, FileFacts& facts);
bool describeOpenFile(int descriptor, FileFacts& facts);

// What a folder's entry is, following links to files: a folder, a link to
// one (told apart, so that a walk that follows no such link stays inside
// the tree and ends), a regular file, or anything else (a device, a pipe,
// a link that leads nowhere, an entry the system cannot look at).
enum class EntryKind { Folder, LinkedFolder, File, Other };

struct FolderEntry {
  std::string name;  // without the folder, never "." or ".."
  EntryKind kind = EntryKind::Other;
};

// The entries of the folder at path, in the order the system lists them.
// False, with the reason in errno, when the folder cannot be listed.
bool listFolder(const std::string& path, std::vector<FolderEntry>& entries);
// The path of name inside folder: one separator between them, none added
// when folder already ends in one.
std::string pathInFolder(const std::string& folder, const std::string& name);

// The bytes of the character of a file name that starts at name[at] (at <
// name.size()): a two-byte character of the active code page on Windows, a
// UTF-8 sequence elsewhere, 1 for a byte that starts none.
size_t characterBytesAt(std::string_view name, size_t at);

// Descriptors of the C runtime; -1 on failure.
int openForReading(const std::string& path);
// Opens an existing file, device or pipe to write from its start.
int openForWriting(const std::string& path);
// Standard input in binary mode.
int standardInput();
// Standard output in the mode the output kind asks for.
int standardOutput(OutputKind kind);

// The bytes read or written, 0 at the end of input, -1 on failure.
int64_t readSome(int descriptor, char* data, size_t sizeBytes);
int64_t writeSome(int descriptor, const char* data, size_t sizeBytes);
bool closeFile(int descriptor);

// The file that a replacement of path renames onto: path, or the file its
// links lead to.
std::string replacementTarget(const std::string& path);
// Creates a new empty file in target's folder with the permissions target
// has (or a new file would get) and returns it open for writing; its name
// goes to stagingPath.
int createBeside(const std::string& target, std::string& stagingPath);
// Renames from onto to, replacing to at once.
bool replaceFile(const std::string& from, const std::string& to);
void removeFile(const std::string& path);

platform::FileHandle handleOf(int descriptor);
// True where the arguments of main come in the active code page.
bool argumentsInActiveCodePage();
// True where the system's code page rules the process.
bool systemChoosesCodePage();
void prepareProcess();

}  // namespace command_system
