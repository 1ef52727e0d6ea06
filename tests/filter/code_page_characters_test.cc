// Characters of one to four bytes in the code pages that have them, through
// the exports: the record's font name cut at every offset of a character,
// the export's forbidden characters as second bytes of style names, round
// trips of such names, and the reader's steps over them. The bytes are
// those the code pages' encodings define. A run whose platform converts in
// the row's code page checks the UTF-16 copies too; a run that only has the
// code page's lead bytes checks the 8-bit bytes, its UTF-16 names being what
// its own converter makes of them. FILTER_TEST_CODE_PAGE names the code page
// a run must find active.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter_functions.h"
#include "support/code_page_scope.h"
#include "support/host_block_builder.h"
#include "support/result_matchers.h"

namespace {

// Makes the library under test read and write 8-bit text in codePage where
// its host chooses the code page (the library on Linux): false, changing
// nothing, where the code page comes from elsewhere (the platform layer for
// the exports built in, the system for the DLL).
bool chooseLibraryCodePage(unsigned codePage) {
  const auto setCodePage = filterUnderTest().setCodePage;
  return setCodePage != nullptr && setCodePage(codePage) != 0;
}

// What a run can do in a code page.
enum class CodePageView {
  Unavailable,    // another code page is the library's and stays so
  Converting,     // the platform converts in it
  LeadBytesOnly,  // the readers know its lead bytes; conversions stay 1252
};

// Makes codePage the one the library works in for the life of the object,
// as far as this run can.
class CodePageEntry {
 public:
  explicit CodePageEntry(unsigned codePage) {
    if (previousCodePage == codePage) {
      view = CodePageView::Converting;
      return;
    }
    codePageScope.emplace(codePage);
    // A library loaded by name converts in the code page its host chooses,
    // or else in the system's; the names this program makes follow it.
    if (std::string_view(filterUnderTestLabel()) != "builtin") {
      if (codePageScope->isActive() && chooseLibraryCodePage(codePage)) {
        view = CodePageView::Converting;
        return;
      }
      codePageScope.reset();
      return;
    }
    if (codePageScope->isActive()) {
      view = CodePageView::Converting;
      return;
    }
    codePageScope.reset();
    if (knownLeadByteRanges(codePage).empty() && codePage != 65001) return;
    leadBytesScope.emplace(codePage);
    view = CodePageView::LeadBytesOnly;
  }

  ~CodePageEntry() {
    if (view == CodePageView::Converting && codePageScope) {
      chooseLibraryCodePage(previousCodePage);
    }
  }
  CodePageEntry(const CodePageEntry&) = delete;
  CodePageEntry& operator=(const CodePageEntry&) = delete;

  CodePageView view = CodePageView::Unavailable;

 private:
  const unsigned previousCodePage = platform::hooks::activeCodePage();
  std::optional<ScopedCodePage> codePageScope;
  std::optional<ScopedLeadBytes> leadBytesScope;
};

// The name a host holds for the 8-bit name ansi: the row's own where the
// platform converts in the row's code page, else what the platform's
// converter makes of the bytes, so that they come back as they are.
std::u16string hostNameOf(CodePageView view, const std::u16string& wide,
                          const std::string& ansi) {
  if (view == CodePageView::Converting) return wide;
  std::u16string converted(ansi.size(), u'\0');
  const int units = platform::multiByteToWide(
      platform::CodePage::ActiveAnsi, false, ansi.data(),
      static_cast<int>(ansi.size()), converted.data(),
      static_cast<int>(converted.size()));
  converted.resize(static_cast<size_t>(units > 0 ? units : 0));
  return converted;
}

// One character in a code page.
struct CodePageCharacter {
  unsigned codePage;
  const char* label;
  std::string ansi;
  std::u16string wide;
};

class CodePageCharactersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* expected = std::getenv("FILTER_TEST_CODE_PAGE")) {
      ASSERT_EQ(std::strtoul(expected, nullptr, 10),
                platform::hooks::activeCodePage())
          << "the system did not make the expected code page active";
    }
  }
  // Counts a row that ran, so that a run with none says so.
  bool enter(const CodePageEntry& entry) {
    if (entry.view == CodePageView::Unavailable) return false;
    ++rowsRun;
    return true;
  }
  void TearDown() override {
    if (rowsRun == 0 && !HasFailure() && !IsSkipped()) {
      GTEST_SKIP() << "no rows for code page "
                   << platform::hooks::activeCodePage();
    }
  }

  size_t rowsRun = 0;
};

