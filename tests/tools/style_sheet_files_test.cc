// The patterns that leave files out of a folder's walk.
#include "cli/style_sheet_files.h"

#include <gtest/gtest.h>

namespace {

struct GlobCase {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(StyleSheetFilesTest, GlobsMatchWholeTextsStarsStoppingAtSlashes) {
  const GlobCase cases[] = {
      {"*.css", "a.css", true},
      {"*.css", "a.cs", false},
      {"*.css", "dir/a.css", false},
      {"*.min.css", "b.min.css", true},
      {"b.*", "b.min.css", true},
      {"b.*", "ab.css", false},
      {"g?ne.css", "gone.css", true},
      {"g?ne.css", "g/ne.css", false},
      {"g?ne.css", "gne.css", false},
      {"**/deeper", "tree/nested/deeper", true},
      {"**/deeper", "deeper", false},
      {"tree/v*", "tree/vendor", true},
      {"tree/v*", "tree/vendor/skip.css", false},
      {"tree/**", "tree/vendor/skip.css", true},
      // The '*' after the '**' fails at a '/'; the '**' must take more.
      {"**/x/*.css", "a/x/b/x/c.css", true},
      {"**/x/*.css", "a/x/b/y/c.css", false},
      {"*a*b", "xa/ab", false},
      {"*a*b", "xaab", true},
      {"a***", "a/b/c", true},
      {"[a].css", "[a].css", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"a*", "a", true},
  };
  for (const GlobCase& row : cases) {
    // The same pattern occurs in several rows, so the trace names the text as well. Starting from
    // a std::string lets the literals be joined with +.
    SCOPED_TRACE(std::string(row.pattern) + " against " + row.text);
    EXPECT_EQ(row.matches, globMatches(row.pattern, row.text));
  }
}

}  // namespace
