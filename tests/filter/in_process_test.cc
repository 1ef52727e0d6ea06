// The job frame with faults injected through the platform layer: cursor,
// teardown and out-parameters on every path.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "filter_functions.h"
#include "host/host_file.h"
#include "platform/global_block.h"
#include "platform/platform_test_hooks.h"
#include "support/host_block_builder.h"
#include "support/result_matchers.h"

namespace {

using platform::hooks::failGlobalCall;
using platform::hooks::failWriteFile;
using platform::hooks::WriteFault;

// Clears armed faults after each test, including one that an ASSERT ended early, so that they
// can't strike the next test's calls.
class JobFrameTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::hooks::resetHooks(); }
};

// Many rules, so that the text is delivered in several pieces.
Bytes manyStyles(size_t count) {
  std::vector<std::u16string> names;
  for (size_t index = 0; index < count; ++index) {
    // The two letters count in base 26, the first one fastest: 0 gives styleaa, 1 gives styleba
    // and 26 gives styleab. Names stay distinct up to 676 styles.
    names.push_back(u"style" + std::u16string(1, u'a' + index % 26) +
                    std::u16string(1, u'a' + index / 26 % 26));
  }
  return blockWithStyles(names);
}

TEST_F(JobFrameTest, PreviousCursorIsBackOnEveryPath) {
  const Bytes good = blockWithStyles({u"p"});
  // Allocated before any fault is armed. The last row needs a ready block, because its fault hits
  // the first allocation, and that has to be the export's output block and not the host block's.
  const OwnedHostBlock goodBlock = makeGlobalBlock(good);
  const Bytes badName = blockWithStyles({u"a/b"});
  const Bytes badVersion = [] {
    Bytes b = blockWithStyles({u"p"});
    putU16(b, kVersionAt, 1801);
    return b;
  }();
  struct Row {
    const char* label;
    std::function<uint16_t()> call;
    uint16_t expected;
  };
  const std::vector<Row> rows = {
      {"good import", [] { return importText("p { color: red }").code; },
       ResultOk},
      {"empty import", [] { return importText("").code; }, ResultBadData},
      {"import without rules", [] { return importText("/**/").code; },
       ResultUnexpected},
      {"good export", [&] { return exportToMemory(good).code; }, ResultOk},
      {"bad style name", [&] { return exportToMemory(badName).code; },
       ResultBadStyleName},
      {"version too new", [&] { return exportToMemory(badVersion).code; },
       ResultVersionTooNew},
      {"output block fails",
       [&] {
         failGlobalCall(1, platform::hooks::kGlobalAlloc);
         return exportToMemory(goodBlock.get()).code;
       },
       ResultNoMemory},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // No cursor at all is a valid cursor to come back to.
    platform::restoreCursor(nullptr);
    EXPECT_RESULT(row.expected, row.call());
    EXPECT_EQ(nullptr, platform::hooks::currentCursor());
    platform::hooks::resetHooks();
  }
}

// Fails the first global call, then the second, and so on, until the fault lies beyond the last
// call and the export succeeds. Each failed round must leave the block count, the locks and both
// out-parameters as they were.
TEST_F(JobFrameTest, ExportGlobalBlockFailuresLeaveNothingBehind) {
  const OwnedHostBlock block = makeGlobalBlock(manyStyles(200));
  const MemoryExport expected = exportToMemory(block.get());
  ASSERT_RESULT(ResultOk, expected.code);
  // The host block's lock is the first call; then come the output block's
  // allocation, resizes and locks.
  for (unsigned call = 1;; ++call) {
    SCOPED_TRACE(call);
    const size_t liveBefore = platform::hooks::liveGlobalBlocks();
    void* outputBlock = kUntouchedHandle;
    uint32_t bytesWritten = kUntouchedCount;
    failGlobalCall(call);
    const uint16_t code = QP_Export(block.get(), platform::kInvalidFileHandle,
                                    &outputBlock, nullptr, &bytesWritten);
    // The fault is cleared before the checks, since globalBlockBytes makes global calls of its
    // own.
    platform::hooks::resetHooks();
    EXPECT_EQ(0u, platform::hooks::outstandingLocks());
    if (code == ResultOk) {
      const OwnedGlobalBlock output(outputBlock);
      EXPECT_EQ(expected.block, globalBlockBytes(output.get()));
      // Each smaller number made a call fail, so success at call 5 or later means at least four
      // global calls in one export.
      EXPECT_GT(call, 4u) << "several pieces were delivered";
      break;
    }
    EXPECT_EQ(liveBefore, platform::hooks::liveGlobalBlocks());
    EXPECT_RESULT(call == 1 ? ResultBadData : ResultNoMemory, code);
    EXPECT_EQ(kUntouchedHandle, outputBlock);
    EXPECT_EQ(kUntouchedCount, bytesWritten);
    ASSERT_LT(call, 1000u);
  }
}

