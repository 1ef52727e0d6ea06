// The library's heap: blocks of every size and alignment usable in full,
// sizes no block can have refused, and threads that never get the same
// memory at once; on Windows, where the DLL keeps memory of its own, freed
// large regions and small slots reused and kept within their bounds.
#include "platform/library_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace {

class LibraryHeapTest : public testing::Test {
 protected:
  void SetUp() override { platform::releaseKeptRegions(); }
  void TearDown() override { platform::releaseKeptRegions(); }
};

// Writes every byte of a block and reads it back.
testing::AssertionResult isUsable(void* memory, size_t sizeBytes,
                                  unsigned char mark) {
  volatile unsigned char* bytes = static_cast<unsigned char*>(memory);
  for (size_t at = 0; at < sizeBytes; ++at) bytes[at] = mark;
  for (size_t at = 0; at < sizeBytes; ++at) {
    if (bytes[at] != mark) {
      return testing::AssertionFailure() << "byte " << at << " changed";
    }
  }
  return testing::AssertionSuccess();
}

TEST_F(LibraryHeapTest, GivesAlignedUsableBlocksOfEverySize) {
  const size_t threshold = platform::kRegionThresholdBytes;
  const size_t small = platform::kSmallBlockBytes;
  for (const size_t sizeBytes :
       {size_t{0}, size_t{1}, size_t{16}, size_t{17}, size_t{24}, small - 1,
        small, small + 1, size_t{4096}, threshold - 17, threshold - 16,
        threshold, threshold + 1, size_t{3} << 20}) {
    for (const size_t alignment :
         {size_t{1}, size_t{8}, size_t{16}, size_t{64}, size_t{4096}}) {
      SCOPED_TRACE(testing::Message()
                   << sizeBytes << " bytes aligned to " << alignment);
      void* memory = platform::allocateLibraryMemory(sizeBytes, alignment);
      ASSERT_NE(nullptr, memory);
      const size_t expectedAlignment = alignment < 16 ? 16 : alignment;
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(memory) % expectedAlignment);
      EXPECT_TRUE(isUsable(memory, sizeBytes, 0xA5));
      platform::releaseLibraryMemory(memory);
    }
  }
}

TEST_F(LibraryHeapTest, RefusesASizeNoRegionCanHold) {
  EXPECT_EQ(nullptr, platform::allocateLibraryMemory(SIZE_MAX - 8, 16));
  // Rounded up to its alignment, the size would wrap to a few bytes.
  EXPECT_EQ(nullptr, platform::allocateLibraryMemory(SIZE_MAX - 8, 64));
  EXPECT_EQ(nullptr, platform::allocateLibraryMemory(size_t{1} << 62, 16));
}

#if !defined(_WIN32)
// The Linux heap is the C library's, which keeps what is freed on its own.
TEST_F(LibraryHeapTest, LinuxHeapKeepsNoRegionsOrSlabs) {
  platform::releaseLibraryMemory(
      platform::allocateLibraryMemory(size_t{3} << 20, 16));
  platform::releaseLibraryMemory(platform::allocateLibraryMemory(24, 16));
  EXPECT_EQ(0u, platform::keptRegionBytes());
  EXPECT_EQ(0u, platform::keptRegionCount());
  EXPECT_EQ(0u, platform::keptEmptySlabCount());
}
#else
TEST_F(LibraryHeapTest, ReusesAFreedLargeRegionForABlockOfItsSize) {
  constexpr size_t kBytes = 3 << 20;
  void* first = platform::allocateLibraryMemory(kBytes, 16);
  ASSERT_NE(nullptr, first);
  platform::releaseLibraryMemory(first);
  EXPECT_EQ(1u, platform::keptRegionCount());
  // A little smaller still fits the kept region.
  void* second = platform::allocateLibraryMemory(kBytes - 1000, 16);
  EXPECT_EQ(first, second);
  EXPECT_EQ(0u, platform::keptRegionCount());
  platform::releaseLibraryMemory(second);
}

TEST_F(LibraryHeapTest, KeepsAMuchLargerRegionForALargerBlock) {
  void* large = platform::allocateLibraryMemory(16 << 20, 16);
  ASSERT_NE(nullptr, large);
  platform::releaseLibraryMemory(large);
  void* small = platform::allocateLibraryMemory(1 << 20, 16);
  EXPECT_NE(large, small);
  EXPECT_EQ(1u, platform::keptRegionCount());
  platform::releaseLibraryMemory(small);
}

