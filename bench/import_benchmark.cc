// Speed and memory of the import end to end (text to result block) on the
// fetched real-world style sheets, their concatenation and generated sheets
// of 1 000 and 100 000 distinct selectors, beside a plain pass over the same
// bytes (one read per byte, counting braces and semicolons).
//
// Real-world sheets come from bench/fetch_stylesheets.sh; without them only
// the generated sheets run. FILTER_STYLESHEET_DIR in the environment points
// the program at another folder.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "css_filter.h"
#include "import/css_importer.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

// Heap bytes in use and their high-water mark, so that a run can report its
// peak. Sizes are the allocator's usable sizes; global blocks are not heap.
namespace {
std::atomic<size_t> heapInUse{0};
std::atomic<size_t> heapPeak{0};

void* countedAllocate(size_t sizeBytes) {
  void* memory = std::malloc(sizeBytes == 0 ? 1 : sizeBytes);
  if (memory == nullptr) throw std::bad_alloc();
  const size_t inUse = heapInUse += malloc_usable_size(memory);
  size_t peak = heapPeak.load();
  while (inUse > peak && !heapPeak.compare_exchange_weak(peak, inUse)) {
  }
  return memory;
}

void countedFree(void* memory) {
  if (memory == nullptr) return;
  heapInUse -= malloc_usable_size(memory);
  std::free(memory);
}
}  // namespace

void* operator new(size_t sizeBytes) { return countedAllocate(sizeBytes); }
void* operator new[](size_t sizeBytes) { return countedAllocate(sizeBytes); }
void operator delete(void* memory) noexcept { countedFree(memory); }
void operator delete[](void* memory) noexcept { countedFree(memory); }
void operator delete(void* memory, size_t) noexcept { countedFree(memory); }
void operator delete[](void* memory, size_t) noexcept { countedFree(memory); }

namespace {

struct PlainCounts {
  size_t openBraces = 0;
  size_t closeBraces = 0;
  size_t semicolons = 0;
};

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

// Bytes per second of the plain pass over text, measured once per input so
// that each import benchmark can report its ratio to it.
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
  const size_t before = heapInUse.load();
  heapPeak.store(before);
  const ImportFigures figures = importOnce(text);
  const size_t peakHeapBytes = heapPeak.load() - before;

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

void plainBenchmark(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    PlainCounts counts = plainPass(text);
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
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
  std::string concatenated;
  for (const auto& file : files) {
    inputs.push_back({file.filename().string(), readFile(file)});
    concatenated += inputs.back().text;
    concatenated += '\n';
  }
  if (!files.empty()) {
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
  for (Input& input : inputs) {
    input.plainSpeed = plainBytesPerSecond(input.text);
    benchmark::RegisterBenchmark(("Import/" + input.name).c_str(),
                                 [&input](benchmark::State& state) {
                                   importBenchmark(state, input.text,
                                                   input.plainSpeed);
                                 })
        ->Unit(benchmark::kMillisecond);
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
