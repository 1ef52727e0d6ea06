// The contract of the platform layer. It runs natively against the Linux
// emulation and under Wine against Win32, so both backends must agree.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_file.h"
#include "platform/global_block.h"
#include "platform/platform_test_hooks.h"

namespace {

using platform::CodePage;
using platform::hooks::PageAccess;

// The failure hooks and the active code page belong to the process rather than to a test object,
// so a change made by one test could reach the next. TearDown resets them after every test,
// including one that stopped early at an ASSERT or set a code page and returned.
class PlatformTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::hooks::resetHooks(); }
};

// Copies the contents out while the lock is held, taking the length from globalSize, so a
// comparison with an expected vector checks size and bytes together. A block that cannot be locked
// gives an empty vector, which is also what a zero-byte block gives.
std::vector<unsigned char> blockBytes(platform::GlobalHandle block) {
  LockedBlock locked(block);
  if (!locked.isLocked()) return {};
  const auto* bytes = static_cast<const unsigned char*>(locked.data());
  return std::vector<unsigned char>(bytes, bytes + platform::globalSize(block));
}

// Writes bytes at the start of block; false when it cannot be locked.
bool writeBlock(platform::GlobalHandle block,
                const std::vector<unsigned char>& bytes) {
  // The copy has no bound of its own: bytes must not be longer than the block. The callers here
  // pass a vector of exactly the size they allocated.
  LockedBlock locked(block);
  if (!locked.isLocked()) return false;
  std::memcpy(locked.data(), bytes.data(), bytes.size());
  return true;
}

// Resizes the owned block with resize and owns what it gives back; false,
// with the block untouched, when the resize is refused.
bool resizeOwnedBlock(
    OwnedGlobalBlock& block, size_t sizeBytes,
    platform::GlobalHandle (*resize)(platform::GlobalHandle,
                                     size_t) = platform::globalReAlloc) {
  // The result may be a different handle from the one passed in. On null the owner still holds the
  // old handle, so the caller can go on using the block.
  const platform::GlobalHandle resized = resize(block.get(), sizeBytes);
  if (resized == nullptr) return false;
  // The owner lets go of the old handle before it takes the new one. Resetting directly would
  // leave it responsible for a handle the resize has already used up.
  block.release();
  block.reset(resized);
  return true;
}

TEST_F(PlatformTest, AllocatedBlockIsZeroedAndHasTheRequestedSize) {
  OwnedGlobalBlock block(platform::globalAlloc(300));
  ASSERT_TRUE(block);
  // The size must be exactly the 300 bytes asked for, not a figure rounded up by the allocator,
  // because blockBytes and the resize tests compare whole lengths.
  EXPECT_EQ(platform::globalSize(block.get()), 300u);
  EXPECT_EQ(blockBytes(block.get()), std::vector<unsigned char>(300, 0));
}

TEST_F(PlatformTest, NestedLocksShareTheAddressUntilTheLastUnlock) {
  // Counts are compared with a baseline rather than with zero, so the test does not depend on what
  // is already locked when it starts.
  const size_t locksBefore = platform::hooks::outstandingLocks();
  OwnedGlobalBlock block(platform::globalAlloc(16));
  void* outer = platform::globalLock(block.get());
  void* inner = platform::globalLock(block.get());
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(inner, outer);
  EXPECT_EQ(platform::hooks::outstandingLocks(), locksBefore + 2);
  // The return value says whether the block is still locked. Two locks were taken, so the first
  // unlock leaves one and gives true, and the second leaves none and gives false, which here is
  // success.
  EXPECT_TRUE(platform::globalUnlock(block.get()));
  EXPECT_FALSE(platform::globalUnlock(block.get()));
  EXPECT_EQ(platform::hooks::outstandingLocks(), locksBefore);
}

TEST_F(PlatformTest, WrittenBytesSurviveUnlockAndRelock) {
  OwnedGlobalBlock block(platform::globalAlloc(6));
  {
    // The inner scope ends this lock before the block is locked again below, so the second lock
    // starts from an unlocked block instead of nesting in the first.
    LockedBlock locked(block.get());
    ASSERT_TRUE(locked.isLocked());
    // Five letters and their NUL fill the six bytes exactly. The string comparison further down
    // relies on that NUL having been copied.
    std::memcpy(locked.data(), "style", 6);
  }
  LockedBlock locked(block.get());
  EXPECT_STREQ(static_cast<const char*>(locked.data()), "style");
}

TEST_F(PlatformTest, ResizeKeepsOldBytesAndZeroesNewOnes) {
  struct Case {
    size_t fromBytes;
    size_t toBytes;
  };
  // Three growths and one cut. 10 to 5000 and 7000 to 9000 grow by enough that a heap may have to
  // move the block.
  const Case cases[] = {{3, 5}, {10, 5000}, {7000, 9000}, {40, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromBytes) + " -> " +
                 std::to_string(c.toBytes));
    OwnedGlobalBlock block(platform::globalAlloc(c.fromBytes));
    ASSERT_TRUE(
        writeBlock(block.get(), std::vector<unsigned char>(c.fromBytes, 0xA5)));
    ASSERT_TRUE(resizeOwnedBlock(block, c.toBytes));
    std::vector<unsigned char> expected(c.toBytes, 0);
    // What survives is the shorter of the two sizes. For 3 to 5 that is three bytes of 0xA5 and
    // then two zeros; for 40 to 12 it is twelve bytes of 0xA5 and no zeros.
    std::fill_n(expected.begin(), std::min(c.fromBytes, c.toBytes), 0xA5);
    EXPECT_EQ(platform::globalSize(block.get()), c.toBytes);
    EXPECT_EQ(blockBytes(block.get()), expected);
  }
}

