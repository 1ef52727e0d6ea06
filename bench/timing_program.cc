// Options, inputs and figure lines of the plain timing programs.
#include "timing_program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Turns a command line into the inputs to time and prints the measured figures. readTimingCommand
// parses the options first, then filters the result of importInputs by them, and fails if no input
// remains. Options not given keep the values the caller set beforehand.
bool parseTimingOptions(int argc, char** argv, TimingOptions& options) {
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    // A --runs or --seconds in last place has no value, so it falls through to the dash test and
    // is refused.
    const bool hasValue = index + 1 < argc;
    if (argument == "--runs" && hasValue) {
      options.minRuns = std::strtoul(argv[++index], nullptr, 10);
    } else if (argument == "--seconds" && hasValue) {
      options.minSeconds = std::strtod(argv[++index], nullptr);
    } else if (argument == "--all") {
      options.allInputs = true;
    } else if (argument.starts_with("-")) {
      return false;
    } else {
      options.inputNames.emplace_back(argument);
    }
  }
  // strtoul gives 0 for a word that is no number, so "--runs abc" fails here just as "--runs 0"
  // does.
  return options.minRuns > 0;
}

std::vector<Input> chosenInputs(const TimingOptions& options) {
  std::vector<Input> inputs = importInputs();
  if (options.allInputs) return inputs;
  const auto named = [&](const Input& input) {
    return std::find(options.inputNames.begin(), options.inputNames.end(),
                     input.name) != options.inputNames.end();
  };
  // Points into inputs, which must stay unchanged until the selection below is done.
  const Input* largest = nullptr;
  for (const Input& input : inputs) {
    if (!input.name.ends_with(".css")) continue;
    if (largest == nullptr || input.text.size() > largest->text.size()) {
      largest = &input;
    }
  }
  std::vector<Input> chosen;
  for (const Input& input : inputs) {
    const bool byDefault = options.inputNames.empty() &&
                           (&input == largest || !input.name.ends_with(".css"));
    // The result follows the order of inputs, and a name given twice still selects its input once.
    if (byDefault || named(input)) chosen.push_back(input);
  }
  return chosen;
}

void printFigure(const char* measure, const Input& input, double seconds,
                 size_t bytes, size_t count) {
  std::printf("%s\t%s\t%.6f\t%zu\t%zu\n", measure, input.name.c_str(), seconds,
              bytes, count);
  // Piped output is buffered in blocks, so without this a later abort would lose finished figures.
  std::fflush(stdout);
}

bool readTimingCommand(const char* program, int argc, char** argv,
                       TimingOptions& options, std::vector<Input>& inputs,
                       const char* ownOptions) {
  if (!parseTimingOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s%s [--runs N] [--seconds S] [--all | INPUT...]\n",
                 program, ownOptions);
    return false;
  }
  inputs = chosenInputs(options);
  if (inputs.empty()) {
    std::fprintf(stderr, "%s: no such input\n", program);
    return false;
  }
  return true;
}