// Characters of one to four bytes, of one or two UTF-16 units.
const std::vector<CodePageCharacter>& codePageCharacters() {
  static const std::vector<CodePageCharacter> characters = {
      {1252, "e acute, one byte", "\xE9", u"\u00E9"},
      {932, "bun, second byte from 0x80", "\x95\xB6", u"\u6587"},
      {932, "halfwidth katakana a, one byte", "\xB1", u"\uFF71"},
      {936, "zhong", "\xD6\xD0", u"\u4E2D"},
      {949, "han", "\xC7\xD1", u"\uD55C"},
      {949, "second byte A", "\x81\x41", u"\uAC02"},
      {950, "zhong", "\xA4\xA4", u"\u4E2D"},
      {65001, "e acute, two bytes", "\xC3\xA9", u"\u00E9"},
      {65001, "zhong, three bytes", "\xE4\xB8\xAD", u"\u4E2D"},
      {65001, "U+1F600, four bytes and a surrogate pair", "\xF0\x9F\x98\x80",
       u"\U0001F600"},
      // Second bytes that are CSS syntax, which the reader steps over.
      {932, "hon, second byte {", "\x96\x7B", u"\u672C"},
      {932, "so, second byte \\", "\x83\x5C", u"\u30BD"},
      {932, "plus-minus, second byte }", "\x81\x7D", u"\u00B1"},
      {932, "ideographic space, second byte @", "\x81\x40", u"\u3000"},
      {936, "second byte {", "\x81\x7B", u"\u4E84"},
      {936, "second byte \\", "\x81\x5C", u"\u4E57"},
      {936, "second byte @", "\x81\x40", u"\u4E02"},
      {950, "xu, second byte \\", "\xB3\x5C", u"\u8A31"},
      {950, "box corner, second byte }", "\xA2\x7D", u"\u2518"},
      {950, "ideographic space, second byte @", "\xA1\x40", u"\u3000"},
  };
  return characters;
}

constexpr size_t kFontNameBytes = sizeof(StyleRecord::fontName);
constexpr size_t kFontNameUnits = std::size(StyleRecord{}.fontNameW);
// Offsets in an import result block whose first record is the one read.
constexpr size_t kRecordAt = sizeof(ImportResultHeader);
constexpr size_t kFontNameAt = kRecordAt + offsetof(StyleRecord, fontName);
constexpr size_t kFontNameWAt = kRecordAt + offsetof(StyleRecord, fontNameW);

// count little-endian UTF-16 units of block from byte at, or those before
// the block's end.
std::u16string unitsAt(const Bytes& block, size_t at, size_t count) {
  std::u16string units;
  for (size_t unit = 0; unit < count; ++unit) {
    const size_t byte = at + 2 * unit;
    if (byte + 1 >= block.size()) break;
    units.push_back(static_cast<char16_t>(block[byte] | block[byte + 1] << 8));
  }
  return units;
}

std::string fontNameField(const Bytes& block) {
  return std::string(block.begin() + kFontNameAt,
                     block.begin() + kFontNameAt + kFontNameBytes);
}

std::u16string fontNameWField(const Bytes& block) {
  return unitsAt(block, kFontNameWAt, kFontNameUnits);
}

// The name without its NUL.
std::u16string firstRecordName(const Bytes& block) {
  const size_t nameSize =
      block[kRecordAt + kNameSizeAt] | block[kRecordAt + kNameSizeAt + 1] << 8;
  if (nameSize < 2) return {};
  return unitsAt(block, kRecordAt + kNameAt, nameSize / 2 - 1);
}

template <typename Text>
Text paddedTo(Text text, size_t size) {
  text.resize(size, typename Text::value_type{0});
  return text;
}

// Imports a font name that holds the character at each offset from the
// 32-byte limit, so that the limit falls before it, inside it at every byte
// and after it: the field keeps the character only when all of it fits.
// Where the platform converts in the code page, the UTF-16 copy keeps it
// only when all its units fit.
TEST_F(CodePageCharactersTest, FontNameIsCutAfterTheLastWholeCharacter) {
  for (const CodePageCharacter& character : codePageCharacters()) {
    CodePageEntry entry(character.codePage);
    if (!enter(entry)) continue;
    for (size_t offset = 0; offset <= character.ansi.size(); ++offset) {
      SCOPED_TRACE(testing::Message()
                   << character.codePage << " " << character.label
                   << ", limit at byte " << offset << " of the character");
      const size_t padBytes = kFontNameBytes - offset;
      const std::string face =
          std::string(padBytes, 'a') + character.ansi + "zz";
      const std::string css = "p { font-family: \"" + face + "\" }";
      const ImportResult result = importText(css.c_str());
      ASSERT_RESULT(ResultOk, result.code);
      ASSERT_GE(result.block.size(), kRecordAt + kNameAt);
      const size_t keptBytes =
          offset == character.ansi.size() ? kFontNameBytes : padBytes;
      EXPECT_EQ(paddedTo(face.substr(0, keptBytes), kFontNameBytes),
                fontNameField(result.block));
      if (entry.view != CodePageView::Converting) continue;
      const std::u16string wideFace =
          std::u16string(padBytes, u'a') + character.wide + u"zz";
      const size_t keptUnits =
          padBytes + character.wide.size() <= kFontNameUnits ? kFontNameUnits
                                                             : padBytes;
      EXPECT_EQ(paddedTo(wideFace.substr(0, keptUnits), kFontNameUnits),
                fontNameWField(result.block));
    }
  }
}

