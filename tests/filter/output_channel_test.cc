// The output channel: what reaches the host's file or block, and when.
#include "filter/output_channel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "filter_functions.h"
#include "host/host_file.h"
#include "support/result_matchers.h"

namespace {

// Takes OutputChannel through its life: openOutput, any number of deliver calls, finishOutput,
// then destruction. With kInvalidFileHandle the text gathers in a global block that the host
// receives only from finishOutput; with a real handle it goes to the file at its current position.
// Marker values in the host's variables show whether they were written too early, and counts of
// live blocks show leaks. A block that was handed over belongs to the test, which frees it.
std::string textOf(platform::GlobalHandle block) {
  const Bytes bytes = globalBlockBytes(block);
  return std::string(bytes.begin(), bytes.end());
}

// Whatever the guess of the text's length, from none to far too much, the
// host gets the text and its NUL, nothing more.
TEST(OutputChannelTest, MemoryBlockHoldsTheTextSoFarAndANul) {
  // The text needs 6 bytes with its NUL, so the guesses are none, too small, short by the NUL,
  // exact, far too large, and beyond 32 bits. The guess is only a hint and none of them may make
  // openOutput fail.
  for (const uint64_t expectedBytes :
       {uint64_t{0}, uint64_t{2}, uint64_t{5}, uint64_t{6}, uint64_t{100000},
        uint64_t{1} << 40}) {
    SCOPED_TRACE(expectedBytes);
    void* outputBlock = kUntouchedHandle;
    uint32_t bytesWritten = kUntouchedCount;
    // A baseline instead of zero, as other blocks may be alive already.
    const size_t liveBefore = platform::hooks::liveGlobalBlocks();
    {
      // The inner scope destroys the channel before the checks below, which shows that the
      // destructor leaves a handed-over block alone.
      OutputChannel channel(platform::kInvalidFileHandle, &outputBlock,
                            &bytesWritten);
      ASSERT_RESULT(ResultOk, resultOf([&] {
                      channel.openOutput(nullptr, expectedBytes);
                    }));
      ASSERT_RESULT(ResultOk, resultOf([&] {
                      channel.deliver("abc", 3);
                      channel.deliver("", 0);
                      channel.deliver("de", 2);
                    }));
      // Nothing reaches the host before the end.
      EXPECT_EQ(kUntouchedHandle, outputBlock);
      EXPECT_EQ(kUntouchedCount, bytesWritten);
      channel.finishOutput();
    }
    ASSERT_NE(kUntouchedHandle, outputBlock);
    // The explicit length keeps the NUL in the expected string.
    EXPECT_EQ(std::string("abcde\0", 6), textOf(outputBlock));
    EXPECT_EQ(6u, platform::globalSize(outputBlock));
    // The count leaves out the NUL that the block's size includes.
    EXPECT_EQ(5u, bytesWritten);
    EXPECT_EQ(0u, platform::hooks::outstandingLocks());
    platform::globalFree(outputBlock);
    EXPECT_EQ(liveBefore, platform::hooks::liveGlobalBlocks());
  }
}

TEST(OutputChannelTest, UnfinishedMemoryBlockIsFreed) {
  const size_t liveBefore = platform::hooks::liveGlobalBlocks();
  void* outputBlock = kUntouchedHandle;
  {
    // The count pointer may be null.
    OutputChannel channel(platform::kInvalidFileHandle, &outputBlock, nullptr);
    ASSERT_RESULT(ResultOk, resultOf([&] {
                    channel.openOutput(nullptr);
                    channel.deliver("abc", 3);
                  }));
    // Proves that a block existed before the channel went away, so that the count after the scope
    // means it was freed.
    EXPECT_EQ(liveBefore + 1, platform::hooks::liveGlobalBlocks());
  }
  EXPECT_EQ(kUntouchedHandle, outputBlock);
  EXPECT_EQ(liveBefore, platform::hooks::liveGlobalBlocks());
}

TEST(OutputChannelTest, MemoryBlockNeverPasses32Bits) {
  void* outputBlock = kUntouchedHandle;
  OutputChannel channel(platform::kInvalidFileHandle, &outputBlock, nullptr);
  ASSERT_RESULT(ResultOk, resultOf([&] {
                  channel.openOutput(nullptr);
                  channel.deliver("abc", 3);
                }));
  // The size is refused before a byte of the (short) data is read and
  // before the block is resized: a resize failure armed first is left for
  // the growth of the delivery after them. The text and its NUL then need
  // 0x100000000 bytes, one more than a block can hold.
  platform::hooks::failGlobalCall(1, platform::hooks::kGlobalReAlloc);
  const char small[4] = "xyz";
  EXPECT_RESULT(ResultNoMemory,
                resultOf([&] { channel.deliver(small, 0xFFFFFFFFu - 3); }));
  EXPECT_RESULT(ResultNoMemory,
                resultOf([&] { channel.deliver(small, 0xFFFFFFFFu); }));
  EXPECT_RESULT(ResultNoMemory, resultOf([&] { channel.deliver("defg", 4); }));
  platform::hooks::resetHooks();
  EXPECT_EQ(3u, channel.totalWritten());
  channel.finishOutput();
  ASSERT_NE(kUntouchedHandle, outputBlock);
  EXPECT_EQ(std::string("abc\0", 4), textOf(outputBlock));
  platform::globalFree(outputBlock);
}

TEST(OutputChannelTest, FileGetsOneWritePerDeliveryAtItsPosition) {
  const std::string path = ::testing::TempDir() + "output_channel_file.css";
  // A file left by an earlier run could add bytes of its own.
  std::remove(path.c_str());
  HostFile file;
  ASSERT_TRUE(file.open(path));
  uint32_t written = 0;
  ASSERT_TRUE(platform::writeFile(file.handle(), "0123456789", 10, &written));
  ASSERT_TRUE(file.seek(6));

  uint32_t bytesWritten = kUntouchedCount;
  OutputChannel channel(file.handle(), nullptr, &bytesWritten);
  // Opening cuts the file at its position, so of the ten digits only the six before it remain.
  ASSERT_RESULT(ResultOk, resultOf([&] { channel.openOutput(nullptr); }));
  std::string contents;
  ASSERT_TRUE(file.readAll(contents));
  EXPECT_EQ("012345", contents);

  // Sets the position again so that the deliveries do not depend on where readAll left it.
  ASSERT_TRUE(file.seek(6));
  ASSERT_RESULT(ResultOk, resultOf([&] {
                  channel.deliver("ab", 2);
                  channel.deliver("cde", 3);
                }));
  // A third write would fail: an empty delivery makes none.
  platform::hooks::failWriteFile(1);
  EXPECT_RESULT(ResultOk, resultOf([&] { channel.deliver("", 0); }));
  platform::hooks::resetHooks();
  channel.finishOutput();
  ASSERT_TRUE(file.readAll(contents));
  EXPECT_EQ("012345abcde", contents);
  // Counts only what was delivered, not the six bytes before it; a file gets no NUL.
  EXPECT_EQ(5u, bytesWritten);
  // Lets go of the file first, since Windows does not normally remove one that is still open.
  file = HostFile();
  std::remove(path.c_str());
}

}  // namespace
