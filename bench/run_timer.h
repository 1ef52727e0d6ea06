// The timing loop of the benchmark programs that build for Windows as well,
// where Google Benchmark is not at hand: a job run until both a number of
// runs and a time have passed, reported by the median run, which a busy
// machine disturbs less than the mean.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

struct RunTimes {
  double medianSeconds = 0;
  double fastestSeconds = 0;
  size_t runs = 0;
};

// The median of samples; 0 for none.
inline double medianOf(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t middle = samples.size() / 2;
  return samples.size() % 2 != 0 ? samples[middle]
                                 : (samples[middle - 1] + samples[middle]) / 2;
}

// The seconds of each run of job, after one run that is not counted.
template <typename Job>
RunTimes timeRuns(Job&& job, size_t minRuns, double minSeconds) {
  using Clock = std::chrono::steady_clock;
  job();
  std::vector<double> seconds;
  double total = 0;
  while (seconds.size() < minRuns || total < minSeconds) {
    const auto start = Clock::now();
    job();
    const double run =
        std::chrono::duration<double>(Clock::now() - start).count();
    seconds.push_back(run);
    total += run;
  }
  RunTimes times;
  times.runs = seconds.size();
  times.fastestSeconds = *std::min_element(seconds.begin(), seconds.end());
  times.medianSeconds = medianOf(std::move(seconds));
  return times;
}
