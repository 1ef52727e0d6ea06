// Names in the active code page, as a host sees them through the exports:
// UTF-16 style sheets on import and UTF-16 style names on export become the
// bytes that the system's converter gives, best-fit letters and the default
// character included. The rows hold what Windows gives in its Western,
// Japanese and Cyrillic code pages; a run takes those of the code page that
// is active, as the system has it, and FILTER_TEST_CODE_PAGE names the one
// a run must find.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "filter_functions.h"
#include "support/result_matchers.h"

namespace {

struct NameCase {
  unsigned codePage;
  const char* label;
  std::u16string name;
  // The name in the code page.
  std::string ansi;
};

const std::vector<NameCase>& nameCases() {
  static const std::vector<NameCase> cases = {
      {1252, "best-fit letters", u"\u0100dam_\u0126", "Adam_H"},
      {1252, "letters of the code page", u"Caf\u00E9_\u0152\u20AC",
       "Caf\xE9_\x8C\x80"},
      {1252, "fullwidth forms", u"\uFF28\uFF11", "H1"},
      {1252, "best-fit to a forbidden character", u"a\uFF03b", "a#b"},
      {1252, "no mapping", u"x\u4E2Dy", "x?y"},
      {1252, "surrogate pair", u"a\U0001F600b", "a??b"},
      {1252, "lone surrogate", std::u16string{u'a', char16_t{0xD800}, u'b'},
       "a?b"},
      {932, "Japanese", u"\u898B\u51FA\u3057", "\x8C\xA9\x8F\x6F\x82\xB5"},
      {932, "no best fit for these letters", u"\u0100dam_\u0126", "?dam_?"},
      {932, "best-fit letter", u"Caf\u00E9", "Cafe"},
      {932, "fullwidth forms stay double-byte", u"\uFF28\uFF11",
       "\x82\x67\x82\x50"},
      {932, "fullwidth number sign", u"a\uFF03b",
       "a\x81\x94"
       "b"},
      {1251, "Cyrillic", u"\u0417\u0430\u0433\u043E\u043B\u043E\u0432",
       "\xC7\xE0\xE3\xEE\xEB\xEE\xE2"},
      {1251, "best-fit letters", u"\u0100dam_\u0126", "Adam_H"},
      {1251, "best-fit letter", u"Caf\u00E9", "Cafe"},
      {1251, "euro sign", u"x\u20AC", "x\x88"},
  };
  return cases;
}

class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    codePage = platform::hooks::activeCodePage();
    if (const char* expected = std::getenv("FILTER_TEST_CODE_PAGE")) {
      ASSERT_EQ(std::strtoul(expected, nullptr, 10), codePage)
          << "the system did not make the expected code page active";
    }
    for (const NameCase& row : nameCases()) {
      if (row.codePage == codePage) rows.push_back(&row);
    }
    if (rows.empty()) GTEST_SKIP() << "no cases for code page " << codePage;
  }

  unsigned codePage = 0;
  std::vector<const NameCase*> rows;
};

bool hasForbiddenCharacter(const std::string& name) {
  return name.find_first_of("#{}/@\\") != std::string::npos;
}

TEST_F(CodePageTest, StyleNamesExportInTheCodePage) {
  for (const NameCase* row : rows) {
    SCOPED_TRACE(row->label);
    const MemoryExport result = exportToMemory(blockWithStyles({row->name}));
    if (hasForbiddenCharacter(row->ansi)) {
      EXPECT_RESULT(ResultBadStyleName, result.code);
      continue;
    }
    ASSERT_RESULT(ResultOk, result.code);
    const std::string text(result.block.begin(), result.block.end());
    EXPECT_EQ(row->ansi + " {", text.substr(0, row->ansi.size() + 2));
  }
}

TEST_F(CodePageTest, Utf16StyleSheetsImportAsTheirEightBitForm) {
  for (const NameCase* row : rows) {
    SCOPED_TRACE(row->label);
    // The 8-bit buffer is sized by the converter, so that text whose 8-bit
    // form is longer than its units converts whole.
    const ImportResult wide = importText(
        utf16HostText(row->name + u" { color: red }", false, true).data());
    const std::string ansi = row->ansi + " { color: red }";
    const ImportResult narrow = importText(ansi.c_str());
    EXPECT_RESULT(narrow.code, wide.code);
    EXPECT_EQ(narrow.block, wide.block);
  }
}

}  // namespace
