// Inputs, peers and the plain pass shared by the reading and import
// benchmarks.
#include "bench_inputs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "host/host_library.h"

namespace {

void plainBenchmark(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    PlainCounts counts = plainPass(text);
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}

void peerBenchmark(benchmark::State& state, const std::string& text) {
  const PeerReadFunction peer = cssparserPeer();
  size_t declarationCount = 0;
  size_t ruleCount = 0;
  for (auto _ : state) {
    ruleCount = peer(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                     &declarationCount);
    benchmark::DoNotOptimize(ruleCount);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
  state.counters["rules"] = static_cast<double>(ruleCount);
  state.counters["declarations"] = static_cast<double>(declarationCount);
}

// Bytes per second of job over text, timed for at least 200 ms.
template <typename Job>
double bytesPerSecond(std::string_view text, Job&& job) {
  using Clock = std::chrono::steady_clock;
  const auto minimum = std::chrono::milliseconds(200);
  size_t passes = 0;
  const auto start = Clock::now();
  auto elapsed = Clock::duration::zero();
  while (elapsed < minimum) {
    job();
    ++passes;
    elapsed = Clock::now() - start;
  }
  const double seconds = std::chrono::duration<double>(elapsed).count();
  return static_cast<double>(passes) * static_cast<double>(text.size()) /
         seconds;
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

std::string concatenatedText(const std::vector<Input>& sheets) {
  std::string text;
  for (const Input& sheet : sheets) {
    text += sheet.text;
    text += '\n';
  }
  return text;
}

std::string generatedSelectorSheet(size_t selectorCount) {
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

std::vector<Input> importInputs() {
  std::vector<Input> inputs = loadFetchedSheets();
  if (!inputs.empty()) {
    inputs.push_back({"all-concatenated", concatenatedText(inputs)});
  }
  for (size_t selectors : {10000, 200000}) {
    inputs.push_back({"generated-" + std::to_string(selectors) + "-selectors",
                      generatedSelectorSheet(selectors)});
  }
  return inputs;
}

PeerReadFunction cssparserPeer() {
  // Loaded for the whole run.
  static HostLibrary library;
  static const PeerReadFunction peer = [] {
    const std::string path = FILTER_CSSPARSER_PEER;
    if (path.empty() || !std::filesystem::exists(path) || !library.load(path)) {
      return PeerReadFunction{nullptr};
    }
    return reinterpret_cast<PeerReadFunction>(
        library.find("cssparser_peer_read"));
  }();
  return peer;
}

const FilterExports& filterExports() {
  static HostLibrary library;
  static const FilterExports exports = [] {
    FilterExports found{};
    if (library.load(FILTER_LIBRARY_LOAD_NAME)) {
      found.importText = reinterpret_cast<decltype(found.importText)>(
          library.find("QP_Import"));
      found.exportBlock = reinterpret_cast<decltype(found.exportBlock)>(
          library.find("QP_Export"));
      found.getFilterInfo = reinterpret_cast<decltype(found.getFilterInfo)>(
          library.find("GetFilterInfo"));
      if (!findHostBlockCalls(library, &found.blocks)) {
        found.blocks = HostBlockCalls{};
      }
    }
    return found;
  }();
  if (exports.importText == nullptr || exports.exportBlock == nullptr ||
      exports.getFilterInfo == nullptr || exports.blocks.alloc == nullptr) {
    std::fprintf(stderr, "cannot load the exports of %s\n",
                 FILTER_LIBRARY_LOAD_NAME);
    std::abort();
  }
  return exports;
}

void reportSpeedRatios(benchmark::State& state, const Input& input) {
  const auto textBytes = static_cast<double>(input.text.size());
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(input.text.size()));
  // Runs per second times size, over the peer's bytes per second.
  state.counters["vs_plain"] =
      benchmark::Counter(textBytes / input.plainSpeed,
                         benchmark::Counter::kIsIterationInvariantRate);
  if (input.peerSpeed > 0) {
    state.counters["vs_cssparser"] =
        benchmark::Counter(textBytes / input.peerSpeed,
                           benchmark::Counter::kIsIterationInvariantRate);
  }
}

void registerBesidePeers(std::vector<Input>& inputs, const std::string& prefix,
                         InputBenchmark measure, benchmark::TimeUnit unit) {
  const PeerReadFunction peer = cssparserPeer();
  if (peer == nullptr) {
    std::fprintf(stderr,
                 "the cssparser peer is not built; its figures are left "
                 "out\n");
  }
  for (Input& input : inputs) {
    input.plainSpeed = bytesPerSecond(input.text, [&] {
      PlainCounts counts = plainPass(input.text);
      benchmark::DoNotOptimize(counts);
    });
    if (peer != nullptr) {
      input.peerSpeed = bytesPerSecond(input.text, [&] {
        size_t declarationCount = 0;
        benchmark::DoNotOptimize(
            peer(reinterpret_cast<const uint8_t*>(input.text.data()),
                 input.text.size(), &declarationCount));
      });
    }
    benchmark::RegisterBenchmark(
        (prefix + "/" + input.name).c_str(),
        [&input, measure](benchmark::State& state) { measure(state, input); })
        ->Unit(unit);
    if (peer != nullptr) {
      benchmark::RegisterBenchmark(("CssParser/" + input.name).c_str(),
                                   [&input](benchmark::State& state) {
                                     peerBenchmark(state, input.text);
                                   })
          ->Unit(unit);
    }
    benchmark::RegisterBenchmark(("PlainPass/" + input.name).c_str(),
                                 [&input](benchmark::State& state) {
                                   plainBenchmark(state, input.text);
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
}
