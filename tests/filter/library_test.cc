// The built library as a host loads it: by file name, its exports by name
// and, on Windows, by ordinal.
#include <gtest/gtest.h>

#include "library_functions.h"

namespace {

constexpr bool kExpectOrdinals = FILTER_EXPECT_ORDINALS;

}  // namespace

namespace {

TEST(LibraryTest, LoadsByFileNameAndExportsTheThreeFunctionsByName) {
  const platform::LibraryHandle library = filterLibrary();
  ASSERT_NE(nullptr, library) << filterLibraryPath();
  for (const char* name : {"QP_Import", "QP_Export", "GetFilterInfo"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(nullptr, platform::findExport(library, name));
  }
  // Undecorated names only.
  EXPECT_EQ(nullptr, platform::findExport(library, "_QP_Import"));
  EXPECT_EQ(nullptr, platform::findExport(library, "onLibraryLoad"));
}

TEST(LibraryTest, OrdinalsFiveSixSevenNameTheExports) {
  if (!kExpectOrdinals) GTEST_SKIP() << "ordinals exist on Windows only";
  const platform::LibraryHandle library = filterLibrary();
  ASSERT_NE(nullptr, library);
  struct Row {
    uint16_t ordinal;
    const char* name;
  };
  for (const Row& row :
       {Row{5, "QP_Import"}, Row{6, "QP_Export"}, Row{7, "GetFilterInfo"}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(platform::findExport(library, row.name),
              platform::findExportByOrdinal(library, row.ordinal));
  }
}

}  // namespace