// A character style with only a font name: its rule is the one line.
Bytes blockWithFontName(const std::string& field) {
  StyleRecord record = defaultHostRecord(2);
  std::memset(record.fontName, 0, sizeof record.fontName);
  std::memcpy(record.fontName, field.data(),
              std::min(field.size(), sizeof record.fontName));
  record.charMask = 0x1;
  HostBlockBuilder builder;
  builder.addStyle(record, u"s");
  return builder.build();
}

TEST_F(CodePageCharactersTest, ExportWritesNoHalfCharacterOfAFontName) {
  for (const CodePageCharacter& character : codePageCharacters()) {
    CodePageEntry entry(character.codePage);
    if (!enter(entry)) continue;
    // The field as a cut at each offset of the character leaves it: 32 bytes
    // without a NUL, and as a name that ends early, with a NUL after it.
    for (size_t offset = 0; offset <= character.ansi.size(); ++offset) {
      for (const size_t fieldBytes : {kFontNameBytes, size_t{8}}) {
        SCOPED_TRACE(testing::Message()
                     << character.codePage << " " << character.label << ", "
                     << offset << " bytes of it in a field of " << fieldBytes);
        const std::string pad(fieldBytes - offset, 'a');
        const std::string field = pad + character.ansi.substr(0, offset);
        const std::string written =
            offset == character.ansi.size() ? field : pad;
        const MemoryExport result = exportToMemory(blockWithFontName(field));
        ASSERT_RESULT(ResultOk, result.code);
        EXPECT_EQ("s {\r\n\tfont-family: '" + written + "';\r\n}\r\n",
                  std::string(result.block.begin(), result.block.end() - 1));
      }
    }
  }
}

// A style name in a code page, and the selector it exports as.
struct StyleNameCase {
  unsigned codePage;
  const char* label;
  std::u16string wide;
  // The name in the code page.
  std::string ansi;
  // Null when a forbidden character stops the export.
  const char* selector;
};

const std::vector<StyleNameCase>& styleNameCases() {
  static const std::vector<StyleNameCase> cases = {
      {932, "hon-bun, second byte {", u"\u672C\u6587", "\x96\x7B\x95\xB6",
       "\x96\x7B\x95\xB6"},
      {932, "software, second byte \\", u"\u30BD\u30D5\u30C8",
       "\x83\x5C\x83\x74\x83\x67", "\x83\x5C\x83\x74\x83\x67"},
      {932, "display, second byte \\", u"\u8868\u793A", "\x95\x5C\x8E\xA6",
       "\x95\x5C\x8E\xA6"},
      {932, "small a, second byte @", u"\u30A1", "\x83\x40", "\x83\x40"},
      {932, "plus-minus, second byte }", u"x\u00B1", "x\x81\x7D", "x\x81\x7D"},
      {932, "blank between two-byte characters", u"\u672C \u6587",
       "\x96\x7B \x95\xB6", "\x96\x7B_\x95\xB6"},
      {932, "number sign after a two-byte character", u"\u672C#", "\x96\x7B#",
       nullptr},
      {932, "backslash after a backslash second byte", u"\u30BD\\",
       "\x83\x5C\\", nullptr},
      {936, "second byte {", u"\u4E84", "\x81\x7B", "\x81\x7B"},
      {936, "second byte }", u"a\u4E87", "a\x81\x7D", "a\x81\x7D"},
      {936, "second byte \\", u"\u4E57 1", "\x81\x5C 1", "\x81\x5C_1"},
      {936, "second byte @", u"\u4E02", "\x81\x40", "\x81\x40"},
      {936, "slash after a two-byte character", u"\u4E57/", "\x81\x5C/",
       nullptr},
      {949, "second byte a letter", u"\uAC02 \uD55C", "\x81\x41 \xC7\xD1",
       "\x81\x41_\xC7\xD1"},
      {949, "at sign after a two-byte character", u"\uD55C@", "\xC7\xD1@",
       nullptr},
      {950, "xu, second byte \\", u"\u8A31", "\xB3\x5C", "\xB3\x5C"},
      {950, "box corner, second byte {", u"\u2510", "\xA2\x7B", "\xA2\x7B"},
      {950, "box corner, second byte }", u"\u2518", "\xA2\x7D", "\xA2\x7D"},
      {950, "ideographic space, second byte @", u"\u3000", "\xA1\x40",
       "\xA1\x40"},
      {65001, "three-byte characters", u"\u4E2D \u6587",
       "\xE4\xB8\xAD \xE6\x96\x87", "\xE4\xB8\xAD_\xE6\x96\x87"},
      {65001, "brace after a four-byte character", u"\U0001F600{",
       "\xF0\x9F\x98\x80{", nullptr},
      // Single-byte: the same bytes as a two-byte character are two
      // characters, and the brace is forbidden.
      {1252, "en dash and brace", u"\u2013{", "\x96\x7B", nullptr},
      {1252, "en dash, bullet", u"\u2013\u2022 x", "\x96\x95 x", "\x96\x95_x"},
  };
  return cases;
}

