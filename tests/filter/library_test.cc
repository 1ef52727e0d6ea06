// The built library as a host loads it: by file name, its exports by name
// and, on Windows, by ordinal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library_functions.h"
#include "support/result_matchers.h"

namespace {

constexpr bool kExpectOrdinals = FILTER_EXPECT_ORDINALS;

}  // namespace

namespace {

TEST(LibraryTest, LoadsByFileNameAndExportsTheThreeFunctionsByName) {
  const HostLibrary& library = filterLibrary();
  ASSERT_TRUE(library.isLoaded()) << filterLibraryPath();
  for (const char* name : {"QP_Import", "QP_Export", "GetFilterInfo"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(nullptr, library.find(name));
  }
  // Undecorated names only.
  EXPECT_EQ(nullptr, library.find("_QP_Import"));
  EXPECT_EQ(nullptr, library.find("onLibraryLoad"));
}

TEST(LibraryTest, MissingLibraryDoesNotLoadAndFindsNothing) {
  HostLibrary library;
  EXPECT_FALSE(library.load("no-such-library-here"));
  EXPECT_FALSE(library.isLoaded());
  EXPECT_EQ(nullptr, library.find("QP_Import"));
  EXPECT_EQ(nullptr, library.findByOrdinal(5));
}

TEST(LibraryTest, OrdinalsFiveSixSevenNameTheExports) {
  const HostLibrary& library = filterLibrary();
  ASSERT_TRUE(library.isLoaded());
  if (!kExpectOrdinals) {
    // No look-up by ordinal here: nothing may be found in its place.
    EXPECT_EQ(nullptr, library.findByOrdinal(5));
    return;
  }
  struct Row {
    uint16_t ordinal;
    const char* name;
  };
  for (const Row& row :
       {Row{5, "QP_Import"}, Row{6, "QP_Export"}, Row{7, "GetFilterInfo"}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(library.find(row.name), library.findByOrdinal(row.ordinal));
  }
}

// The global blocks a host exchanges with the library: on Linux the
// library's own calls, on Windows the system's, which they must match.
TEST(LibraryTest, GlobalBlocksLockNestAndKeepTheirBytes) {
  const HostBlockCalls& blocks = filterUnderTest().blocks;
  void* block = blocks.alloc(16);
  ASSERT_NE(nullptr, block);
  EXPECT_GE(blocks.size(block), 16u);

  auto* bytes = static_cast<uint8_t*>(blocks.lock(block));
  ASSERT_NE(nullptr, bytes);
  EXPECT_EQ(Bytes(16, 0), Bytes(bytes, bytes + 16));
  bytes[0] = 0x41;
  bytes[15] = 0x5A;
  ASSERT_NE(nullptr, blocks.lock(block));
  EXPECT_NE(0, blocks.unlock(block)) << "the outer lock holds";
  EXPECT_EQ(0, blocks.unlock(block)) << "the last unlock releases";

  const auto* again = static_cast<const uint8_t*>(blocks.lock(block));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(0x41, again[0]);
  EXPECT_EQ(0x5A, again[15]);
  EXPECT_EQ(0, blocks.unlock(block));
  blocks.free(block);
}

TEST(LibraryTest, GlobalBlockCallsRefuseWhatIsNoBlock) {
  const HostBlockCalls& blocks = filterUnderTest().blocks;
  EXPECT_EQ(nullptr, blocks.lock(nullptr));
  EXPECT_EQ(0u, blocks.size(nullptr));
  blocks.free(nullptr);

  // A block of no bytes exists but has nothing to lock.
  void* empty = blocks.alloc(0);
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(0u, blocks.size(empty));
  EXPECT_EQ(nullptr, blocks.lock(empty));
  blocks.free(empty);
}

// On Linux the host chooses the code page through the library, and style
// names export in its bytes; any other number is refused and changes
// nothing. The DLL has no such call: the system's code page rules there.
TEST(LibraryTest, HostChoosesTheCodePageOnLinuxOnly) {
  const auto setCodePage = filterUnderTest().setCodePage;
  if (kExpectOrdinals) {
    EXPECT_EQ(nullptr, setCodePage);
    return;
  }
  ASSERT_NE(nullptr, setCodePage);
  const auto exportedName = [](const std::u16string& name) {
    const MemoryExport result = exportToMemory(blockWithStyles({name}));
    EXPECT_RESULT(ResultOk, result.code);
    const std::string text(result.block.begin(), result.block.end());
    return text.substr(0, text.find(' '));
  };
  const struct {
    unsigned codePage;
    std::u16string name;
    std::string ansi;
  } rows[] = {
      {932, u"\u65E5\u8A9E", "\x93\xFA\x8C\xEA"},
      {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
      {949, u"\uD55C", "\xC7\xD1"},
      {950, u"\u4E2D", "\xA4\xA4"},
      {874, u"\u0E01", "\xA1"},
      {1251, u"\u0416", "\xC6"},
      {65001, u"\u00E9", "\xC3\xA9"},
      {1252, u"\u00E9\u4E2D", "\xE9?"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.codePage);
    ASSERT_NE(0, setCodePage(row.codePage));
    EXPECT_EQ(exportedName(row.name), row.ansi);
  }
  ASSERT_NE(0, setCodePage(932));
  for (unsigned codePage : {0u, 437u, 1200u, 20127u}) {
    EXPECT_EQ(0, setCodePage(codePage)) << codePage;
  }
  EXPECT_EQ(exportedName(u"\u65E5"), "\x93\xFA");
  ASSERT_NE(0, setCodePage(1252));
}

}  // namespace
