// The name table the style sheet finds selector names in: our flat
// open-addressing NameIndex against tsl::robin_map with the same hash, both
// keyed by views of the selector texts of the fetched sheets, their
// concatenation and a generated sheet of 200 000 distinct selectors. Each
// run indexes every selector text in document order (as indexing a sheet
// does) and then looks each one up again (as building records by name
// would).
#include <benchmark/benchmark.h>
#include <tsl/robin_map.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench_inputs.h"
#include "css/reader.h"
#include "model/name_index.h"
#include "model/stylesheet.h"

namespace {

struct NameHash {
  size_t operator()(std::string_view text) const { return hashName(text); }
};

// The selector texts of one input, in document order.
struct SelectorTexts {
  std::string name;
  std::string text;
  Stylesheet sheet;
  std::vector<std::string_view> names;
};

void fill(SelectorTexts& texts) {
  readStyleSheet(texts.text, texts.sheet);
  for (const Rule& rule : texts.sheet.rules()) {
    for (const Selector& selector : rule.selectors()) {
      texts.names.push_back(selector.text());
    }
  }
}

void nameIndexBenchmark(benchmark::State& state, const SelectorTexts& texts) {
  uint64_t found = 0;
  for (auto _ : state) {
    NameIndex index;
    index.reserve(texts.names.size());
    for (std::string_view name : texts.names) index.add(name, hashName(name));
    for (std::string_view name : texts.names) {
      found += index.find(name, hashName(name));
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(texts.names.size()));
}

void robinMapBenchmark(benchmark::State& state, const SelectorTexts& texts) {
  uint64_t found = 0;
  for (auto _ : state) {
    tsl::robin_map<std::string_view, uint32_t, NameHash> map;
    map.reserve(texts.names.size());
    for (std::string_view name : texts.names) {
      map.try_emplace(name, static_cast<uint32_t>(map.size()));
    }
    for (std::string_view name : texts.names) found += map.find(name)->second;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(texts.names.size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Registered benchmarks keep pointers to the texts until the run ends.
  std::vector<Input> inputs = importInputs();
  std::vector<std::unique_ptr<SelectorTexts>> all;
  for (Input& input : inputs) {
    auto texts = std::make_unique<SelectorTexts>();
    texts->name = input.name;
    texts->text = std::move(input.text);
    fill(*texts);
    const SelectorTexts& kept = *texts;
    benchmark::RegisterBenchmark(
        ("NameIndex/" + kept.name).c_str(),
        [&kept](benchmark::State& state) { nameIndexBenchmark(state, kept); });
    benchmark::RegisterBenchmark(
        ("RobinMap/" + kept.name).c_str(),
        [&kept](benchmark::State& state) { robinMapBenchmark(state, kept); });
    all.push_back(std::move(texts));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
