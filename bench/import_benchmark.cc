// Speed and memory of QP_Import, called through the built library's export
// with the platform's default settings, as a host calls it: on the fetched
// real-world style sheets, their concatenation and generated sheets of
// 10 000 and 200 000 distinct selectors, each beside the cssparser peer and
// a plain pass over the same bytes (one read per byte, counting braces and
// semicolons).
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

namespace {

struct ImportFigures {
  uint32_t recordCount = 0;
  size_t blockBytes = 0;
};

// One QP_Import of text; frees the result block as the host does.
bool importOnce(const std::string& text, ImportFigures& figures) {
  void* block = nullptr;
  if (filterExports().importText(nullptr, nullptr, text.c_str(), &block,
                                 nullptr, nullptr) != ResultOk) {
    return false;
  }
  const HostBlockCalls& blocks = filterExports().blocks;
  figures.blockBytes = blocks.size(block);
  ImportResultHeader header{};
  const void* base = blocks.lock(block);
  if (base != nullptr) {
    std::memcpy(&header, base, sizeof header);
    blocks.unlock(block);
  }
  blocks.free(block);
  figures.recordCount = header.recordCount;
  return true;
}

void importBenchmark(benchmark::State& state, const Input& input) {
  // The peak of one run, measured outside the timed loop.
  ImportFigures figures;
  bool imported = false;
  const size_t peakHeapBytes =
      peakHeapOf([&] { imported = importOnce(input.text, figures); });
  if (!imported) {
    state.SkipWithError("QP_Import failed");
    return;
  }
  for (auto _ : state) {
    ImportFigures run;
    importOnce(input.text, run);
    benchmark::DoNotOptimize(run);
  }
  reportSpeedRatios(state, input);
  const auto textBytes = static_cast<double>(input.text.size());
  state.SetItemsProcessed(state.iterations() * figures.recordCount);
  state.counters["records"] = figures.recordCount;
  // Seconds per record, to compare sheets of 10 000 and 200 000 selectors.
  state.counters["per_record"] = benchmark::Counter(
      figures.recordCount, benchmark::Counter::kIsIterationInvariantRate |
                               benchmark::Counter::kInvert);
  state.counters["blockBytes"] = static_cast<double>(figures.blockBytes);
  state.counters["peakHeapBytes"] = static_cast<double>(peakHeapBytes);
  // The memory target: the heap peak against twice the text plus the
  // result block, which is a global block and so not in the heap figures;
  // at most 1 meets it.
  state.counters["peakHeap_vs_budget"] =
      static_cast<double>(peakHeapBytes) /
      (2 * textBytes + static_cast<double>(figures.blockBytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Registered benchmarks keep pointers to the inputs until the run ends.
  std::vector<Input> inputs = importInputs();
  registerBesidePeers(inputs, "Import", importBenchmark,
                      benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