// Blocks of several megabytes take another path in some heaps; a cut and a
// regrowth must not bring back the bytes that were cut.
TEST_F(PlatformTest, LargeBlocksResizeLikeSmallOnes) {
  constexpr size_t kMiB = size_t{1} << 20;
  struct Case {
    size_t fromBytes;
    size_t cutBytes;
    size_t toBytes;
  };
  // Where the first two sizes are equal, the first resize asks for the size the block already has
  // and must change nothing. The other rows really cut the block before it grows again.
  const Case cases[] = {{100, 100, 3 * kMiB},
                        {3 * kMiB, 3 * kMiB, 5 * kMiB + 7},
                        {5 * kMiB, kMiB + 5, 4 * kMiB},
                        {3 * kMiB, 100, 2 * kMiB + 1},
                        {2 * kMiB, 2 * kMiB, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromBytes) + " -> " +
                 std::to_string(c.cutBytes) + " -> " +
                 std::to_string(c.toBytes));
    OwnedGlobalBlock block(platform::globalAlloc(c.fromBytes));
    ASSERT_TRUE(block);
    ASSERT_TRUE(
        writeBlock(block.get(), std::vector<unsigned char>(c.fromBytes, 0xA5)));
    // Both resizes run without a write between them, so any 0xA5 past the cut can only be an old
    // byte that came back.
    for (size_t sizeBytes : {c.cutBytes, c.toBytes}) {
      ASSERT_TRUE(resizeOwnedBlock(block, sizeBytes));
    }
    std::vector<unsigned char> expected(c.toBytes, 0);
    // Only bytes that outlived the cut may remain. For 5 MiB cut to 1 MiB + 5 and regrown to 4
    // MiB, the first 1 MiB + 5 bytes are 0xA5 and the rest must be zero, though they once held
    // 0xA5 as well.
    std::fill_n(expected.begin(), std::min(c.cutBytes, c.toBytes), 0xA5);
    EXPECT_EQ(platform::globalSize(block.get()), c.toBytes);
    EXPECT_TRUE(blockBytes(block.get()) == expected);
  }
}

// Unfilled blocks promise nothing about new bytes, but keep the old ones.
TEST_F(PlatformTest, UnfilledBlocksKeepWrittenBytesAcrossResizes) {
  constexpr size_t kMiB = size_t{1} << 20;
  struct Case {
    size_t fromBytes;
    size_t toBytes;
  };
  // The rows go up and down between a few bytes and several megabytes, so the contents are
  // followed across both small and large blocks in each direction.
  const Case cases[] = {{12, 4096},
                        {4096, 12},
                        {100, 3 * kMiB},
                        {3 * kMiB, 9 * kMiB + 3},
                        {9 * kMiB, kMiB + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromBytes) + " -> " +
                 std::to_string(c.toBytes));
    OwnedGlobalBlock block(platform::globalAllocUnfilled(c.fromBytes));
    ASSERT_TRUE(block);
    EXPECT_EQ(platform::globalSize(block.get()), c.fromBytes);
    std::vector<unsigned char> written(c.fromBytes);
    // The pattern runs 1, 8, 15 and so on. As 7 and 256 share no factor, it repeats only after 256
    // bytes, so contents shifted by a smaller distance would not match, as they would with one
    // constant byte.
    for (size_t index = 0; index < written.size(); ++index)
      written[index] = static_cast<unsigned char>(index * 7 + 1);
    ASSERT_TRUE(writeBlock(block.get(), written));
    ASSERT_TRUE(
        resizeOwnedBlock(block, c.toBytes, platform::globalReAllocUnfilled));
    EXPECT_EQ(platform::globalSize(block.get()), c.toBytes);
    std::vector<unsigned char> kept = blockBytes(block.get());
    // Both vectors are cut to the shorter size before they are compared, because bytes gained by
    // growth have no defined value. From 12 to 4096, only the first 12 bytes are compared.
    kept.resize(std::min(c.fromBytes, c.toBytes));
    written.resize(kept.size());
    EXPECT_TRUE(kept == written);
  }
}

// An empty block has a valid handle but no address, so a null from globalLock does not by itself
// mean that the handle is bad. Code that locks a block has to allow for size zero first.
TEST_F(PlatformTest, EmptyBlockHasNoAddress) {
  OwnedGlobalBlock block(platform::globalAlloc(0));
  ASSERT_TRUE(block);
  EXPECT_EQ(platform::globalSize(block.get()), 0u);
  EXPECT_EQ(platform::globalLock(block.get()), nullptr);
}

