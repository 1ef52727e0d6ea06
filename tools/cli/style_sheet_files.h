// The style sheets that the check command's paths name: files as they are,
// and folders walked for every style sheet below them, minus what an
// exclude pattern matches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct StyleSheetFile {
  // As given, or for a file found in a folder the folder as given joined to
  // the names below it by '/'.
  std::string path;
  // True for what a folder's walk found.
  bool inFolder = false;
  // Why the file cannot be checked, when the walk already knows: "cannot
  // read PATH: REASON" for a folder that cannot be listed or an entry that
  // is no regular file, "found no *.css file in PATH" for a folder that
  // holds none. Empty otherwise; reading the file tells the rest.
  std::string failure;
};

// The files that paths name, in their order. "-" and a path that names no
// folder stand for themselves. A folder stands for every entry below it
// whose name ends in ".css" (any case) and that is no folder, sorted by the
// bytes of their paths; the walk enters the folders below it but not links
// to folders, so that it stays inside the tree and ends. An exclude
// pattern skips what the walk finds (a file, or a folder with everything
// below it), never a path given: one without '/' is matched against the
// entry's name, one with '/' against its whole path (see globMatches).
std::vector<StyleSheetFile> findStyleSheets(
    const std::vector<std::string>& paths,
    const std::vector<std::string>& excludes);

// Whether the whole text matches the pattern: '*' matches any run of
// characters without '/', '**' any run at all, '?' one character other
// than '/', and every other character itself. Characters are those of the
// system's file names (a two-byte character of the code page on Windows),
// so that no pattern matches half of one.
bool globMatches(std::string_view pattern, std::string_view text);