TEST_F(CodePageCharactersTest, StyleNamesAreTestedForForbiddenCharacters) {
  for (const StyleNameCase& row : styleNameCases()) {
    CodePageEntry entry(row.codePage);
    if (!enter(entry)) continue;
    SCOPED_TRACE(testing::Message() << row.codePage << " " << row.label);
    const MemoryExport result = exportToMemory(
        blockWithStyles({hostNameOf(entry.view, row.wide, row.ansi)}));
    if (row.selector == nullptr) {
      EXPECT_RESULT(ResultBadStyleName, result.code);
      EXPECT_FALSE(result.handedOver);
      continue;
    }
    ASSERT_RESULT(ResultOk, result.code);
    const std::string head = std::string(row.selector) + " {\r\n";
    const std::string text(result.block.begin(), result.block.end());
    EXPECT_EQ(head, text.substr(0, head.size()));
  }
}

// Exports each name that can be exported and imports the text again: the
// record has the name the host gave.
TEST_F(CodePageCharactersTest, StyleNamesComeBackFromTheirExport) {
  for (const StyleNameCase& row : styleNameCases()) {
    if (row.selector == nullptr) continue;
    CodePageEntry entry(row.codePage);
    if (!enter(entry)) continue;
    SCOPED_TRACE(testing::Message() << row.codePage << " " << row.label);
    std::u16string name = hostNameOf(entry.view, row.wide, row.ansi);
    const MemoryExport exported = exportToMemory(blockWithStyles({name}));
    ASSERT_RESULT(ResultOk, exported.code);
    const ImportResult imported = importText(exported.block.data());
    ASSERT_RESULT(ResultOk, imported.code);
    ASSERT_GE(imported.block.size(), kRecordAt + kNameAt);
    // Blanks export as underscores, which come back as they are.
    for (char16_t& unit : name) unit = unit == u' ' ? u'_' : unit;
    EXPECT_EQ(name, firstRecordName(imported.block));
  }
}

// The names of the import's records, in order.
std::vector<std::u16string> recordNames(const Bytes& block) {
  std::vector<std::u16string> names;
  size_t at = kRecordAt;
  while (at + kNameAt <= block.size()) {
    const size_t entrySize = block[at] | block[at + 1] << 8 |
                             block[at + 2] << 16 | size_t{block[at + 3]} << 24;
    const size_t nameSize =
        block[at + kNameSizeAt] | block[at + kNameSizeAt + 1] << 8;
    if (entrySize == 0 || nameSize < 2) break;
    names.push_back(unitsAt(block, at + kNameAt, nameSize / 2 - 1));
    at += entrySize;
  }
  return names;
}

// The host's name for the 8-bit name ansi, as the platform converts it, or
// nothing where the bytes are no character or do not convert back to
// themselves (a second spelling of a character).
std::optional<std::u16string> convertedName(const std::string& ansi) {
  char16_t wide[8] = {};
  const int units = platform::multiByteToWide(
      platform::CodePage::ActiveAnsi, true, ansi.data(),
      static_cast<int>(ansi.size()), wide, static_cast<int>(std::size(wide)));
  if (units <= 0) return std::nullopt;
  char back[16] = {};
  const int bytes = platform::wideToAnsi(wide, units, back, sizeof back);
  if (std::string_view(back, static_cast<size_t>(std::max(bytes, 0))) != ansi)
    return std::nullopt;
  return std::u16string(wide, static_cast<size_t>(units));
}

