// The code page changes only between jobs: a change is refused while a job
// runs, and a job that starts during a change waits for its end.
#include "filter/job_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

TEST(JobGateTest, ChangeIsRefusedWhileAJobRuns) {
  {
    const RunningJob first;
    const RunningJob second;
    EXPECT_FALSE(CodePageChange().isHeld());
  }
  EXPECT_TRUE(CodePageChange().isHeld());
}

TEST(JobGateTest, OneChangeAtATime) {
  const CodePageChange change;
  ASSERT_TRUE(change.isHeld());
  EXPECT_FALSE(CodePageChange().isHeld());
}

TEST(JobGateTest, JobStartingDuringAChangeWaitsForItsEnd) {
  std::atomic<bool> started = false;
  std::optional<CodePageChange> change;
  change.emplace();
  ASSERT_TRUE(change->isHeld());
  std::thread job([&] {
    const RunningJob running;
    started = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(started);
  change.reset();
  job.join();
  EXPECT_TRUE(started);
}

}  // namespace
