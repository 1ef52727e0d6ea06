// Reading speed of readStyleSheet on real-world and generated style sheets,
// beside a plain pass over the same bytes (one read per byte, counting the
// braces and semicolons); the ratio of the two is the figure to watch.
//
// Real-world sheets come from bench/fetch_stylesheets.sh; without them only
// the generated sheets run. FILTER_STYLESHEET_DIR in the environment points
// the program at another folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "css/reader.h"
#include "model/stylesheet.h"

namespace {

struct PlainCounts {
  size_t openBraces = 0;
  size_t closeBraces = 0;
  size_t semicolons = 0;
};

// Kept out of line so both callers run the same code.
[[gnu::noinline]] PlainCounts plainPass(std::string_view text) {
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

// Bytes per second of the plain pass over text, measured once per input so
// that each read benchmark can report its ratio to it.
double plainBytesPerSecond(std::string_view text) {
  using Clock = std::chrono::steady_clock;
  const auto minimum = std::chrono::milliseconds(200);
  size_t passes = 0;
  auto start = Clock::now();
  auto elapsed = Clock::duration::zero();
  while (elapsed < minimum) {
    PlainCounts counts = plainPass(text);
    benchmark::DoNotOptimize(counts);
    ++passes;
    elapsed = Clock::now() - start;
  }
  double seconds = std::chrono::duration<double>(elapsed).count();
  return static_cast<double>(passes) * static_cast<double>(text.size()) /
         seconds;
}

void readBenchmark(benchmark::State& state, const std::string& text,
                   double plainSpeed) {
  using Clock = std::chrono::steady_clock;
  size_t ruleCount = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    Stylesheet sheet;
    int result = readStyleSheet(text, sheet);
    benchmark::DoNotOptimize(result);
    ruleCount = sheet.rules().size();
  }
  const double seconds =
      std::chrono::duration<double>(Clock::now() - start).count();
  const auto bytes = static_cast<int64_t>(text.size());
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["rules"] = static_cast<double>(ruleCount);
  // The read's bytes per second over the plain pass's.
  const double readSpeed = static_cast<double>(state.iterations()) *
                           static_cast<double>(bytes) / seconds;
  state.counters["vs_plain"] = readSpeed / plainSpeed;
}

void plainBenchmark(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    PlainCounts counts = plainPass(text);
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}

// A mix of what framework sheets hold: selector groups with classes, ids
// and combinators, comments, shorthands, colour functions, vendor
// properties, at-rules with nested blocks, and minified runs.
std::string generatedSheet(size_t targetBytes) {
  std::string text;
  text.reserve(targetBytes + 1024);
  text += "@charset \"UTF-8\";\n@import url(\"base.css\");\n";
  for (size_t index = 0; text.size() < targetBytes; ++index) {
    std::string n = std::to_string(index);
    text += "/* Component " + n + " */\n";
    text += ".btn-" + n + ",\n.btn-" + n + ":hover > span,\n#nav-" + n +
            " li + li a.active {\n"
            "  color: #1a2b3c;\n"
            "  background: url(img/icon-" +
            n +
            ".png) no-repeat rgb(10, 20, 30);\n"
            "  margin: 0 auto 1em;\n"
            "  padding: 4px 8px;\n"
            "  border: 1px solid rgba(0, 0, 0, 0.125);\n"
            "  font: bold 12px/1.5 \"Helvetica Neue\", Arial, sans-serif;\n"
            "  -webkit-transition: all .2s ease-in-out;\n"
            "  text-decoration: underline overline;\n"
            "}\n";
    text += "@media (min-width: 768px) {\n  .col-md-" + n +
            " { float: left; width: 50%; }\n  .row-" + n +
            " > * { padding-left: 15px; }\n}\n";
    text += "p.note-" + n +
            "{display:block;list-style:square inside;z-index:10;"
            "font-family:'Times New Roman',serif;line-height:1.42857143;"
            "border-left:thick dashed #F00}\n";
    text += "table td.cell-" + n +
            " { vertical-align: middle; text-align: center !important; "
            "white-space: nowrap; }\n";
  }
  return text;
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

struct Input {
  std::string name;
  std::string text;
  double plainSpeed = 0;
};

std::vector<Input> loadInputs() {
  std::vector<Input> inputs;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(stylesheetDir(), error)) {
    if (entry.path().extension() == ".css") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    inputs.push_back({file.filename().string(), readFile(file)});
  }
  for (size_t kilobytes : {10, 100, 1000, 10000}) {
    inputs.push_back({"generated-" + std::to_string(kilobytes) + "k",
                      generatedSheet(kilobytes * 1000)});
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Registered benchmarks keep pointers to the inputs until the run ends.
  std::vector<Input> inputs = loadInputs();
  for (Input& input : inputs) {
    input.plainSpeed = plainBytesPerSecond(input.text);
    benchmark::RegisterBenchmark(("Read/" + input.name).c_str(),
                                 [&input](benchmark::State& state) {
                                   readBenchmark(state, input.text,
                                                 input.plainSpeed);
                                 })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("PlainPass/" + input.name).c_str(),
                                 [&input](benchmark::State& state) {
                                   plainBenchmark(state, input.text);
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