// Every two-byte character whose second byte is ASCII, each the name of a
// style of one block: the export takes none of them for a forbidden
// character, and the import of its text gives every name back, in order.
TEST_F(CodePageCharactersTest,
       EveryCharacterWithAnAsciiSecondByteComesBackFromTheExport) {
  for (const unsigned codePage : {932u, 936u, 949u, 950u}) {
    CodePageEntry entry(codePage);
    if (!enter(entry)) continue;
    SCOPED_TRACE(codePage);
    std::vector<std::u16string> names;
    for (const auto& [first, last] : knownLeadByteRanges(codePage)) {
      for (unsigned lead = first; lead <= last; ++lead) {
        for (unsigned second = 0x40; second < 0x7F; ++second) {
          const std::string ansi{static_cast<char>(lead),
                                 static_cast<char>(second)};
          if (auto name = convertedName(ansi)) names.push_back(*name);
        }
      }
    }
    ASSERT_GT(names.size(), 1000u);
    const MemoryExport exported = exportToMemory(blockWithStyles(names));
    ASSERT_RESULT(ResultOk, exported.code);
    const ImportResult imported = importText(exported.block.data());
    ASSERT_RESULT(ResultOk, imported.code);
    const std::vector<std::u16string> back = recordNames(imported.block);
    ASSERT_EQ(names.size(), back.size());
    for (size_t at = 0; at < names.size(); ++at) {
      if (names[at] == back[at]) continue;
      ADD_FAILURE() << "name " << at << " did not come back";
    }
  }
}

// Style sheets whose names and fonts hold multi-byte characters, some with
// CSS syntax as their second byte, and what the first record holds.
struct ReadingCase {
  unsigned codePage;
  const char* label;
  std::string css;
  // The first record's name, in the code page and in UTF-16.
  std::string nameAnsi;
  std::u16string name;
  // Its font name, when the sheet gives one.
  std::string fontAnsi;
  std::u16string font;
};

TEST_F(CodePageCharactersTest, MultiByteCharactersAreReadAsText) {
  const ReadingCase cases[] = {
      {949, "second byte a letter, keywords in upper case",
       ".\x81\x41 { COLOR: RED; FONT-FAMILY: \xC7\xD1 }", ".\x81\x41",
       u".\uAC02", "\xC7\xD1", u"\uD55C"},
      {932, "a lead byte at the end of the text",
       "p { font-family: \x95\xB6 } \x83", "p", u"p", "\x95\xB6", u"\u6587"},
      {936, "font name of two-byte characters in a list",
       "h1 { font-family: '\xD6\xD0\xCE\xC4', serif }", "h1", u"h1",
       "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
      {65001, "class and font name of three and four bytes",
       ".\xE4\xB8\xAD { font-family: \xF0\x9F\x98\x80 }", ".\xE4\xB8\xAD",
       u".\u4E2D", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {932, "class hon-bun, second byte {", ".\x96\x7B\x95\xB6 { color: red }",
       ".\x96\x7B\x95\xB6", u".\u672C\u6587", "", u""},
      {932, "ideographic space, second byte @", "\x81\x40 { color: red }",
       "\x81\x40", u"\u3000", "", u""},
      {932, "small a, second byte @", "\x83\x40 { color: red }", "\x83\x40",
       u"\u30A1", "", u""},
      {932, "font so-z, second byte \\", "p { font-family: \"\x83\x5Cz\" }",
       "p", u"p", "\x83\x5Cz", u"\u30BDz"},
      {936, "type selector, second byte {", "\x81\x7B { color: red }",
       "\x81\x7B", u"\u4E84", "", u""},
      {950, "font xu, second byte \\", "p { font-family: \xB3\x5C }", "p", u"p",
       "\xB3\x5C", u"\u8A31"},
  };
  for (const ReadingCase& row : cases) {
    CodePageEntry entry(row.codePage);
    if (!enter(entry)) continue;
    SCOPED_TRACE(testing::Message() << row.codePage << " " << row.label);
    const ImportResult result = importText(row.css.c_str());
    ASSERT_RESULT(ResultOk, result.code);
    ASSERT_GE(result.block.size(), kRecordAt + kNameAt);
    EXPECT_EQ(hostNameOf(entry.view, row.name, row.nameAnsi),
              firstRecordName(result.block));
    if (row.fontAnsi.empty()) continue;
    EXPECT_EQ(paddedTo(row.fontAnsi, kFontNameBytes),
              fontNameField(result.block));
    if (entry.view == CodePageView::Converting) {
      EXPECT_EQ(paddedTo(row.font, kFontNameUnits),
                fontNameWField(result.block));
    }
  }
}

}  // namespace
