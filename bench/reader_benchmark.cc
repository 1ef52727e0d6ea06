// Reading speed of readStyleSheet on real-world style sheets, their
// concatenation and generated sheets, beside the cssparser peer and a plain
// pass over the same bytes (one read per byte, counting the braces and
// semicolons); the ratios are the figures to watch.
//
// Real-world sheets come from bench/fetch_stylesheets.sh; without them only
// the generated sheets run. FILTER_STYLESHEET_DIR in the environment points
// the program at another folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "css/reader.h"
#include "model/stylesheet.h"

namespace {

void readBenchmark(benchmark::State& state, const Input& input) {
  size_t ruleCount = 0;
  for (auto _ : state) {
    Stylesheet sheet;
    int result = readStyleSheet(input.text, sheet);
    benchmark::DoNotOptimize(result);
    ruleCount = sheet.rules().size();
  }
  reportSpeedRatios(state, input);
  state.counters["rules"] = static_cast<double>(ruleCount);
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

std::vector<Input> loadInputs() {
  std::vector<Input> inputs = loadFetchedSheets();
  if (!inputs.empty()) {
    inputs.push_back({"all-concatenated", concatenatedText(inputs)});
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
  registerBesidePeers(inputs, "Read", readBenchmark, benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
