// Inputs and the plain pass shared by the reading and import benchmarks:
// the fetched real-world style sheets and a pass over the same bytes that
// reads each once, the speed the other figures are compared with.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct PlainCounts {
  size_t openBraces = 0;
  size_t closeBraces = 0;
  size_t semicolons = 0;
};

// Counts the braces and semicolons of text, one read per byte. Kept out of
// line so that every program runs the same code.
[[gnu::noinline]] PlainCounts plainPass(std::string_view text);

// Bytes per second of the plain pass over text, timed for at least 200 ms,
// so that a benchmark can report its ratio to it.
double plainBytesPerSecond(std::string_view text);

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// FILTER_STYLESHEET_DIR from the environment, else the folder the build
// was configured with (where bench/fetch_stylesheets.sh puts the sheets).
std::filesystem::path stylesheetDir();

// A named style sheet; registerBesidePlainPass fills in plainSpeed.
struct Input {
  std::string name;
  std::string text;
  double plainSpeed = 0;
};

// The .css files of stylesheetDir() in name order, named by file name;
// none when the folder is missing.
std::vector<Input> loadFetchedSheets();

// A benchmark over one input's text, given the plain pass's bytes per
// second over the same text.
using InputBenchmark = void (*)(benchmark::State& state,
                                const std::string& text, double plainSpeed);

// For each input, times the plain pass over it and registers
// "<prefix>/<input name>" running measure in unit, then
// "PlainPass/<input name>". The inputs must stay alive and in place until
// the benchmarks have run.
void registerBesidePlainPass(std::vector<Input>& inputs,
                             const std::string& prefix, InputBenchmark measure,
                             benchmark::TimeUnit unit);