// Works like the export loop above, but the text is passed as a plain pointer, with no host block
// to lock, so each failure expected here is ResultNoMemory, the first included.
TEST_F(JobFrameTest, ImportGlobalBlockFailuresLeaveNothingBehind) {
  const char text[] = "h1 { color: red } h2 { margin: 1pt }";
  for (unsigned call = 1;; ++call) {
    SCOPED_TRACE(call);
    const size_t liveBefore = platform::hooks::liveGlobalBlocks();
    void* resultBlock = kUntouchedHandle;
    failGlobalCall(call);
    const uint16_t code =
        QP_Import(nullptr, nullptr, text, &resultBlock, nullptr, nullptr);
    platform::hooks::resetHooks();
    EXPECT_EQ(0u, platform::hooks::outstandingLocks());
    if (code == ResultOk) {
      // A successful import leaves its result block to the caller, so the count matches again only
      // after this free.
      platform::globalFree(resultBlock);
      EXPECT_EQ(liveBefore, platform::hooks::liveGlobalBlocks());
      break;
    }
    EXPECT_EQ(liveBefore, platform::hooks::liveGlobalBlocks());
    EXPECT_RESULT(ResultNoMemory, code);
    EXPECT_EQ(kUntouchedHandle, resultBlock);
    ASSERT_LT(call, 100u);
  }
}

class WriteFaultTest : public JobFrameTest {
 protected:
  void SetUp() override {
    path = ::testing::TempDir() + "filter_write_fault.css";
    std::remove(path.c_str());
    ASSERT_TRUE(file.open(path));
  }
  void TearDown() override {
    // Faults go first so that none is armed while the file is put away. Assigning an empty
    // HostFile lets go of the open one before its path is removed.
    JobFrameTest::TearDown();
    file = HostFile();
    std::remove(path.c_str());
  }

  uint16_t exportToFile(const Bytes& hostBlock, uint32_t* bytesWritten) {
    const OwnedHostBlock block = makeGlobalBlock(hostBlock);
    // The valid handle and the null block pointer send the text to the file rather than to a
    // block.
    return QP_Export(block.get(), file.handle(), nullptr, nullptr,
                     bytesWritten);
  }

  std::string path;
  HostFile file;
};

TEST_F(WriteFaultTest, FailedOrShortWriteGivesWriteFailed) {
  const Bytes block = manyStyles(200);
  uint32_t bytesWritten = kUntouchedCount;
  ASSERT_RESULT(ResultOk, exportToFile(block, &bytesWritten));
  std::string whole;
  ASSERT_TRUE(file.readAll(whole));
  ASSERT_EQ(whole.size(), bytesWritten);
  ASSERT_GT(whole.size(), 12000u) << "needs at least three pieces";

  struct Row {
    unsigned call;
    WriteFault fault;
  };
  for (const Row& row : {Row{1, WriteFault::Fail}, Row{1, WriteFault::Short},
                         Row{2, WriteFault::Fail}, Row{3, WriteFault::Short}}) {
    SCOPED_TRACE(row.call);
    ASSERT_TRUE(file.seek(0));
    // The marker is set again because the successful export above stored a count; a failed one
    // must leave it alone.
    bytesWritten = kUntouchedCount;
    failWriteFile(row.call, row.fault);
    EXPECT_RESULT(ResultWriteFailed, exportToFile(block, &bytesWritten));
    platform::hooks::resetHooks();
    EXPECT_EQ(kUntouchedCount, bytesWritten);
    // Pieces written before the fault stay in the file, and they are
    // pieces of the whole text of at least 6000 bytes each.
    std::string kept;
    ASSERT_TRUE(file.readAll(kept));
    EXPECT_EQ(whole.substr(0, kept.size()), kept);
    // A failed second write leaves one whole piece, at least 6000 * (2 - 1) = 6000 bytes; with a
    // failed first write the bound is 0. Short writes are held only to the prefix check.
    if (row.fault == WriteFault::Fail) {
      EXPECT_GE(kept.size(), 6000u * (row.call - 1));
    }
  }
}

}  // namespace
