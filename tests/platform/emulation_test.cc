// Checks of the Linux emulation beyond the shared contract: the strictness
// that makes misuse visible, and the state that every copy of the layer in a
// process shares.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

class EmulationTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  void TearDown() override { platform::hooks::resetHooks(); }
};

TEST_F(EmulationTest, MisuseAbortsWithAMessage) {
  struct Case {
    const char* name;
    void (*misuse)();
    const char* message;
  };
  const Case cases[] = {
      {"double free",
       [] {
         platform::GlobalHandle block = platform::globalAlloc(4);
         platform::globalFree(block);
         platform::globalFree(block);
       },
       "globalFree: block already freed"},
      {"free while locked",
       [] {
         platform::GlobalHandle block = platform::globalAlloc(4);
         platform::globalLock(block);
         platform::globalFree(block);
       },
       "globalFree: block is still locked"},
      {"unbalanced unlock",
       [] {
         platform::GlobalHandle block = platform::globalAlloc(4);
         platform::globalUnlock(block);
       },
       "globalUnlock: block is not locked"},
      {"handle kept after a resize",
       [] {
         platform::GlobalHandle block = platform::globalAlloc(4);
         platform::GlobalHandle resized = platform::globalReAlloc(block, 8);
         (void)resized;
         platform::globalLock(block);
       },
       "globalLock: block already freed"},
      {"free of a foreign pointer",
       [] {
         static char notABlock[64] = {};
         platform::globalFree(notABlock);
       },
       "globalFree: not a global block handle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.misuse(), c.message);
  }
}

TEST_F(EmulationTest, ForeignPointerIsNoBlock) {
  static char notABlock[64] = {};
  EXPECT_EQ(platform::globalSize(notABlock), 0u);
  EXPECT_EQ(platform::globalLock(notABlock), nullptr);
  EXPECT_EQ(platform::globalSize(reinterpret_cast<void*>(16)), 0u);
}

// The layer knows its own live blocks without reading their headers
// through a probe, as far as its table of them holds; the blocks beyond it
// take the probe. Either way every call sees the block, and a freed one is
// reported.
TEST_F(EmulationTest, ManyLiveBlocksAreAllUsable) {
  constexpr size_t kBlocks = 20000;
  std::vector<platform::GlobalHandle> blocks;
  for (size_t index = 0; index < kBlocks; ++index) {
    blocks.push_back(platform::globalAlloc(1 + index % 64));
    ASSERT_NE(blocks.back(), nullptr);
  }
  size_t wrongAt = SIZE_MAX;
  for (size_t index = 0; index < kBlocks && wrongAt == SIZE_MAX; ++index) {
    platform::GlobalHandle block = blocks[index];
    void* data = platform::globalLock(block);
    if (data == nullptr || platform::globalSize(block) != 1 + index % 64) {
      wrongAt = index;
      break;
    }
    static_cast<unsigned char*>(data)[0] = static_cast<unsigned char>(index);
    platform::globalUnlock(block);
    platform::GlobalHandle resized = platform::globalReAlloc(block, 100);
    if (resized == nullptr) {
      wrongAt = index;
      break;
    }
    blocks[index] = resized;
    LockedBlock locked(resized);
    if (!locked.isLocked() || platform::globalSize(resized) != 100 ||
        static_cast<unsigned char*>(locked.data())[0] !=
            static_cast<unsigned char>(index)) {
      wrongAt = index;
    }
  }
  EXPECT_EQ(wrongAt, SIZE_MAX);
  for (platform::GlobalHandle block : blocks) platform::globalFree(block);
  // The last freed header is still kept for the misuse checks.
  EXPECT_DEATH(platform::globalSize(blocks.back()),
               "globalSize: block already freed");
}

TEST_F(EmulationTest, DataMovesOnTheLastUnlockOnly) {
  OwnedGlobalBlock block(platform::globalAlloc(32));
  void* first = platform::globalLock(block.get());
  ASSERT_NE(first, nullptr);
  static_cast<char*>(first)[0] = 'x';
  EXPECT_EQ(platform::globalLock(block.get()), first);
  platform::globalUnlock(block.get());
  platform::globalUnlock(block.get());
  LockedBlock relocked(block.get());
  EXPECT_NE(relocked.data(), first);
  EXPECT_EQ(static_cast<char*>(relocked.data())[0], 'x');
  relocked.unlock();

  platform::hooks::setBlocksMove(false);
  void* still = platform::globalLock(block.get());
  platform::globalUnlock(block.get());
  EXPECT_EQ(platform::globalLock(block.get()), still);
  platform::globalUnlock(block.get());
}

TEST_F(EmulationTest, UnlockedResizeGivesANewHandle) {
  platform::GlobalHandle block = platform::globalAlloc(4);
  platform::GlobalHandle resized = platform::globalReAlloc(block, 4000);
  ASSERT_NE(resized, nullptr);
  EXPECT_NE(resized, block);
  platform::globalFree(resized);
}

// As the shipped library runs: no moves, no new handles, no poisoning; a
// resize keeps the bytes and zeroes the new ones, as on Windows.
TEST_F(EmulationTest, WithoutStrictChecksBlocksStayInPlace) {
  platform::hooks::setStrictChecks(false);
  platform::GlobalHandle block = platform::globalAlloc(16);
  ASSERT_NE(block, nullptr);
  void* first = platform::globalLock(block);
  ASSERT_NE(first, nullptr);
  std::memset(first, 'x', 16);
  platform::globalUnlock(block);
  EXPECT_EQ(platform::globalLock(block), first);
  platform::globalUnlock(block);

  for (size_t sizeBytes : {size_t{100000}, size_t{8}, size_t{64}}) {
    SCOPED_TRACE(sizeBytes);
    platform::GlobalHandle resized = platform::globalReAlloc(block, sizeBytes);
    ASSERT_EQ(resized, block);
    EXPECT_EQ(platform::globalSize(block), sizeBytes);
  }
  const auto* bytes = static_cast<unsigned char*>(platform::globalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (size_t index = 0; index < 64; ++index) {
    // The first 8 bytes survived every resize; the rest was cut and regrown.
    EXPECT_EQ(bytes[index], index < 8 ? 'x' : 0) << "at " << index;
  }
  platform::globalUnlock(block);
  platform::globalFree(block);
  platform::hooks::setStrictChecks(true);
}

// The strict checks show a byte that a caller of the unfilled calls leaves
// unwritten: it holds a pattern, never the zero a cleared block would.
TEST_F(EmulationTest, StrictChecksFillUnfilledBytesWithAPattern) {
  constexpr size_t kMiB = size_t{1} << 20;
  auto hasNoZeroFrom = [](platform::GlobalHandle block, size_t fromBytes) {
    LockedBlock locked(block);
    const auto* bytes = static_cast<const unsigned char*>(locked.data());
    const size_t sizeBytes = platform::globalSize(block);
    for (size_t index = fromBytes; index < sizeBytes; ++index) {
      if (bytes[index] == 0) return false;
    }
    return locked.isLocked();
  };
  for (const size_t sizeBytes : {size_t{16}, 3 * kMiB}) {
    SCOPED_TRACE(sizeBytes);
    OwnedGlobalBlock block(platform::globalAllocUnfilled(sizeBytes));
    ASSERT_TRUE(block);
    EXPECT_TRUE(hasNoZeroFrom(block.get(), 0));
    {
      LockedBlock locked(block.get());
      std::memset(locked.data(), 0, sizeBytes);
    }
    platform::GlobalHandle grown =
        platform::globalReAllocUnfilled(block.get(), 2 * sizeBytes);
    ASSERT_NE(grown, nullptr);
    block.release();
    block.reset(grown);
    EXPECT_TRUE(hasNoZeroFrom(block.get(), sizeBytes));
  }
}

// As the shipped library runs, large blocks live in mappings of their own:
// they grow and shrink where they are, keep their bytes, and a cut followed
// by a regrowth clears what was cut when the block is a cleared one.
TEST_F(EmulationTest, WithoutStrictChecksLargeBlocksResizeInPlace) {
  constexpr size_t kMiB = size_t{1} << 20;
  platform::hooks::setStrictChecks(false);
  for (const bool unfilled : {false, true}) {
    SCOPED_TRACE(unfilled ? "unfilled" : "cleared");
    auto resize = [&](platform::GlobalHandle block, size_t sizeBytes) {
      return unfilled ? platform::globalReAllocUnfilled(block, sizeBytes)
                      : platform::globalReAlloc(block, sizeBytes);
    };
    platform::GlobalHandle block = unfilled
                                       ? platform::globalAllocUnfilled(3 * kMiB)
                                       : platform::globalAlloc(3 * kMiB);
    ASSERT_NE(block, nullptr);
    {
      LockedBlock locked(block);
      ASSERT_TRUE(locked.isLocked());
      std::memset(locked.data(), 'x', 3 * kMiB);
    }
    // Up from 3 MiB, down past a page boundary and into a page, up again,
    // and down to the C heap's sizes.
    const size_t sizes[] = {11 * kMiB + 5, kMiB + 3, 6 * kMiB, 20, 2 * kMiB};
    size_t kept = 3 * kMiB;
    for (const size_t sizeBytes : sizes) {
      SCOPED_TRACE(sizeBytes);
      ASSERT_EQ(resize(block, sizeBytes), block);
      EXPECT_EQ(platform::globalSize(block), sizeBytes);
      kept = std::min(kept, sizeBytes);
      LockedBlock locked(block);
      ASSERT_TRUE(locked.isLocked());
      const auto* bytes = static_cast<const unsigned char*>(locked.data());
      size_t wrongAt = SIZE_MAX;
      for (size_t index = 0; index < sizeBytes && wrongAt == SIZE_MAX;
           ++index) {
        if (index < kept ? bytes[index] != 'x' : !unfilled && bytes[index] != 0)
          wrongAt = index;
      }
      EXPECT_EQ(wrongAt, SIZE_MAX);
    }
    platform::globalFree(block);
  }
  platform::hooks::setStrictChecks(true);
}

TEST_F(EmulationTest, OnlyWindows1252AndUtf8AreActiveCodePages) {
  EXPECT_FALSE(platform::hooks::setActiveCodePage(932));
  EXPECT_EQ(platform::hooks::activeCodePage(), 1252u);
  EXPECT_TRUE(platform::hooks::setActiveCodePage(65001));
  EXPECT_EQ(platform::hooks::activeCodePage(), 65001u);
}

// Where the system refuses the page calls, the probes read the memory map;
// both ways must give the same answers.
// A shared mapping of a file may reach past the file's end, where a read
// raises a bus error although the memory map grants reading: the probes
// must refuse those pages and name the last good one exactly.
TEST_F(EmulationTest, PagesPastAMappedFilesEndAreNotReadable) {
  const size_t pageBytes = platform::hooks::testPageSize();
  constexpr size_t kFilePages = 3;
  const int file = memfd_create("probe-test", MFD_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_EQ(ftruncate(file, static_cast<off_t>(kFilePages * pageBytes)), 0);
  void* mapped = mmap(nullptr, (kFilePages + 2) * pageBytes,
                      PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  close(file);
  ASSERT_NE(mapped, MAP_FAILED);
  char* pages = static_cast<char*>(mapped);
  std::memset(pages, 'a', kFilePages * pageBytes);
  size_t length = 5;
  EXPECT_FALSE(platform::isReadableString(pages + 9, &length));
  EXPECT_EQ(length, 5u);
  EXPECT_TRUE(platform::isReadable(pages, kFilePages * pageBytes));
  EXPECT_FALSE(platform::isReadable(pages, kFilePages * pageBytes + 1));
  pages[kFilePages * pageBytes - 1] = '\0';
  EXPECT_TRUE(platform::isReadableString(pages + 9, &length));
  EXPECT_EQ(length, kFilePages * pageBytes - 10);
  munmap(mapped, (kFilePages + 2) * pageBytes);
}

TEST_F(EmulationTest, MemoryMapProbesAgreeWithPageProbes) {
  namespace hooks = platform::hooks;
  const size_t pageBytes = hooks::testPageSize();
  char* pages = static_cast<char*>(hooks::allocateTestPages(3));
  ASSERT_NE(pages, nullptr);
  std::memset(pages, 'a', 3 * pageBytes);
  pages[pageBytes - 1] = '\0';
  ASSERT_TRUE(hooks::protectTestPages(pages + pageBytes, 1,
                                      hooks::PageAccess::ReadOnly));
  ASSERT_TRUE(hooks::protectTestPages(pages + 2 * pageBytes, 1,
                                      hooks::PageAccess::NoAccess));
  struct Answers {
    bool readable[4];
    bool writable[4];
    bool stringFound;
    size_t stringLength;
    bool unterminatedFound;
    bool operator==(const Answers&) const = default;
  };
  auto probe = [&] {
    Answers answers{};
    // Ranges: the read-write page, read-write into read-only, read-only,
    // read-only into the closed page.
    const std::pair<char*, size_t> ranges[4] = {
        {pages, pageBytes},
        {pages + pageBytes - 8, 16},
        {pages + pageBytes, pageBytes},
        {pages + 2 * pageBytes - 8, 16}};
    for (int index = 0; index < 4; ++index) {
      answers.readable[index] =
          platform::isReadable(ranges[index].first, ranges[index].second);
      answers.writable[index] =
          platform::isWritable(ranges[index].first, ranges[index].second);
    }
    answers.stringFound =
        platform::isReadableString(pages + 10, &answers.stringLength);
    size_t ignored = 0;
    answers.unterminatedFound =
        platform::isReadableString(pages + pageBytes, &ignored);
    return answers;
  };
  const Answers byPages = probe();
  EXPECT_EQ(byPages.readable[3], false);
  EXPECT_EQ(byPages.writable[1], false);
  EXPECT_EQ(byPages.stringLength, pageBytes - 11);
  EXPECT_FALSE(byPages.unterminatedFound);

  hooks::setProbesReadMemoryMap(true);
  EXPECT_TRUE(byPages == probe());
  OwnedGlobalBlock block(platform::globalAlloc(4));
  EXPECT_EQ(platform::globalSize(block.get()), 4u);
  LockedBlock locked(block.get());
  EXPECT_TRUE(locked.isLocked());
  locked.unlock();
  hooks::setProbesReadMemoryMap(false);
  hooks::freeTestPages(pages, 3);
}

}  // namespace
