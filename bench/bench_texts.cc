// Inputs shared by every benchmark program.
#include "bench_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "host/host_library.h"
#include "host/result_block_reader.h"

PlainCounts plainPass(std::string_view text) {
  PlainCounts counts;
  for (char c : text) {
    if (c == '{') {
      ++counts.openBraces;
    } else if (c == '}') {
      ++counts.closeBraces;
    } else if (c == ';') {
      ++counts.semicolons;
    }
  }
  return counts;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that failed to open makes the first iterator equal to the end one, so the string
  // comes out empty and nothing is thrown.
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

std::filesystem::path stylesheetDir() {
  // Only an unset variable falls through to the configured folder; one set to an empty text is
  // still returned.
  if (const char* fromEnvironment = std::getenv("FILTER_STYLESHEET_DIR")) {
    return fromEnvironment;
  }
  return FILTER_STYLESHEET_DIR;
}

std::vector<Input> loadFetchedSheets() {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // With the error code passed in, a folder that cannot be opened gives the end iterator instead
  // of an exception, and the loop runs zero times.
  for (const auto& entry :
       std::filesystem::directory_iterator(stylesheetDir(), error)) {
    if (entry.path().extension() == ".css") files.push_back(entry.path());
  }
  // Directory order is unspecified, so sorting keeps the order of the runs and the bytes of the
  // concatenation the same from run to run.
  std::sort(files.begin(), files.end());
  std::vector<Input> inputs;
  for (const auto& file : files) {
    inputs.push_back({file.filename().string(), readFile(file)});
  }
  return inputs;
}

std::string concatenatedText(const std::vector<Input>& sheets) {
  std::string text;
  for (const Input& sheet : sheets) {
    text += sheet.text;
    // Keeps the last token of one sheet from merging with the first of the next.
    text += '\n';
  }
  return text;
}

std::vector<Input> importInputs() {
  std::vector<Input> inputs = loadFetchedSheets();
  if (!inputs.empty()) {
    // The argument is built before push_back changes the vector, so the concatenation holds the
    // fetched sheets only.
    inputs.push_back({"all-concatenated", concatenatedText(inputs)});
  }
  for (size_t selectors : {10000, 200000}) {
    // The name has no ".css" ending, which is how writeInputs tells these texts from fetched
    // files.
    inputs.push_back({"generated-" + std::to_string(selectors) + "-selectors",
                      generatedSelectorSheet(selectors)});
  }
  return inputs;
}

PeerReadFunction cssparserPeer() {
  // Loaded for the whole run.
  static HostLibrary library;
  // The initializer runs on the first call only, so a failed load is remembered as null and not
  // tried again.
  static const PeerReadFunction peer = [] {
    const std::string path = FILTER_CSSPARSER_PEER;
    if (path.empty() || !std::filesystem::exists(path) || !library.load(path)) {
      return PeerReadFunction{nullptr};
    }
    return reinterpret_cast<PeerReadFunction>(
        library.find("cssparser_peer_read"));
  }();
  return peer;
}

std::string filterLibraryPath() {
  if (const char* fromEnvironment = std::getenv("FILTER_BENCH_LIBRARY")) {
    return fromEnvironment;
  }
  return FILTER_LIBRARY_LOAD_NAME;
}

const FilterExports& filterExports() {
  // The path that counts is the one read on the first call; changing the environment later does
  // not load another library.
  static const LoadedFilter filter = loadFilter(filterLibraryPath());
  return requireFilterExports(filter, filterLibraryPath());
}

uint32_t resultRecordCount(const std::string& resultBytes) {
  ImportResultHeader header{};
  if (resultBytes.size() < sizeof header) return 0;
  // Copied out because the string's bytes need not be aligned for the header type.
  std::memcpy(&header, resultBytes.data(), sizeof header);
  return header.recordCount;
}

std::vector<HostBlockStyle> resultStyles(const std::string& resultBytes) {
  std::vector<HostBlockStyle> styles;
  std::string error;
  if (!readResultRecords(resultBytes, styles, error)) {
    std::fprintf(stderr, "the import's result block is damaged: %s\n",
                 error.c_str());
    std::abort();
  }
  return styles;
}