TEST_F(PlatformTest, LiveBlockCountFollowsAllocAndFree) {
  const size_t before = platform::hooks::liveGlobalBlocks();
  platform::GlobalHandle block = platform::globalAlloc(8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(platform::hooks::liveGlobalBlocks(), before + 1);
  // A resize counts as the same live block whether or not the handle changes, so the count stays
  // one above the baseline until the free.
  block = platform::globalReAlloc(block, 800);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(platform::hooks::liveGlobalBlocks(), before + 1);
  platform::globalFree(block);
  EXPECT_EQ(platform::hooks::liveGlobalBlocks(), before);
}

// Unlike the C library's realloc, a resize of null does not allocate a new block but fails.
// Freeing null has no result to check; the call merely has to return.
TEST_F(PlatformTest, NullHandleHasNoSizeAndCannotBeLocked) {
  EXPECT_EQ(platform::globalSize(nullptr), 0u);
  EXPECT_EQ(platform::globalLock(nullptr), nullptr);
  EXPECT_EQ(platform::globalReAlloc(nullptr, 10), nullptr);
  platform::globalFree(nullptr);
}

TEST_F(PlatformTest, InjectedGlobalFailureHitsTheCountedCallOnce) {
  namespace hooks = platform::hooks;
  OwnedGlobalBlock first(platform::globalAlloc(4));
  ASSERT_TRUE(first);

  // Third counted call from now: a lock, a resize, then the allocation.
  hooks::failGlobalCall(3);
  // This lock is the first counted call and the resize below is the second, which leaves the
  // allocation as the third. The unlock between them is not counted; if it were, the resize would
  // fail instead.
  void* address = platform::globalLock(first.get());
  ASSERT_NE(address, nullptr);
  platform::globalUnlock(first.get());
  platform::GlobalHandle resized = platform::globalReAlloc(first.get(), 64);
  ASSERT_NE(resized, nullptr);
  first.release();
  first.reset(resized);
  // Read after the resize and just before the call that fails, so the comparison shows that a
  // refused allocation does not add to the live count.
  const size_t liveBefore = hooks::liveGlobalBlocks();
  EXPECT_EQ(platform::globalAlloc(4), nullptr);
  EXPECT_EQ(hooks::liveGlobalBlocks(), liveBefore);
  OwnedGlobalBlock second(platform::globalAlloc(4));
  EXPECT_TRUE(second) << "the hook disarms after firing";

  // Only locks counted: the allocation passes, the lock fails.
  hooks::failGlobalCall(1, hooks::kGlobalLock);
  // This allocation must leave the countdown alone, since the hook was armed for locks. Otherwise
  // the lock below would succeed.
  OwnedGlobalBlock third(platform::globalAlloc(4));
  ASSERT_TRUE(third);
  // A lock that fails must not be counted as outstanding, because no unlock will follow it.
  const size_t locksBefore = hooks::outstandingLocks();
  EXPECT_EQ(platform::globalLock(third.get()), nullptr);
  EXPECT_EQ(hooks::outstandingLocks(), locksBefore);

  // A failed resize leaves the old block valid.
  hooks::failGlobalCall(1, hooks::kGlobalReAlloc);
  // The result is not stored, so first keeps its handle. The size checked next is the 64 bytes
  // from the earlier resize, not the 128 refused here.
  EXPECT_EQ(platform::globalReAlloc(first.get(), 128), nullptr);
  EXPECT_EQ(platform::globalSize(first.get()), 64u);
}

// A temporary file opened as a host opens it, removed when it is closed.
class PlatformFileTest : public PlatformTest {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can use the
  // handle without checking it again.
  void SetUp() override { ASSERT_TRUE(file.openTemporary()); }
  // Success and the byte count are handed back separately, because a short write succeeds with
  // fewer bytes than were asked for. The count starts at zero and is passed on after a failure
  // too.
  bool write(const std::string& text, uint32_t* written = nullptr) {
    uint32_t count = 0;
    bool succeeded = platform::writeFile(
        file.handle(), text.data(), static_cast<uint32_t>(text.size()), &count);
    if (written != nullptr) *written = count;
    return succeeded;
  }
  std::string contents() {
    std::string text;
    EXPECT_TRUE(file.readAll(text));
    return text;
  }

  // Destroyed with the fixture object, which happens after TearDown, so the hooks are already
  // reset when the file is closed.
  HostFile file;
};

TEST_F(PlatformFileTest, WritesGoToTheCurrentPosition) {
  uint32_t written = 0;
  ASSERT_TRUE(write("abcdef", &written));
  EXPECT_EQ(written, 6u);
  // Moving back to offset 2 makes the next write replace "cd" in place. The file stays six bytes
  // long, and "ef" after the new text is untouched.
  ASSERT_TRUE(file.seek(2));
  ASSERT_TRUE(write("XY"));
  EXPECT_EQ(contents(), "abXYef");
}

TEST_F(PlatformFileTest, TruncateCutsAtTheCurrentPosition) {
  ASSERT_TRUE(write("abcdef"));
  ASSERT_TRUE(file.seek(2));
  // The cut at offset 2 leaves "ab" and must not move the position. "Z" then lands directly after
  // it; a position still at 6 would leave a gap in the file.
  ASSERT_TRUE(platform::truncateFileAtPosition(file.handle()));
  ASSERT_TRUE(write("Z"));
  EXPECT_EQ(contents(), "abZ");
}

TEST_F(PlatformFileTest, InjectedWriteFaults) {
  namespace hooks = platform::hooks;
  uint32_t written = 99;
  hooks::failWriteFile(2, hooks::WriteFault::Fail);
  EXPECT_TRUE(write("one,", &written));
  // This is the second write since the hook was armed. It fails with no bytes written, so "two,"
  // does not appear in the final contents.
  EXPECT_FALSE(write("two,", &written));
  EXPECT_EQ(written, 0u);
  hooks::failWriteFile(1, hooks::WriteFault::Short);
  // A short write still reports success: five of the six bytes are written and the comma is lost,
  // which is why the contents end in "threefour". A caller can notice this only from the count.
  EXPECT_TRUE(write("three,", &written));
  EXPECT_EQ(written, 5u);
  // Writes in full, because the short write above used up the armed fault.
  EXPECT_TRUE(write("four"));
  EXPECT_EQ(contents(), "one,threefour");
}

TEST_F(PlatformTest, WriteToTheInvalidHandleFails) {
  // The starting value of 99 shows that writeFile itself sets the count to zero on failure instead
  // of leaving it as it was.
  uint32_t written = 99;
  EXPECT_FALSE(
      platform::writeFile(platform::kInvalidFileHandle, "x", 1, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(platform::truncateFileAtPosition(platform::kInvalidFileHandle));
}

// Converts in the usual two calls, one for the size and one for the text, and insists that both
// report the same length. When a strict conversion fails, both give 0, so the caller sees empty
// text and a result of 0.
std::u16string toWide(CodePage codePage, bool failOnInvalid,
                      const std::string& text, int* result) {
  // The length is passed explicitly, so a NUL inside the text is converted like any other
  // character instead of ending it.
  int sourceBytes = static_cast<int>(text.size());
  int needed = platform::multiByteToWide(codePage, failOnInvalid, text.data(),
                                         sourceBytes, nullptr, 0);
  std::u16string wide(needed > 0 ? static_cast<size_t>(needed) : 0, u'\0');
  *result = platform::multiByteToWide(codePage, failOnInvalid, text.data(),
                                      sourceBytes, wide.data(), needed);
  // The returned marker equals none of the expected texts, so a disagreement between the two calls
  // shows up as a failed comparison in the calling test.
  if (*result != needed) return u"<sizes differ>";
  return wide;
}

TEST_F(PlatformTest, AnsiToWideUsesWindows1252) {
  const std::string ansi = "A\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xE9\xFF";
  const std::u16string wide =
      u"A\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00A0\u00E9\u00FF";
  // The five undefined bytes become their C1 controls, strictly too.
  for (bool strict : {false, true}) {
    int result = 0;
    EXPECT_EQ(toWide(CodePage::ActiveAnsi, strict, ansi, &result), wide);
    // Eleven bytes give eleven units, one for each byte, in strict mode as well as lenient.
    EXPECT_EQ(result, 11);
  }
}

TEST_F(PlatformTest, Utf8ToWide) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string wide;
  };
  // A code point above U+FFFF becomes a surrogate pair, so U+1F600 takes four bytes in and two
  // units out. The limits follow from the payload bits: C2 80 carries 2 * 64 + 0 = 0x80, and DF BF
  // carries 31 * 64 + 63 = 0x7FF. The row with a NUL gives its length, as a plain literal would
  // end at the NUL.
  const Case cases[] = {
      {"ascii", "p{}", u"p{}"},
      {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      // The first and last code point of each sequence length.
      {"U+0080 and U+07FF", "\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
      {"U+0800 and U+FFFF", "\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
      {"U+10000 and U+10FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       u"\U00010000\U0010FFFF"},
      {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    EXPECT_EQ(toWide(CodePage::Utf8, true, c.utf8, &result), c.wide);
  }
}

TEST_F(PlatformTest, InvalidUtf8FailsWhenAskedAndIsReplacedOtherwise) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string replaced;
  };
  // The number of U+FFFD is not the number of bad bytes. E2 82 before "z" gives one, E0 80 80
  // gives two and F4 90 80 80 gives three. In the row cut by the end, F0 announces four bytes but
  // three are left, so the single U+FFFD takes the "z" with it.
  const Case cases[] = {
      {"lone continuation", "a\x80\x80z", u"a\uFFFD\uFFFDz"},
      {"broken sequence", "a\xE2\x82z", u"a\uFFFDz"},
      {"sequence cut by the end takes the rest",
       "a\xF0\x9F"
       "z",
       u"a\uFFFD"},
      {"overlong lead", "a\xC0\xAFz", u"a\uFFFD\uFFFDz"},
      {"overlong three bytes", "a\xE0\x80\x80z", u"a\uFFFD\uFFFDz"},
      {"encoded surrogate", "a\xED\xA0\x80z", u"a\uFFFD\uFFFDz"},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80z", u"a\uFFFD\uFFFD\uFFFDz"},
      {"invalid lead", "a\xF5\x80z", u"a\uFFFD\uFFFDz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int sourceBytes = static_cast<int>(c.utf8.size());
    char16_t wide[16];
    // Strict mode has to refuse the text in the sizing call already, and again with a buffer.
    // Sixteen units are more than any row needs, so the 0 there means invalid input and not lack
    // of room.
    EXPECT_EQ(platform::multiByteToWide(CodePage::Utf8, true, c.utf8.data(),
                                        sourceBytes, nullptr, 0),
              0);
    EXPECT_EQ(platform::multiByteToWide(CodePage::Utf8, true, c.utf8.data(),
                                        sourceBytes, wide, 16),
              0);
    int result = 0;
    EXPECT_EQ(toWide(CodePage::Utf8, false, c.utf8, &result), c.replaced);
  }
}

TEST_F(PlatformTest, ConversionLengthsAndSizing) {
  char16_t wide[8] = {};
  // -1 converts up to and including the NUL.
  EXPECT_EQ(platform::multiByteToWide(CodePage::ActiveAnsi, false, "abc", -1,
                                      nullptr, 0),
            4);
  EXPECT_EQ(platform::multiByteToWide(CodePage::ActiveAnsi, false, "abc", -1,
                                      wide, 8),
            4);
  // The comparison covers four units, so the converted NUL is checked along with the three
  // letters.
  EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"abc\0", 4));
  // A destination one unit short fails as a whole.
  EXPECT_EQ(platform::multiByteToWide(CodePage::ActiveAnsi, false, "abc", -1,
                                      wide, 3),
            0);
  // A source length of zero gives 0, the same value as a failure, so callers need to handle empty
  // text before they convert.
  EXPECT_EQ(
      platform::multiByteToWide(CodePage::ActiveAnsi, false, "abc", 0, wide, 8),
      0);

  char ansi[8] = {};
  // The same length rules hold in the other direction: -1 counts the NUL, so three letters need
  // four bytes. With an explicit length of 3 no NUL is counted, and two bytes of room are refused
  // as a whole.
  EXPECT_EQ(platform::wideToAnsi(u"xyz", -1, nullptr, 0), 4);
  EXPECT_EQ(platform::wideToAnsi(u"xyz", -1, ansi, 8), 4);
  EXPECT_STREQ(ansi, "xyz");
  EXPECT_EQ(platform::wideToAnsi(u"xyz", 3, ansi, 2), 0);
  EXPECT_EQ(platform::wideToAnsi(u"xyz", 0, ansi, 8), 0);
}

TEST_F(PlatformTest, WideToAnsiGivesBestFitLettersAndQuestionMarks) {
  struct Case {
    const char* name;
    std::u16string wide;
    std::string ansi;
  };
  // U+0080 and U+009F turn into question marks because bytes 0x80 and 0x9F of Windows-1252 stand
  // for U+20AC and U+0178. A surrogate pair gives two question marks, one for each unit, and a
  // lone surrogate gives one.
  const Case cases[] = {
      {"Latin-1", u"\u00E9\u00FF", "\xE9\xFF"},
      {"high range", u"\u20AC\u2122\u0178", "\x80\x99\x9F"},
      {"undefined bytes", u"\u0081\u008D\u008F\u0090\u009D",
       "\x81\x8D\x8F\x90\x9D"},
      {"C1 control without a byte of its own", u"\u0080\u009F", "??"},
      {"best-fit letters", u"\u0100dam_\u0126", "Adam_H"},
      {"best-fit to a high byte", u"\u0110\u02BC", "\xD0'"},
      {"fullwidth forms", u"\uFF21\uFF5A\uFF01", "Az!"},
      {"ideograph", u"a\u4E2Dz", "a?z"},
      {"lone low surrogate", std::u16string(u"a") + char16_t{0xDC00}, "a?"},
      {"lone surrogate", std::u16string(u"a") + char16_t{0xD800} + u"z", "a?z"},
      {"surrogate pair", u"a\U0001F600z", "a??z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int units = static_cast<int>(c.wide.size());
    char ansi[16] = {};
    int written = platform::wideToAnsi(c.wide.data(), units, ansi, 16);
    // The count goes through a check for a positive value, since a negative one turned into a
    // string length would be enormous.
    EXPECT_EQ(std::string(ansi, written > 0 ? written : 0), c.ansi);
  }
}

// Long ASCII runs may be converted a word at a time: one character outside
// ASCII lands at each position of the first words, and the rest of the text
// around it converts unit for unit.
TEST_F(PlatformTest, OneCharacterOutsideAsciiAtEveryPosition) {
  // Eighteen letters make two full eight-byte words of ASCII with two letters left over, and more
  // words still in UTF-16. Both the word steps and the remainder are therefore met.
  const std::string letters = "abcdefghijklmnopqr";
  for (size_t position = 0; position < letters.size(); ++position) {
    SCOPED_TRACE(position);
    const std::u16string wideLetters(letters.begin(), letters.end());
    // The unit goes in before the letter at position, without replacing it. At position 3 the text
    // is "abc", the unit, and then "defghijklmnopqr".
    const auto wideWith = [&](std::u16string_view unit) {
      return wideLetters.substr(0, position) + std::u16string(unit) +
             wideLetters.substr(position);
    };
    const auto ansiWith = [&](std::string_view unit) {
      return letters.substr(0, position) + std::string(unit) +
             letters.substr(position);
    };
    int result = 0;
    EXPECT_EQ(toWide(CodePage::ActiveAnsi, false, ansiWith("\x80"), &result),
              wideWith(u"\u20AC"));
    EXPECT_EQ(toWide(CodePage::Utf8, true, ansiWith("\xC3\xA9"), &result),
              wideWith(u"\u00E9"));
    // One unit has a byte in Windows-1252 and the other has none and becomes a question mark. Each
    // gives one byte, so the result is 19 bytes long either way.
    for (const auto& [unit, byte] :
         {std::pair<std::u16string_view, std::string_view>{u"\u20AC", "\x80"},
          {u"\u4E2D", "?"}}) {
      const std::u16string wide = wideWith(unit);
      char ansi[32] = {};
      const int written = platform::wideToAnsi(
          wide.data(), static_cast<int>(wide.size()), ansi, 32);
      EXPECT_EQ(std::string(ansi, written > 0 ? written : 0), ansiWith(byte));
    }
  }
}

TEST_F(PlatformTest, Utf8AsActiveCodePageActsAsMultiByteCodePage) {
  if (!platform::hooks::setActiveCodePage(65001)) {
    GTEST_SKIP() << "the active code page cannot be changed here";
  }
  EXPECT_EQ(platform::hooks::activeCodePage(), 65001u);
  char ansi[8] = {};
  // One unit needs two bytes here, so room for the result has to come from the sizing call and not
  // from the number of units.
  EXPECT_EQ(platform::wideToAnsi(u"\u00E9", 1, nullptr, 0), 2);
  EXPECT_EQ(platform::wideToAnsi(u"\u00E9", 1, ansi, 8), 2);
  EXPECT_EQ(std::string(ansi), "\xC3\xA9");
  int result = 0;
  EXPECT_EQ(toWide(CodePage::ActiveAnsi, false, "\xC3\xA9", &result),
            u"\u00E9");
  // A high surrogate pairs only with a unit from U+DC00 to U+DFFF; before
  // any other unit, U+E000 of the private use area included, it stands
  // alone and becomes U+FFFD. Each text is followed by ASCII past the
  // length given, which the conversion must leave alone.
  const struct {
    const char* name;
    // Filled from lists of units, because a universal character name in a literal may not name a
    // surrogate.
    std::u16string wide;
    // Some literals are split before an "a", which is a hexadecimal digit and would otherwise be
    // read as part of the escape in front of it.
    std::string utf8;
  } surrogateRows[] = {
      {"pair ending on U+DFFF", {0xD800, 0xDFFF}, "\xF0\x90\x8F\xBF"},
      {"highest pair", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
      {"high surrogate before U+E000",
       {0xD800, 0xE000},
       "\xEF\xBF\xBD\xEE\x80\x80"},
      {"high surrogate before U+DBFF",
       {0xDBFF, 0xDBFF},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"ASCII after a pair",
       {0xD800, 0xDC00, u'a'},
       "\xF0\x90\x80\x80"
       "a"},
      {"ASCII after a letter", u"\u00E9ab",
       "\xC3\xA9"
       "ab"},
  };
  for (const auto& row : surrogateRows) {
    SCOPED_TRACE(row.name);
    const int units = static_cast<int>(row.wide.size());
    // A converter that reads past the given length would either add an "x" to the output or look
    // at it as the partner of a surrogate. The expected bytes contain nothing from this tail.
    const std::u16string text = row.wide + u"xyzw";
    char utf8[16] = {};
    const int written = platform::wideToAnsi(text.data(), units, utf8, 16);
    EXPECT_EQ(std::string(utf8, written > 0 ? written : 0), row.utf8);
  }
  // Called here and not left to TearDown, so that the return to code page 1252 can itself be
  // checked.
  platform::hooks::resetHooks();
  EXPECT_EQ(platform::hooks::activeCodePage(), 1252u);
}

TEST_F(PlatformTest, DoubleByteCodePageWhereInstalled) {
  if (!platform::hooks::setActiveCodePage(932)) {
    GTEST_SKIP() << "no Japanese code page here";
  }
  char ansi[8] = {};
  EXPECT_EQ(platform::wideToAnsi(u"a\u65E5", 2, ansi, 8), 3);
  // No NUL is written for an explicit length of 2, so reading the result as a C string depends on
  // the buffer having been zeroed.
  EXPECT_EQ(std::string(ansi), "a\x93\xFA");
  int result = 0;
  EXPECT_EQ(toWide(CodePage::ActiveAnsi, false, "a\x93\xFA", &result),
            u"a\u65E5");
}

// The lead bytes the system reports against the ranges each encoding
// defines; single-byte code pages and UTF-8 have none.
TEST_F(PlatformTest, LeadBytesOfEachCodePageWhereInstalled) {
  // Both ends of a range are included. In 932 the bytes 0xA0 to 0xDF fall between two ranges and
  // are not lead bytes; 0xB1, for instance, is a whole character there.
  const struct {
    unsigned codePage;
    std::vector<std::pair<unsigned, unsigned>> leadRanges;
  } rows[] = {
      {1252, {}},
      {65001, {}},
      {932, {{0x81, 0x9F}, {0xE0, 0xFC}}},
      {936, {{0x81, 0xFE}}},
      {949, {{0x81, 0xFE}}},
      {950, {{0x81, 0xFE}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.codePage);
    // A code page that cannot be set is passed over here, whereas the conversion test below
    // requires each of its code pages.
    if (!platform::hooks::setActiveCodePage(row.codePage)) continue;
    EXPECT_EQ(platform::activeAnsiCodePage(), row.codePage);
    bool leadBytes[256];
    // Starting from true shows that activeLeadBytes writes all 256 entries. Starting from false,
    // the pages without lead bytes would pass even if it wrote nothing.
    std::fill(std::begin(leadBytes), std::end(leadBytes), true);
    platform::activeLeadBytes(leadBytes);
    for (unsigned byte = 0; byte < 256; ++byte) {
      const bool expected = std::any_of(
          row.leadRanges.begin(), row.leadRanges.end(), [&](const auto& range) {
            return byte >= range.first && byte <= range.second;
          });
      EXPECT_EQ(leadBytes[byte], expected) << "byte " << byte;
    }
  }
  platform::hooks::resetHooks();
  EXPECT_EQ(platform::activeAnsiCodePage(), platform::hooks::activeCodePage());
}

// Conversions in each system code page, as the Windows converter gives
// them: letters and ideographs, second bytes that look like ASCII syntax,
// best-fit mappings, invalid bytes and pairs, a lead byte alone at the end
// or before NUL, and surrogate pairs. A failed strict conversion is "fail".
TEST_F(PlatformTest, EachSystemCodePageConvertsAsWindows) {
  const struct {
    unsigned codePage;
    std::string ansi;
    // What the text becomes when invalid input is allowed. The replacement depends on the code
    // page: a lead byte left alone gives U+30FB in 932, while a bad pair in 949 gives one question
    // mark for its two bytes.
    std::u16string lenient;
    std::u16string strict;
  } toWideRows[] = {
      {932, "\x96\x7B\x83\x5C\x81\x40", u"\u672C\u30BD\u3000",
       u"\u672C\u30BD\u3000"},
      {932, "\x81\x45\xB1\x80", u"\u30FB\uFF71\u0080", u"\u30FB\uFF71\u0080"},
      {932, "a\x96", u"a\u30FB", u"fail"},
      {932, std::string("\x96\0b", 3), std::u16string(u"\u30FB\0b", 3),
       u"fail"},
      {932, "\x81\x7Fz\xA0\xFD", u"\u30FBz\uF8F0\uF8F1", u"fail"},
      {936, "\xD6\xD0\x81\x40\x80", u"\u4E2D\u4E02\u20AC",
       u"\u4E2D\u4E02\u20AC"},
      {936, "\x81\xFF\xFF", u"?\uF8F5", u"fail"},
      {949, "\xC7\xD1\x81\x41", u"\uD55C\uAC02", u"\uD55C\uAC02"},
      {949, "\x81\x40", u"?", u"fail"},
      {950, "\xA4\xA4\xA5\x5C", u"\u4E2D\u529F", u"\u4E2D\u529F"},
      {874, "\xA1\xDB", u"\u0E01\uF8C1", u"fail"},
      {1250, "\x8A", u"\u0160", u"\u0160"},
      {1251, "\xC0", u"\u0410", u"\u0410"},
      {1253, "\xC1\xAA", u"\u0391\uF8F9", u"fail"},
      {1254, "\xD0", u"\u011E", u"\u011E"},
      {1255, "\xE0\xCA", u"\u05D0\u05BA", u"\u05D0\u05BA"},
      {1256, "\xC7", u"\u0627", u"\u0627"},
      {1257, "\xC0\xA1", u"\u0104\uF8FC", u"fail"},
      {1258, "\xD2", u"\u0309", u"\u0309"},
  };
  for (const auto& row : toWideRows) {
    SCOPED_TRACE(row.codePage);
    SCOPED_TRACE(row.ansi);
    ASSERT_TRUE(platform::hooks::setActiveCodePage(row.codePage));
    int result = 0;
    EXPECT_EQ(toWide(CodePage::ActiveAnsi, false, row.ansi, &result),
              row.lenient);
    const std::u16string strict =
        toWide(CodePage::ActiveAnsi, true, row.ansi, &result);
    // Strict failure is recognised by the result of 0, for which toWide returns empty text. The
    // word from the table stands in for it, which works because no row expects empty text.
    EXPECT_EQ(result == 0 ? u"fail" : strict, row.strict);
  }
  const struct {
    unsigned codePage;
    // In the best-fit row for 932, U+00A5 becomes 0x5C and the other four units, two of them a
    // surrogate pair, become a question mark each. In 936 the same U+00A5 has a two-byte code, A3
    // A4.
    std::u16string wide;
    std::string ansi;
  } toAnsiRows[] = {
      {932, u"\u672C\u30BD\u4E00\uFF71", "\x96\x7B\x83\x5C\x88\xEA\xB1"},
      // Best fit, a unit the code page lacks, a surrogate pair.
      {932, u"\u00A5\u20AC\U0001F600\uD55C", "\x5C????"},
      {936, u"\u4E2D\u20AC\u00A5", "\xD6\xD0\x80\xA3\xA4"},
      {949, u"\uD55C\u672C\u20A9", "\xC7\xD1\xDC\xE2\x5C"},
      {950, u"\u529F\u4E2D", "\xA5\x5C\xA4\xA4"},
      {874, u"\u0E01", "\xA1"},
      {1250, u"\u0100\u0160", "A\x8A"},
      {1251, u"\u0410\u0100",
       "\xC0"
       "A"},
      {1253, u"\u0391", "\xC1"},
      {1254, u"\u011E", "\xD0"},
      {1258, u"\u1EA0\u00C3", "??"},
  };
  for (const auto& row : toAnsiRows) {
    SCOPED_TRACE(row.codePage);
    ASSERT_TRUE(platform::hooks::setActiveCodePage(row.codePage));
    const int size = static_cast<int>(row.wide.size());
    const int needed = platform::wideToAnsi(row.wide.data(), size, nullptr, 0);
    // The buffer has exactly the size reported, so the conversion must neither need more room nor
    // report a different length the second time.
    std::string ansi(needed > 0 ? static_cast<size_t>(needed) : 0, '\0');
    EXPECT_EQ(platform::wideToAnsi(row.wide.data(), size, ansi.data(), needed),
              needed);
    EXPECT_EQ(ansi, row.ansi);
    // One byte short of a two-byte character's room is too small.
    if (needed > 1) {
      // The first row needs 2 + 2 + 2 + 1 = 7 bytes and must be refused with 6. Results of one
      // byte are left out, because a size of 0 asks for the needed length and would not return 0.
      EXPECT_EQ(
          platform::wideToAnsi(row.wide.data(), size, ansi.data(), needed - 1),
          0);
    }
  }
  platform::hooks::resetHooks();
}

TEST_F(PlatformTest, ProbesOnOrdinaryMemory) {
  int local = 0;
  std::vector<char> heap(10000);
  static const char kConstant[] = "read only";
  EXPECT_TRUE(platform::isReadable(&local, sizeof local));
  EXPECT_TRUE(platform::isWritable(&local, sizeof local));
  EXPECT_TRUE(platform::isReadable(heap.data(), heap.size()));
  EXPECT_TRUE(platform::isWritable(heap.data(), heap.size()));
  EXPECT_TRUE(platform::isReadable(kConstant, sizeof kConstant));
  // The array is a static constant, which the program's image keeps in read-only memory, so being
  // readable must not be taken to mean writable.
  EXPECT_FALSE(platform::isWritable(const_cast<char*>(kConstant), 1));
  // Empty ranges are always fine; null and wrapping ranges never are.
  EXPECT_TRUE(platform::isReadable(nullptr, 0));
  EXPECT_FALSE(platform::isReadable(nullptr, 1));
  EXPECT_FALSE(platform::isWritable(nullptr, 1));
  // The address plus SIZE_MAX passes the end of the address space. A probe that computed the end
  // without checking for this would see a range ending before its start.
  EXPECT_FALSE(platform::isReadable(&local, SIZE_MAX));
  EXPECT_FALSE(platform::isWritable(&local, SIZE_MAX));
  size_t length = 99;
  EXPECT_FALSE(platform::isReadableString(nullptr, &length));
  EXPECT_EQ(length, 99u);
  // Pages handed back to the system are readable no more.
  void* freed = platform::hooks::allocateTestPages(2);
  ASSERT_NE(freed, nullptr);
  EXPECT_TRUE(platform::isReadable(freed, 1));
  platform::hooks::freeTestPages(freed, 2);
  // Follows the release directly, as a later mapping could take the same address and make it
  // readable again.
  EXPECT_FALSE(platform::isReadable(freed, 1));
}

// Two pages: the first read-write, the second with the access under test.
class PlatformPageTest : public PlatformTest {
 protected:
  void SetUp() override {
    pageBytes = platform::hooks::testPageSize();
    pages = static_cast<char*>(platform::hooks::allocateTestPages(2));
    ASSERT_NE(pages, nullptr);
  }
  void TearDown() override {
    // The second page may still be closed at this point, so the release has to work whatever
    // access a test left behind.
    platform::hooks::freeTestPages(pages, 2);
    // This override hides the base version, so without the explicit call the hooks would not be
    // reset after the page tests.
    PlatformTest::TearDown();
  }
  char* secondPage() const { return pages + pageBytes; }
  // A failed ASSERT returns from this helper only; the calling test is marked as failed but
  // carries on.
  void protectSecondPage(PageAccess access) {
    ASSERT_TRUE(platform::hooks::protectTestPages(secondPage(), 1, access));
  }

  size_t pageBytes = 0;
  char* pages = nullptr;
};

TEST_F(PlatformPageTest, ProbesStopAtInaccessiblePages) {
  const PageAccess accesses[] = {PageAccess::NoAccess, PageAccess::Guard};
  for (PageAccess access : accesses) {
    SCOPED_TRACE(access == PageAccess::Guard ? "guard page" : "no access");
    protectSecondPage(access);
    // Twice: a probe must not consume a guard page's one-time fault.
    for (int round = 0; round < 2; ++round) {
      EXPECT_FALSE(platform::isReadable(secondPage(), 1));
      EXPECT_FALSE(platform::isWritable(secondPage(), 1));
    }
    EXPECT_TRUE(platform::isReadable(pages, pageBytes));
    EXPECT_TRUE(platform::isWritable(pages, pageBytes));
    // One byte too many is enough to fail: the range reaches the first byte of the closed page.
    // The next check starts four bytes before the boundary and has its last four bytes beyond it.
    EXPECT_FALSE(platform::isReadable(pages, pageBytes + 1));
    EXPECT_FALSE(platform::isWritable(pages + pageBytes - 4, 8));
    // Opened again so that the whole range can be checked and the next kind of access starts from
    // the same state.
    protectSecondPage(PageAccess::ReadWrite);
    EXPECT_TRUE(platform::isReadable(pages, 2 * pageBytes));
  }
}

TEST_F(PlatformPageTest, ReadOnlyPageIsReadableButNotWritable) {
  protectSecondPage(PageAccess::ReadOnly);
  EXPECT_TRUE(platform::isReadable(pages, 2 * pageBytes));
  // One page that cannot be written spoils the whole range, even though the page before it is
  // writable.
  EXPECT_FALSE(platform::isWritable(pages, 2 * pageBytes));
  EXPECT_FALSE(platform::isWritable(secondPage() + 10, 1));
  EXPECT_TRUE(platform::isWritable(pages, pageBytes));
}

TEST_F(PlatformPageTest, StringEndingAtTheLastReadableByte) {
  std::memset(pages, 'a', pageBytes);
  const char* text = pages + 100;
  protectSecondPage(PageAccess::NoAccess);
  size_t length = 99;
  // The first page holds no NUL, so the search runs into the closed page and must report failure
  // instead of faulting.
  EXPECT_FALSE(platform::isReadableString(text, &length));
  EXPECT_EQ(length, 99u) << "untouched on failure";

  pages[pageBytes - 1] = '\0';
  EXPECT_TRUE(platform::isReadableString(text, &length));
  // The NUL is at offset pageBytes - 1 and the text starts at 100. With pages of 4096 bytes that
  // leaves 3995 characters, not counting the NUL.
  EXPECT_EQ(length, pageBytes - 101);

  // A string running over into a readable page is found in full.
  pages[pageBytes - 1] = 'a';
  // The page has to be opened before the lines below write to it. The NUL at the end of the first
  // page has just been overwritten, so the search now crosses the boundary and counts 30 more
  // characters.
  protectSecondPage(PageAccess::ReadWrite);
  std::memset(secondPage(), 'b', 30);
  secondPage()[30] = '\0';
  EXPECT_TRUE(platform::isReadableString(text, &length));
  EXPECT_EQ(length, pageBytes - 100 + 30);
}

TEST_F(PlatformPageTest, WideStringEndingAtTheLastReadableUnit) {
  std::memset(pages, 'a', pageBytes);
  protectSecondPage(PageAccess::NoAccess);
  const auto* aligned = reinterpret_cast<const char16_t*>(pages + 100);
  size_t length = 99;
  EXPECT_FALSE(platform::isReadableWideString(aligned, &length));

  pages[pageBytes - 2] = '\0';
  pages[pageBytes - 1] = '\0';
  EXPECT_TRUE(platform::isReadableWideString(aligned, &length));
  // The length counts units, not bytes. With 4096-byte pages the NUL unit starts at offset 4094,
  // and (4094 - 100) / 2 gives 1997.
  EXPECT_EQ(length, (pageBytes - 102) / 2);

  // At an odd address the last unit would straddle into the closed page.
  const auto* odd = reinterpret_cast<const char16_t*>(pages + 101);
  // Only the last byte of the page stays zero. Seen from offset 101, it is the first half of a
  // unit whose second half lies in the closed page, so it must not be accepted as the end of the
  // string.
  pages[pageBytes - 2] = 'a';
  pages[pageBytes - 1] = '\0';
  EXPECT_FALSE(platform::isReadableWideString(odd, &length));
}

// A long run of pages, for strings that the probes walk in several steps:
// every page up to the one under test readable, that one closed.
TEST_F(PlatformTest, LongStringsEndWhereTheirPagesDo) {
  namespace hooks = platform::hooks;
  constexpr size_t kPages = 800;
  const size_t pageBytes = hooks::testPageSize();
  char* pages = static_cast<char*>(hooks::allocateTestPages(kPages));
  ASSERT_NE(pages, nullptr);
  // Steps of pages that double from one page and stop doubling somewhere
  // below a megabyte meet their ends at these pages; the others are
  // ordinary pages between them.
  const size_t closedPages[] = {1,   2,   3,   4,   7,   8,   15,  16,
                                100, 255, 256, 511, 512, 767, 768, 799};
  for (const size_t closed : closedPages) {
    SCOPED_TRACE("closed page " + std::to_string(closed));
    // Also wipes the NULs left by earlier rounds. It stops short of the page about to be closed,
    // and the pages closed before have been opened again.
    std::memset(pages, 'a', closed * pageBytes);
    char* const closedPage = pages + closed * pageBytes;
    ASSERT_TRUE(hooks::protectTestPages(closedPage, 1, PageAccess::NoAccess));
    const char* text = pages + 17;
    size_t length = 5;
    EXPECT_FALSE(platform::isReadableString(text, &length))
        << "runs into the closed page";
    EXPECT_EQ(length, 5u);

    // Ends at the last byte before the closed page.
    closedPage[-1] = '\0';
    EXPECT_TRUE(platform::isReadableString(text, &length));
    // The NUL is at closed * pageBytes - 1 and the text starts at 17. For page 1 and 4096-byte
    // pages the length is 4096 - 18 = 4078.
    EXPECT_EQ(length, closed * pageBytes - 18);
    // A UTF-16 string at an odd address whose NUL unit straddles the two
    // pages before the closed one.
    if (closed >= 2) {
      *(closedPage - pageBytes - 1) = '\0';
      *(closedPage - pageBytes) = '\0';
      // Needs two pages before the closed one, or the first byte of the NUL would lie in front of
      // the run. For page 2 and 4096-byte pages, the NUL unit starts at offset 4095, so the length
      // from offset 1 is 4094 / 2 = 2047.
      const auto* odd = reinterpret_cast<const char16_t*>(pages + 1);
      EXPECT_TRUE(platform::isReadableWideString(odd, &length));
      EXPECT_EQ(length, ((closed - 1) * pageBytes - 2) / 2);
    }

    // Opened again, a NUL at the first byte of that page ends the string.
    ASSERT_TRUE(hooks::protectTestPages(closedPage, 1, PageAccess::ReadWrite));
    // Removes the NULs planted in this round, which would otherwise end the string before it
    // reaches the page just opened.
    std::memset(pages, 'a', closed * pageBytes);
    closedPage[0] = '\0';
    EXPECT_TRUE(platform::isReadableString(text, &length));
    EXPECT_EQ(length, closed * pageBytes - 17);
  }
  // A closed page in the middle leaves everything before it readable.
  std::memset(pages, 'a', kPages * pageBytes);
  ASSERT_TRUE(hooks::protectTestPages(pages + 300 * pageBytes, 1,
                                      PageAccess::NoAccess));
  // The range ends exactly where page 300 begins and passes; the next check adds a single byte and
  // fails.
  EXPECT_TRUE(platform::isReadable(pages, 300 * pageBytes));
  EXPECT_FALSE(platform::isReadable(pages, 300 * pageBytes + 1));
  // The length may be null when a caller wants just the yes or no.
  EXPECT_FALSE(platform::isReadableString(pages, nullptr));
  pages[kPages * pageBytes - 1] = '\0';
  // Starts on the page after the closed one, so what lies before the text has no effect. The NUL
  // in the very last byte keeps the search inside the run.
  EXPECT_TRUE(platform::isReadableString(pages + 301 * pageBytes, nullptr));
  hooks::freeTestPages(pages, kPages);
}

TEST_F(PlatformTest, WaitCursorIsShownAndTheOldOneRestored) {
  platform::CursorHandle previous = platform::showWaitCursor();
  platform::CursorHandle wait = platform::hooks::currentCursor();
  EXPECT_NE(wait, previous);
  // A second call returns the wait cursor itself as the previous one. Nested users must therefore
  // restore in reverse order, and the value from the first call is what brings the original cursor
  // back.
  EXPECT_EQ(platform::showWaitCursor(), wait) << "the wait cursor stays";
  platform::restoreCursor(previous);
  EXPECT_EQ(platform::hooks::currentCursor(), previous);
}

TEST_F(PlatformTest, SystemColors) {
  for (int index = 0; index <= 30; ++index) {
    SCOPED_TRACE(index);
    // A colour takes up the low three bytes, so the top byte has to be zero for each index from 0
    // to 30.
    EXPECT_EQ(platform::systemColor(index) & 0xFF000000u, 0u);
  }
  EXPECT_EQ(platform::systemColor(5), 0xFFFFFFu);  // window background
  EXPECT_EQ(platform::systemColor(8), 0u);         // window text
  // Past the menu bar's 30 there are no colours.
  EXPECT_EQ(platform::systemColor(-1), 0u);
  // The value for an index out of range is 0, which is also black, the colour of the window text
  // above. The result alone does not tell a caller that the index was wrong.
  EXPECT_EQ(platform::systemColor(31), 0u);
  EXPECT_EQ(platform::systemColor(1000), 0u);
}

}  // namespace
