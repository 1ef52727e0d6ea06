// Checks of the Linux emulation beyond the shared contract: the strictness
// that makes misuse visible, and the state that every copy of the layer in a
// process shares.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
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
  // A handle that is not among the live blocks is read through the probes,
  // whichever way they take.
  for (int probes = 0; probes < 3; ++probes) {
    platform::hooks::setProbesReadMemoryMap(probes == 1);
    platform::hooks::refusePageCalls(
        probes == 2 ? platform::hooks::kVmAccessCalls : 0,
        platform::hooks::Refusal::NotImplemented);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", probes " << probes);
      EXPECT_DEATH(c.misuse(), c.message);
    }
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

// Freeing a block, or resizing it to nothing, gives its data back to the C
// heap: the heap's bytes in use do not grow with blocks allocated and freed
// (a few headers are kept back for the misuse checks, at most a small share
// of the data).
TEST_F(EmulationTest, FreedBlocksGiveTheirDataBack) {
  constexpr size_t kBlockBytes = 16 * 1024;
  constexpr int kBlocks = 2000;
  const size_t before = mallinfo2().uordblks;
  for (int index = 0; index < kBlocks; ++index) {
    platform::GlobalHandle block = platform::globalAlloc(kBlockBytes);
    ASSERT_NE(block, nullptr);
    if (index % 2 == 0) {
      block = platform::globalReAlloc(block, 0);
      ASSERT_NE(block, nullptr);
    }
    platform::globalFree(block);
  }
  EXPECT_LT(mallinfo2().uordblks, before + kBlocks * kBlockBytes / 16);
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

// The ANSI code pages that Windows ships as system code pages, and UTF-8,
// are offered; any other number is refused and leaves the active one, and
// what it converts, as they were.
TEST_F(EmulationTest, EverySystemCodePageAndNoOtherIsOffered) {
  for (unsigned codePage : {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u,
                            1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 65001u}) {
    EXPECT_TRUE(platform::selectAnsiCodePage(codePage)) << codePage;
    EXPECT_EQ(platform::activeAnsiCodePage(), codePage);
  }
  ASSERT_TRUE(platform::selectAnsiCodePage(932));
  for (unsigned codePage : {0u, 1u, 437u, 850u, 1200u, 1201u, 1259u, 20127u,
                            28591u, 54936u, 65000u}) {
    EXPECT_FALSE(platform::selectAnsiCodePage(codePage)) << codePage;
    EXPECT_EQ(platform::activeAnsiCodePage(), 932u);
  }
  char ansi[4] = {};
  EXPECT_EQ(platform::wideToAnsi(u"\u672C", 1, ansi, 4), 2);
  EXPECT_EQ(std::string(ansi, 2), "\x96\x7B");
  platform::hooks::resetHooks();
  EXPECT_EQ(platform::activeAnsiCodePage(), 1252u);
}

// The emulation answers with the default colours of a Windows 10 desktop,
// as GetSysColor gives them there (0x00BBGGRR), and 0 for an index past
// them.
TEST_F(EmulationTest, SystemColorsAreTheWindowsDefaults) {
  constexpr uint32_t kWindowsDefaults[] = {
      0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464,
      0x000000, 0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800,
      0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF,
      0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9,
      0xF2E4D7, 0xD77800, 0xF0F0F0,
  };
  for (int index = 0; index < 31; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(platform::systemColor(index), kWindowsDefaults[index]);
  }
  EXPECT_EQ(platform::systemColor(31), 0u);
  EXPECT_EQ(platform::systemColor(-1), 0u);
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
  // A page that cannot be touched is no refusal of the calls: the probes
  // must go on touching pages, not turn to the memory map.
  char* closed = static_cast<char*>(platform::hooks::allocateTestPages(1));
  ASSERT_TRUE(platform::hooks::protectTestPages(
      closed, 1, platform::hooks::PageAccess::NoAccess));
  size_t ignored = 0;
  EXPECT_FALSE(platform::isReadableString(closed, &ignored));
  EXPECT_FALSE(platform::isReadable(closed, 1));
  EXPECT_FALSE(platform::isWritable(closed, 1));
  EXPECT_EQ(platform::globalSize(closed), 0u);
  platform::hooks::freeTestPages(closed, 1);
  // Without the populate advice the pages are touched one by one.
  for (bool populateRefused : {false, true}) {
    SCOPED_TRACE(populateRefused);
    platform::hooks::refusePageCalls(
        populateRefused ? platform::hooks::kPopulateCall : 0);
    std::memset(pages, 'a', kFilePages * pageBytes);
    size_t length = 5;
    EXPECT_FALSE(platform::isReadableString(pages + 9, &length));
    EXPECT_EQ(length, 5u);
    EXPECT_TRUE(platform::isReadable(pages, kFilePages * pageBytes));
    EXPECT_FALSE(platform::isReadable(pages, kFilePages * pageBytes + 1));
    EXPECT_FALSE(platform::isWritable(pages, kFilePages * pageBytes + 1));
    pages[kFilePages * pageBytes - 1] = '\0';
    EXPECT_TRUE(platform::isReadableString(pages + 9, &length));
    EXPECT_EQ(length, kFilePages * pageBytes - 10);
  }
  munmap(mapped, (kFilePages + 2) * pageBytes);
}

// What the probes answer over pages laid out by ProbePages.
struct ProbeAnswers {
  bool readable[4];
  bool writable[4];
  bool stringFound;
  size_t stringLength;
  bool unterminatedFound;
  bool longStringFound;
  size_t longStringLength;
  bool longUnterminatedFound;
  bool operator==(const ProbeAnswers&) const = default;
};

// Three pages (read-write, read-only, closed) with a string that ends on the
// first, and kLongPages read-write pages before a closed one, long enough
// for the string probes' batches to double several times.
class ProbePages {
 public:
  static constexpr size_t kLongPages = 70;

  ProbePages() {
    namespace hooks = platform::hooks;
    pages = static_cast<char*>(hooks::allocateTestPages(3));
    longPages = static_cast<char*>(hooks::allocateTestPages(kLongPages + 1));
    if (pages == nullptr || longPages == nullptr) return;
    std::memset(pages, 'a', 3 * pageBytes);
    pages[pageBytes - 1] = '\0';
    std::memset(longPages, 'b', kLongPages * pageBytes);
    ready = hooks::protectTestPages(pages + pageBytes, 1,
                                    hooks::PageAccess::ReadOnly) &&
            hooks::protectTestPages(pages + 2 * pageBytes, 1,
                                    hooks::PageAccess::NoAccess) &&
            hooks::protectTestPages(longPages + kLongPages * pageBytes, 1,
                                    hooks::PageAccess::NoAccess);
  }
  ~ProbePages() {
    platform::hooks::freeTestPages(pages, 3);
    platform::hooks::freeTestPages(longPages, kLongPages + 1);
  }

  bool isReady() const { return ready; }

  ProbeAnswers probe() const {
    ProbeAnswers answers{};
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
    answers.longUnterminatedFound =
        platform::isReadableString(longPages + 3, &ignored);
    char& last = longPages[kLongPages * pageBytes - 2];
    last = '\0';
    answers.longStringFound =
        platform::isReadableString(longPages + 3, &answers.longStringLength);
    last = 'b';
    return answers;
  }

  const size_t pageBytes = platform::hooks::testPageSize();

 private:
  char* pages = nullptr;
  char* longPages = nullptr;
  bool ready = false;
};

// A host may run with its standard input closed, so that the memory map
// opens as file descriptor 0: the probes must read it all the same.
TEST_F(EmulationTest, MemoryMapProbesWorkWithStandardInputClosed) {
  const int savedInput = dup(0);
  ASSERT_GE(savedInput, 0);
  close(0);
  platform::hooks::setProbesReadMemoryMap(true);
  static const char text[] = "readable";
  size_t length = 0;
  const bool readable = platform::isReadable(text, sizeof text);
  const bool found = platform::isReadableString(text, &length);
  platform::hooks::setProbesReadMemoryMap(false);
  dup2(savedInput, 0);
  close(savedInput);
  EXPECT_TRUE(readable);
  EXPECT_TRUE(found);
  EXPECT_EQ(length, sizeof text - 1);
}

TEST_F(EmulationTest, MemoryMapProbesAgreeWithPageProbes) {
  namespace hooks = platform::hooks;
  const ProbePages pages;
  ASSERT_TRUE(pages.isReady());
  const ProbeAnswers byPages = pages.probe();
  EXPECT_EQ(byPages.readable[3], false);
  EXPECT_EQ(byPages.writable[1], false);
  EXPECT_EQ(byPages.stringLength, pages.pageBytes - 11);
  EXPECT_FALSE(byPages.unterminatedFound);
  EXPECT_TRUE(byPages.longStringFound);
  EXPECT_EQ(byPages.longStringLength,
            ProbePages::kLongPages * pages.pageBytes - 5);
  EXPECT_FALSE(byPages.longUnterminatedFound);

  hooks::setProbesReadMemoryMap(true);
  EXPECT_TRUE(byPages == pages.probe());
  OwnedGlobalBlock block(platform::globalAlloc(4));
  EXPECT_EQ(platform::globalSize(block.get()), 4u);
  LockedBlock locked(block.get());
  EXPECT_TRUE(locked.isLocked());
  locked.unlock();
  hooks::setProbesReadMemoryMap(false);
}

// Where a sandbox or an older kernel refuses the page calls, the probes
// take their other ways and answer the same.
TEST_F(EmulationTest, ProbesAnswerTheSameWhereTheSystemRefusesPageCalls) {
  namespace hooks = platform::hooks;
  const ProbePages pages;
  ASSERT_TRUE(pages.isReady());
  const ProbeAnswers expected = pages.probe();
  const struct {
    unsigned calls;
    hooks::Refusal refusal;
  } kRefusals[] = {
      {hooks::kPopulateCall, hooks::Refusal::NotPermitted},
      {hooks::kPopulateCall, hooks::Refusal::NotImplemented},
      {hooks::kVmAccessCalls, hooks::Refusal::NotPermitted},
      {hooks::kVmAccessCalls, hooks::Refusal::NotImplemented},
      {hooks::kPopulateCall | hooks::kVmAccessCalls,
       hooks::Refusal::NotPermitted},
      {hooks::kPopulateCall | hooks::kVmAccessCalls,
       hooks::Refusal::NotImplemented},
  };
  for (const auto& refusal : kRefusals) {
    SCOPED_TRACE(testing::Message() << "calls " << refusal.calls << ", refusal "
                                    << static_cast<int>(refusal.refusal));
    hooks::refusePageCalls(refusal.calls, refusal.refusal);
    // Twice: once while the probes find out, once after.
    EXPECT_TRUE(expected == pages.probe());
    EXPECT_TRUE(expected == pages.probe());
    // Large enough for the block header the layer reads through the probe.
    static char notABlock[64] = {};
    EXPECT_EQ(platform::globalSize(notABlock), 0u);
  }
  hooks::refusePageCalls(0);
  EXPECT_TRUE(expected == pages.probe());
}

}  // namespace
