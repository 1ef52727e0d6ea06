// Inputs shared by every benchmark program, those on Google Benchmark and
// the plain timing programs that also build for Windows: the fetched
// real-world style sheets, generated sheets, a plain pass that reads each
// byte once, the cssparser peer and the filter library loaded by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "css_filter.h"
#include "generated_sheets.h"
#include "host/filter_exports.h"
#include "host/host_block_writer.h"
#include "host/host_blocks.h"

struct PlainCounts {
  size_t openBraces = 0;
  size_t closeBraces = 0;
  size_t semicolons = 0;
};

// Counts the braces and semicolons of text, one read per byte. Kept out of
// line so that every program runs the same code.
[[gnu::noinline]] PlainCounts plainPass(std::string_view text);

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// FILTER_STYLESHEET_DIR from the environment, else the folder the build
// was configured with (where bench/fetch_stylesheets.sh puts the sheets).
std::filesystem::path stylesheetDir();

// A named style sheet; registerBesidePeers fills in the speeds.
struct Input {
  std::string name;
  std::string text;
  // Bytes per second of the plain pass and of the cssparser peer over
  // text; the peer's is 0 when the peer is not built.
  double plainSpeed = 0;
  double peerSpeed = 0;
};

// The .css files of stylesheetDir() in name order, named by file name;
// none when the folder is missing.
std::vector<Input> loadFetchedSheets();

// The texts of sheets one after the other, each followed by a line feed.
std::string concatenatedText(const std::vector<Input>& sheets);

// The fetched sheets, their concatenation ("all-concatenated") and the
// generated sheets of 10 000 and 200 000 selectors, as the import figures
// and the whole-process runs take them.
std::vector<Input> importInputs();

// The cssparser peer's entry: reads sizeBytes of text into a rule list and
// returns the number of rules, storing the number of declarations.
using PeerReadFunction = size_t (*)(const uint8_t* text, size_t sizeBytes,
                                    size_t* declarationCount);
// The peer built beside the benchmarks, loaded once; null when absent.
PeerReadFunction cssparserPeer();

// FILTER_BENCH_LIBRARY from the environment, else the filter library
// beside the benchmark: a build of another version is timed by the same
// programs.
std::string filterLibraryPath();

// The filter library at filterLibraryPath(), loaded as a host loads it and
// its exports found by name as a host does, with the platform's default
// settings. Global blocks go to and come from it as a host's do. Aborts with
// a message when the library or an export is missing.
const FilterExports& filterExports();

// The record count in the header of an import result's bytes; 0 when the
// bytes are too short for a header.
uint32_t resultRecordCount(const std::string& resultBytes);
// The records of an import result as a host block's styles: the fixed part,
// the name without its NUL and the attribute entries after it. Aborts with
// a message when the block does not hold what its header says.
std::vector<HostBlockStyle> resultStyles(const std::string& resultBytes);
