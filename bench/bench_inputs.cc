// Inputs, peers and the plain pass shared by the reading and import
// benchmarks.
#include "bench_inputs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

void plainBenchmark(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    PlainCounts counts = plainPass(text);
    // Nothing else reads the counts, so without this the compiler could drop the pass being timed.
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}

// Calls the peer without a null check; registerBesidePeers registers this benchmark only when
// cssparserPeer() returned a function.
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
  // Both counters hold the figures of the last pass, not a sum over the iterations.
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
  // Elapsed starts at zero, so job runs at least once and the division below is by 0.2 s or more.
  // A text of 1,000,000 bytes passed 50 times in 0.25 s gives 200,000,000 bytes per second.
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

void reportSpeedRatios(benchmark::State& state, const Input& input) {
  // The rate flag multiplies the value by the iterations and divides it by the measured time. With
  // 1,000,000 bytes and a plainSpeed of 2e9 the value is 0.0005; 1000 iterations in one second
  // make vs_plain 0.5, half the plain pass's speed.
  const auto textBytes = static_cast<double>(input.text.size());
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(input.text.size()));
  // Runs per second times size, over the peer's bytes per second.
  state.counters["vs_plain"] =
      benchmark::Counter(textBytes / input.plainSpeed,
                         benchmark::Counter::kIsIterationInvariantRate);
  // peerSpeed keeps its initial 0 when no peer was timed; skipping the counter then avoids a
  // division by zero.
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
    // Both speeds are stored in the input here, before a benchmark runs, because reportSpeedRatios
    // divides by them later.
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
    // The lambda runs after this function has returned: it holds input by reference, so growing
    // the vector would leave it dangling, and measure by copy, because the parameter is gone by
    // then.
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
