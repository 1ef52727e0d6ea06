// What the plain timing programs share, the ones that build for Windows as
// well, where Google Benchmark is not at hand: their options, the inputs
// they time, and the lines their figures are printed as, which
// bench/windows_beside_native.sh reads from both builds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench_texts.h"
#include "run_timer.h"

struct TimingOptions {
  size_t minRuns = 5;
  double minSeconds = 0.3;
  bool allInputs = false;
  std::vector<std::string> inputNames;
};

// [--runs N] [--seconds S] [--all | INPUT...]; false for anything else.
bool parseTimingOptions(int argc, char** argv, TimingOptions& options);

// The inputs named on the command line; without names, the largest fetched
// sheet, the concatenation and the generated sheets; with --all, all.
std::vector<Input> chosenInputs(const TimingOptions& options);

// The options and inputs of program's command line. Prints the usage (with
// ownOptions, the program's own, before the shared ones) or "no such input"
// and returns false when there is nothing to time.
bool readTimingCommand(const char* program, int argc, char** argv,
                       TimingOptions& options, std::vector<Input>& inputs,
                       const char* ownOptions = "");

// One figure as a line of tab-separated fields: what was timed, the input,
// the median seconds of one run, the bytes and the count it handled.
void printFigure(const char* measure, const Input& input, double seconds,
                 size_t bytes, size_t count);

// job's runs as options ask for them.
template <typename Job>
RunTimes timeRuns(Job&& job, const TimingOptions& options) {
  return timeRuns(job, options.minRuns, options.minSeconds);
}
