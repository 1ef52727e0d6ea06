// Inputs, peers and the plain pass shared by the reading and import
// benchmarks: the fetched real-world style sheets, generated sheets, a pass
// over the same bytes that reads each once, and the cssparser peer, each
// timed beside the others in one run so that every figure is a ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_texts.h"

// A benchmark over one input.
using InputBenchmark = void (*)(benchmark::State& state, const Input& input);

// Sets the bytes processed and the speed ratios "vs_plain" and, when the
// peer is built, "vs_cssparser": the benchmark's bytes per second over the
// plain pass's and the peer's.
void reportSpeedRatios(benchmark::State& state, const Input& input);

// For each input, times the plain pass and the peer over it, then
// registers "<prefix>/<input name>" running measure in unit, then
// "CssParser/<input name>" when the peer is built, then
// "PlainPass/<input name>". The inputs must stay alive and in place until
// the benchmarks have run.
void registerBesidePeers(std::vector<Input>& inputs, const std::string& prefix,
                         InputBenchmark measure, benchmark::TimeUnit unit);
