#include "cli/style_sheet_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/command_io.h"
#include "cli/command_io_system.h"

namespace {

bool hasStyleSheetName(std::string_view name) {
  constexpr std::string_view kExtension = ".css";
  if (name.size() <= kExtension.size()) return false;
  const std::string_view tail = name.substr(name.size() - kExtension.size());
  return std::equal(
      tail.begin(), tail.end(), kExtension.begin(), [](char c, char expected) {
        return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == expected;
      });
}

bool isExcluded(const std::vector<std::string>& excludes, std::string_view name,
                std::string_view path) {
  return std::any_of(
      excludes.begin(), excludes.end(), [&](const std::string& pattern) {
        const bool byPath = pattern.find('/') != std::string::npos;
        return globMatches(pattern, byPath ? path : name);
      });
}

// Every style sheet below folder. The walk keeps a list of the folders
// still to list instead of calling itself, so that a deep tree cannot
// exhaust the stack.
std::vector<StyleSheetFile> walkFolder(
    const std::string& root, const std::vector<std::string>& excludes) {
  std::vector<StyleSheetFile> found;
  std::vector<std::string> folders{root};
  std::vector<command_system::FolderEntry> entries;
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    if (!command_system::listFolder(folder, entries)) {
      found.push_back({folder, true,
                       "cannot read " + folder + ": " + std::strerror(errno)});
      continue;
    }
    for (const command_system::FolderEntry& entry : entries) {
      std::string path = command_system::pathInFolder(folder, entry.name);
      if (isExcluded(excludes, entry.name, path)) continue;
      switch (entry.kind) {
        case command_system::EntryKind::Folder:
          folders.push_back(std::move(path));
          break;
        case command_system::EntryKind::LinkedFolder:
          break;
        case command_system::EntryKind::File:
          if (hasStyleSheetName(entry.name)) found.push_back({path, true, {}});
          break;
        case command_system::EntryKind::Other: {
          if (!hasStyleSheetName(entry.name)) break;
          // A device or a pipe might never end; a link that leads nowhere
          // is left to the read, which gives the system's reason.
          command_system::FileFacts facts;
          const bool exists =
              command_system::describePath(path, facts) && facts.exists;
          std::string failure;
          if (exists) failure = "cannot read " + path + ": not a regular file";
          found.push_back({std::move(path), true, std::move(failure)});
          break;
        }
      }
    }
  }
  std::sort(found.begin(), found.end(),
            [](const StyleSheetFile& left, const StyleSheetFile& right) {
              return left.path < right.path;
            });
  if (found.empty()) {
    found.push_back({root, true, "found no *.css file in " + root});
  }
  return found;
}

}  // namespace

std::vector<StyleSheetFile> findStyleSheets(
    const std::vector<std::string>& paths,
    const std::vector<std::string>& excludes) {
  std::vector<StyleSheetFile> files;
  for (const std::string& path : paths) {
    command_system::FileFacts facts;
    if (path == kStandardStream || !command_system::describePath(path, facts) ||
        !facts.isDirectory) {
      files.push_back({path, false, {}});
      continue;
    }
    std::vector<StyleSheetFile> found = walkFolder(path, excludes);
    files.insert(files.end(), std::make_move_iterator(found.begin()),
                 std::make_move_iterator(found.end()));
  }
  return files;
}

bool globMatches(std::string_view pattern, std::string_view text) {
  // Matched without recursion. On a mismatch the last '*' takes one
  // character more and the pattern after it is tried again; a '*' that
  // would take a '/' gives up, and then the last '**' before it takes one
  // more instead (a single '*' cannot cross the '/' where the rest failed,
  // however the earlier stars are placed, but a '**' can).
  constexpr size_t kNone = std::string_view::npos;
  size_t patternAt = 0;
  size_t textAt = 0;
  size_t singlePattern = kNone;
  size_t singleText = 0;
  size_t doublePattern = kNone;
  size_t doubleText = 0;
  while (textAt < text.size()) {
    if (patternAt < pattern.size() && pattern[patternAt] == '*') {
      if (patternAt + 1 < pattern.size() && pattern[patternAt + 1] == '*') {
        while (patternAt < pattern.size() && pattern[patternAt] == '*') {
          ++patternAt;
        }
        doublePattern = patternAt;
        doubleText = textAt;
        singlePattern = kNone;
      } else {
        ++patternAt;
        singlePattern = patternAt;
        singleText = textAt;
      }
      continue;
    }
    const size_t textBytes = command_system::characterBytesAt(text, textAt);
    if (patternAt < pattern.size()) {
      if (pattern[patternAt] == '?' && text[textAt] != '/') {
        patternAt += 1;
        textAt += textBytes;
        continue;
      }
      const size_t patternBytes =
          command_system::characterBytesAt(pattern, patternAt);
      if (pattern.substr(patternAt, patternBytes) ==
          text.substr(textAt, textBytes)) {
        patternAt += patternBytes;
        textAt += textBytes;
        continue;
      }
    }
    if (singlePattern != kNone && text[singleText] != '/') {
      singleText += command_system::characterBytesAt(text, singleText);
      patternAt = singlePattern;
      textAt = singleText;
      continue;
    }
    singlePattern = kNone;
    if (doublePattern == kNone) return false;
    doubleText += command_system::characterBytesAt(text, doubleText);
    patternAt = doublePattern;
    textAt = doubleText;
  }
  while (patternAt < pattern.size() && pattern[patternAt] == '*') ++patternAt;
  return patternAt == pattern.size();
}
