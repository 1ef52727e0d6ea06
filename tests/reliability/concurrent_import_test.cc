// Imports of different style sheets on several threads at once give the
// same blocks, byte for byte, as the same imports one after another.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "css_filter.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"
#include "reliability_fixtures.h"
#include "support/result_matchers.h"

namespace {

// Also the number of fixtures used: thread 0 imports the first and thread 7 the eighth, so
// importFixtures must give at least this many.
constexpr size_t kThreadCount = 8;
constexpr int kImportsPerThread = 12;

struct Imported {
  uint16_t code = ResultOk;
  Bytes block;
};

Imported importOnce(const Bytes& text) {
  Imported imported;
  void* resultBlock = nullptr;
  imported.code =
      QP_Import(nullptr, nullptr, text.data(), &resultBlock, nullptr, nullptr);
  if (imported.code != ResultOk) return imported;
  // Declared before the lock, so that on return the lock is released first and the block after it.
  const OwnedGlobalBlock owned(resultBlock);
  imported.block.resize(platform::globalSize(owned.get()));
  const LockedBlock locked(owned.get());
  if (locked.isLocked()) {
    std::memcpy(imported.block.data(), locked.data(), imported.block.size());
  }
  return imported;
}

TEST(ConcurrentImportTest, ThreadsGiveTheBlocksOfTheSerialRuns) {
  const std::vector<ImportFixture> fixtures = importFixtures();
  ASSERT_GE(fixtures.size(), kThreadCount);
  std::vector<Imported> serial;
  for (size_t thread = 0; thread < kThreadCount; ++thread) {
    serial.push_back(importOnce(fixtures[thread].text));
    ASSERT_RESULT(ResultOk, serial.back().code) << fixtures[thread].label;
  }
  // Counted after the serial runs, so that whatever the first imports may keep for good is not
  // taken for blocks left by the threads.
  const size_t blocksBefore = platform::hooks::liveGlobalBlocks();

  // Each thread counts its imports that differ from the serial run; the
  // checks are made here, once every thread is done.
  std::vector<int> mismatches(kThreadCount, 0);
  {
    // Holds every thread until all eight have arrived, so that the imports overlap instead of
    // running as the threads happen to start.
    std::latch start(kThreadCount);
    std::vector<std::thread> threads;
    for (size_t thread = 0; thread < kThreadCount; ++thread) {
      // The index is copied because the loop changes it; the rest can be captured by reference, as
      // the threads are joined before any of it goes out of scope.
      threads.emplace_back([&, thread] {
        start.arrive_and_wait();
        for (int round = 0; round < kImportsPerThread; ++round) {
          const Imported imported = importOnce(fixtures[thread].text);
          if (imported.code != ResultOk ||
              imported.block != serial[thread].block) {
            // Needs no lock: each thread writes only its own element, and the join comes before
            // the reads.
            ++mismatches[thread];
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }

  for (size_t thread = 0; thread < kThreadCount; ++thread) {
    EXPECT_EQ(0, mismatches[thread]) << fixtures[thread].label;
  }
  EXPECT_EQ(blocksBefore, platform::hooks::liveGlobalBlocks());
  EXPECT_EQ(0u, platform::hooks::outstandingLocks());
}

}  // namespace
