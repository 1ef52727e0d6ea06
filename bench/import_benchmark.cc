// Speed and memory of the import end to end (text to result block) on the
// fetched real-world style sheets, their concatenation and generated sheets
// of 1 000 and 100 000 distinct selectors, beside a plain pass over the same
// bytes (one read per byte, counting braces and semicolons).
//
// Real-world sheets come from bench/fetch_stylesheets.sh; without them only
// the generated sheets run. FILTER_STYLESHEET_DIR in the environment points
// the program at another folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "css_filter.h"
#include "heap_peak.h"
#include "import/css_importer.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

struct ImportFigures {
  uint32_t recordCount = 0;
  size_t blockBytes = 0;
};

ImportFigures importOnce(const std::string& text) {
  CssImporter importer(text);
  const OwnedGlobalBlock block = importer.run();
  ImportFigures figures;
  figures.blockBytes = platform::globalSize(block.get());
  LockedBlock locked(block.get());
  ImportResultHeader header{};
  std::memcpy(&header, locked.data(), sizeof header);
  figures.recordCount = header.recordCount;
  return figures;
}

void importBenchmark(benchmark::State& state, const std::string& text,
                     double plainSpeed) {
  platform::hooks::setBlocksMove(false);
  // The peak of one run, measured outside the timed loop.
  ImportFigures figures;
  const size_t peakHeapBytes = peakHeapOf([&] { figures = importOnce(text); });

  for (auto _ : state) {
    ImportFigures run = importOnce(text);
    benchmark::DoNotOptimize(run);
  }
  const auto textBytes = static_cast<double>(text.size());
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * figures.recordCount);
  state.counters["records"] = figures.recordCount;
  // Seconds per record, to compare sheets of 1 000 and 100 000 rules.
  state.counters["per_record"] = benchmark::Counter(
      figures.recordCount, benchmark::Counter::kIsIterationInvariantRate |
                               benchmark::Counter::kInvert);
  // Imports per second times size, over the plain pass's bytes per second.
  state.counters["vs_plain"] = benchmark::Counter(
      textBytes / plainSpeed, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["blockBytes"] = static_cast<double>(figures.blockBytes);
  state.counters["peakHeapBytes"] = static_cast<double>(peakHeapBytes);
  state.counters["peakHeap_per_textByte"] =
      static_cast<double>(peakHeapBytes) / textBytes;
  // The memory target: the heap peak against 4 times the text plus the
  // result block, which is a global block and so not in the heap figures;
  // below 1 meets it.
  state.counters["peakHeap_vs_budget"] =
      static_cast<double>(peakHeapBytes) /
      (4 * textBytes + static_cast<double>(figures.blockBytes));
  platform::hooks::resetHooks();
}

// Distinct selectors, each with a typical mix of properties: fields,
// entries, borders and, for every fourth, a table cell.
std::string generatedSheet(size_t selectorCount) {
  std::string text;
  text.reserve(selectorCount * 200);
  for (size_t index = 0; index < selectorCount; ++index) {
    const std::string n = std::to_string(index);
    switch (index % 4) {
      case 0:
        text += ".block-" + n +
                " { display: block; margin: 0 auto 1em; color: #1a2b3c; "
                "font-size: 12pt; line-height: 1.5em; }\n";
        break;
      case 1:
        text += "h" + n + ", .title-" + n +
                " { font-family: Georgia, serif; font-weight: bold; "
                "text-decoration: underline; width: 50%; }\n";
        break;
      case 2:
        text += "span.note-" + n +
                " { display: inline; background-color: rgba(1, 2, 3, 0.5); "
                "z-index: 10; opacity: .8; }\n";
        break;
      default:
        text += "td#cell-" + n +
                " { border-left: thin solid red; padding: 2px 4px; "
                "vertical-align: middle; text-align: center; }\n";
        break;
    }
  }
  return text;
}

std::vector<Input> loadInputs() {
  std::vector<Input> inputs = loadFetchedSheets();
  std::string concatenated;
  for (const Input& input : inputs) {
    concatenated += input.text;
    concatenated += '\n';
  }
  if (!inputs.empty()) {
    inputs.push_back({"all-concatenated", std::move(concatenated)});
  }
  for (size_t selectors : {1000, 100000}) {
    inputs.push_back({"generated-" + std::to_string(selectors) + "-selectors",
                      generatedSheet(selectors)});
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Registered benchmarks keep pointers to the inputs until the run ends.
  std::vector<Input> inputs = loadInputs();
  registerBesidePlainPass(inputs, "Import", importBenchmark,
                          benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
