// Inputs and the plain pass shared by the reading and import benchmarks.
#include "bench_inputs.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

void plainBenchmark(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    PlainCounts counts = plainPass(text);
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}

}  // namespace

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

double plainBytesPerSecond(std::string_view text) {
  using Clock = std::chrono::steady_clock;
  const auto minimum = std::chrono::milliseconds(200);
  size_t passes = 0;
  const auto start = Clock::now();
  auto elapsed = Clock::duration::zero();
  while (elapsed < minimum) {
    PlainCounts counts = plainPass(text);
    benchmark::DoNotOptimize(counts);
    ++passes;
    elapsed = Clock::now() - start;
  }
  const double seconds = std::chrono::duration<double>(elapsed).count();
  return static_cast<double>(passes) * static_cast<double>(text.size()) /
         seconds;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

std::filesystem::path stylesheetDir() {
  if (const char* fromEnvironment = std::getenv("FILTER_STYLESHEET_DIR")) {
    return fromEnvironment;
  }
  return FILTER_STYLESHEET_DIR;
}

std::vector<Input> loadFetchedSheets() {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(stylesheetDir(), error)) {
    if (entry.path().extension() == ".css") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Input> inputs;
  for (const auto& file : files) {
    inputs.push_back({file.filename().string(), readFile(file)});
  }
  return inputs;
}

void registerBesidePlainPass(std::vector<Input>& inputs,
                             const std::string& prefix, InputBenchmark measure,
                             benchmark::TimeUnit unit) {
  for (Input& input : inputs) {
    input.plainSpeed = plainBytesPerSecond(input.text);
    benchmark::RegisterBenchmark((prefix + "/" + input.name).c_str(),
                                 [&input, measure](benchmark::State& state) {
                                   measure(state, input.text, input.plainSpeed);
                                 })
        ->Unit(unit);
    benchmark::RegisterBenchmark(("PlainPass/" + input.name).c_str(),
                                 [&input](benchmark::State& state) {
                                   plainBenchmark(state, input.text);
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
}