TEST_F(LibraryHeapTest, KeepsFreedRegionsWithinTheirBounds) {
  // Enough regions to pass the byte bound, then enough to pass the count.
  constexpr size_t kLargeBytes = size_t{5} << 20;
  for (const auto& [sizeBytes, count] :
       {std::pair{kLargeBytes, platform::kKeptRegionBytes / kLargeBytes + 2},
        std::pair{platform::kRegionThresholdBytes,
                  2 * platform::kKeptRegionCount}}) {
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i) {
      blocks.push_back(platform::allocateLibraryMemory(sizeBytes, 16));
      ASSERT_NE(nullptr, blocks.back());
    }
    for (void* block : blocks) platform::releaseLibraryMemory(block);
    EXPECT_LE(platform::keptRegionBytes(), platform::kKeptRegionBytes);
    EXPECT_LE(platform::keptRegionCount(), platform::kKeptRegionCount);
    EXPECT_GT(platform::keptRegionCount(), 0u);
  }
  // A region above the byte bound is never kept.
  platform::releaseKeptRegions();
  platform::releaseLibraryMemory(
      platform::allocateLibraryMemory(platform::kKeptRegionBytes + 1, 16));
  EXPECT_EQ(0u, platform::keptRegionCount());
}

// Fills every byte of each block with a mark of its own and checks them all
// afterwards: two blocks that shared a byte would show the later mark.
testing::AssertionResult holdTheirMarks(
    const std::vector<unsigned char*>& blocks, size_t sizeBytes) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (size_t at = 0; at < sizeBytes; ++at) {
      if (blocks[i][at] != static_cast<unsigned char>(i)) {
        return testing::AssertionFailure()
               << "block " << i << " byte " << at << " changed";
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST_F(LibraryHeapTest, SmallBlocksNeverShareMemoryAndFreedOnesAreReused) {
  // Enough blocks of each size to fill several slabs, and of the largest
  // more slabs than are kept empty.
  constexpr size_t kBlocks = 6000;
  for (const size_t sizeBytes :
       {size_t{1}, size_t{24}, size_t{200}, platform::kSmallBlockBytes}) {
    SCOPED_TRACE(testing::Message() << sizeBytes << " bytes");
    std::vector<unsigned char*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
      auto* block = static_cast<unsigned char*>(
          platform::allocateLibraryMemory(sizeBytes, 16));
      ASSERT_NE(nullptr, block);
      std::fill(block, block + sizeBytes, static_cast<unsigned char>(i));
      blocks.push_back(block);
    }
    EXPECT_TRUE(holdTheirMarks(blocks, sizeBytes));
    // Every other block freed and taken again: the freed slots come back,
    // and the blocks still held keep their bytes.
    std::vector<unsigned char*> freed;
    for (size_t i = 0; i < kBlocks; i += 2) {
      freed.push_back(blocks[i]);
      platform::releaseLibraryMemory(blocks[i]);
    }
    std::sort(freed.begin(), freed.end());
    size_t reused = 0;
    for (size_t i = 0; i < kBlocks; i += 2) {
      blocks[i] = static_cast<unsigned char*>(
          platform::allocateLibraryMemory(sizeBytes, 16));
      ASSERT_NE(nullptr, blocks[i]);
      if (std::binary_search(freed.begin(), freed.end(), blocks[i])) ++reused;
      std::fill(blocks[i], blocks[i] + sizeBytes,
                static_cast<unsigned char>(i));
    }
    EXPECT_EQ(freed.size(), reused);
    EXPECT_TRUE(holdTheirMarks(blocks, sizeBytes));
    for (unsigned char* block : blocks) platform::releaseLibraryMemory(block);
  }
  // The emptied slabs, more than are kept, stay within their bound until
  // they are given back.
  EXPECT_EQ(platform::kKeptSlabCount, platform::keptEmptySlabCount());
  platform::releaseKeptRegions();
  EXPECT_EQ(0u, platform::keptEmptySlabCount());
}
#endif  // !defined(_WIN32)

TEST_F(LibraryHeapTest, ThreadsNeverHoldTheSameMemory) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  const size_t sizes[] = {24,
                          200,
                          platform::kSmallBlockBytes,
                          5000,
                          platform::kRegionThresholdBytes,
                          300 * 1024,
                          1 << 20};
  std::atomic<int> clashes{0};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      const auto mark = static_cast<unsigned char>(thread + 1);
      std::vector<std::pair<unsigned char*, size_t>> held;
      for (int round = 0; round < kRounds; ++round) {
        const size_t sizeBytes = sizes[(round + thread) % std::size(sizes)];
        auto* memory = static_cast<unsigned char*>(
            platform::allocateLibraryMemory(sizeBytes, 16));
        if (memory == nullptr) {
          ++clashes;
          continue;
        }
        // The first and last bytes and one per page carry the thread's mark.
        for (size_t at = 0; at < sizeBytes; at += 4096) memory[at] = mark;
        if (sizeBytes > 0) memory[sizeBytes - 1] = mark;
        held.emplace_back(memory, sizeBytes);
        if (held.size() < 4) continue;
        // Frees the oldest block after checking that no one wrote into it.
        auto [oldest, oldestBytes] = held.front();
        for (size_t at = 0; at < oldestBytes; at += 4096) {
          if (oldest[at] != mark) ++clashes;
        }
        if (oldest[oldestBytes - 1] != mark) ++clashes;
        platform::releaseLibraryMemory(oldest);
        held.erase(held.begin());
      }
      for (auto [memory, sizeBytes] : held) {
        platform::releaseLibraryMemory(memory);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, clashes.load());
}

}  // namespace
