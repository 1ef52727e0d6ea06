// The count of running jobs, or kChanging while the code page changes.
#include "filter/job_gate.h"

#include <atomic>
#include <thread>

namespace {

constexpr int kChanging = -1;

constinit std::atomic<int> runningJobs{0};

}  // namespace

RunningJob::RunningJob() {
  int jobs = runningJobs.load(std::memory_order_relaxed);
  for (;;) {
    if (jobs == kChanging) {
      // A change takes microseconds; the host should not overlap one with a
      // job at all.
      std::this_thread::yield();
      jobs = runningJobs.load(std::memory_order_relaxed);
      continue;
    }
    if (runningJobs.compare_exchange_weak(jobs, jobs + 1,
                                          std::memory_order_acquire,
                                          std::memory_order_relaxed))
      return;
  }
}

RunningJob::~RunningJob() {
  runningJobs.fetch_sub(1, std::memory_order_release);
}

CodePageChange::CodePageChange() {
  int idle = 0;
  held = runningJobs.compare_exchange_strong(idle, kChanging,
                                             std::memory_order_acquire);
}

CodePageChange::~CodePageChange() {
  if (held) runningJobs.store(0, std::memory_order_release);
}
