// The built library as a host loads it: by file name, its exports by name
// and, on Windows, by ordinal.
#include <gtest/gtest.h>

#include "library_functions.h"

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

}  // namespace
