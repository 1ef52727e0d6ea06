// Offsets of the import's 8-bit text placed in the style sheet's own
// characters, for 8-bit files and for text the import converted.
#include "author/position_map.h"

#include <gtest/gtest.h>

#include <string>

#include "base/findings.h"
#include "filter/input_text.h"
#include "platform/platform_test_hooks.h"
#include "support/code_page_scope.h"

namespace {

struct PositionCase {
  const char* label;
  const char* text;
  size_t offset;
  size_t line;
  size_t column;
};

TEST(PositionMapTest, PlacesOffsetsAtLinesAndCharacterColumns) {
  const PositionCase cases[] = {
      {"first character", "p{}", 0, 1, 1},
      {"after a line feed", "a\nbc", 3, 2, 2},
      {"CR LF is one break", "a\r\nb", 3, 2, 1},
      {"a lone CR breaks", "a\rb", 2, 2, 1},
      {"the break itself", "ab\ncd", 2, 1, 3},
      {"a tab is a character", "\tx", 1, 1, 2},
      {"end of the text", "ab", 2, 1, 3},
  };
  for (const PositionCase& row : cases) {
    SCOPED_TRACE(row.label);
    const PositionMap map(row.text);
    const SourcePosition position = map.positionOf(row.offset);
    EXPECT_EQ(row.line, position.line);
    EXPECT_EQ(row.column, position.column);
  }
  const PositionMap map("ab");
  EXPECT_FALSE(map.positionOf(3).isKnown());
  EXPECT_FALSE(map.positionOf(kNoOffset).isKnown());
}

// Columns of 8-bit text count characters of the active code page.
TEST(PositionMapTest, CountsCharactersOfMultiByteCodePages) {
  struct CodePageCase {
    unsigned codePage;
    const char* text;  // the x is the character looked for
    size_t column;
    size_t utf16Column;
  };
  const CodePageCase cases[] = {
      {1252, "\xE9\xE8x", 3, 2},
      {65001, "\xC3\xA9\xE2\x82\xACx", 3, 2},
      {65001, "\xF0\x9F\x98\x80x", 2, 2},  // one character, two UTF-16 units
  };
  for (const CodePageCase& row : cases) {
    SCOPED_TRACE(row.codePage);
    ASSERT_TRUE(platform::hooks::setActiveCodePage(row.codePage));
    const std::string_view text = row.text;
    const PositionMap map(text);
    const SourcePosition position = map.positionOf(text.find('x'));
    EXPECT_EQ(row.column, position.column);
    EXPECT_EQ(row.utf16Column, position.utf16Column);
  }
  platform::hooks::setActiveCodePage(1252);
}

// In a double-byte code page a lead byte and the byte after it are one
// column, whatever that second byte is: a letter, '{' or a backslash. The
// bytes are those of the 932 encoding.
TEST(PositionMapTest, CountsATwoByteCharacterAsOneColumn) {
  struct LeadByteCase {
    const char* label;
    std::string_view text;
    size_t offset;
    size_t line;
    size_t column;
  };
  const LeadByteCase cases[] = {
      // .見出し { colr: red }; 出 is 8F 6F, its second byte an 'o'.
      {"after three characters", ".\x8C\xA9\x8F\x6F\x82\xB5 { colr: red }", 10,
       1, 8},
      // 本文 is 96 7B 95 B6: a '{' as the second byte.
      {"second byte '{'", ".\x96\x7B\x95\xB6 { colr", 8, 1, 7},
      // ソ is 83 5C: a backslash as the second byte.
      {"second byte a backslash", "p\x83\x5Cx", 3, 1, 3},
      {"inside a character", ".\x8C\xA9x", 2, 1, 2},
      {"on a later line",
       "a\n\x8C\xA9\x8F\x6F"
       "b",
       6, 2, 3},
      {"a lead byte at the end", "a\x8C", 2, 1, 3},
  };
  const ScopedLeadBytes leadBytes(932);
  for (const LeadByteCase& row : cases) {
    SCOPED_TRACE(row.label);
    const PositionMap map(row.text);
    const SourcePosition position = map.positionOf(row.offset);
    EXPECT_EQ(row.line, position.line);
    EXPECT_EQ(row.column, position.column);
  }
}

// The same in the other double-byte code pages: two characters whose
// second bytes are ASCII, then " { colr", whose c is the seventh character.
TEST(PositionMapTest, CountsTwoByteCharactersInEveryDoubleByteCodePage) {
  struct CodePageCase {
    unsigned codePage;
    std::string_view characters;
  };
  const CodePageCase cases[] = {
      {936, "\x81\x7B\x81\x5C"},  // 亄乗: second bytes '{' and a backslash
      {949, "\x81\x6F\x81\x41"},  // 걇갂: letters
      {950, "\xA1\x7B\xA1\x6F"},  // ﹃︽: '{' and a letter
  };
  for (const CodePageCase& row : cases) {
    SCOPED_TRACE(row.codePage);
    const ScopedLeadBytes leadBytes(row.codePage);
    const std::string text = "." + std::string(row.characters) + " { colr";
    const PositionMap map(text);
    EXPECT_EQ(7u, map.positionOf(text.find("colr")).column);
  }
}

// The bytes a host passes: UTF-16 little-endian with its mark, then a NUL.
std::string utf16File(std::u16string_view units) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(4, '\0');
  return bytes;
}

// The text the import reads from bytes.
std::string importText(const std::string& bytes) {
  void* resultBlock = nullptr;
  const InputText input = prepareInput(bytes.data(), &resultBlock);
  EXPECT_TRUE(input.isConverted());
  return std::string(input.text());
}

// Characters outside the code page become other bytes than their count: a
// character outside the BMP two "?", a best-fit letter its ASCII near
// letter. Positions after them count the file's characters, and each
// column leads back to the offset.
TEST(PositionMapTest, CountsTheFileCharactersOfConvertedText) {
  struct ConvertedCase {
    const char* label;
    unsigned codePage;
    std::u16string text;  // "x" marks the character looked for
    size_t line;
    size_t column;
    size_t utf16Column;
    size_t utf8Column;
  };
  const ConvertedCase cases[] = {
      {"a letter of the code page", 1252, u"\u00E9x", 1, 2, 1, 2},
      {"a best-fit letter", 1252, u"\u0100x", 1, 2, 1, 2},
      {"outside the code page", 1252, u"\u4E2D\u6587x", 1, 3, 2, 6},
      {"outside the BMP", 1252, u"/* \U0001F600 */ p { colr: red }", 1, 13, 13,
       15},
      {"after a line break", 1252, u"\U0001F600\r\n\U0001F600\u00E9x", 2, 3, 3,
       6},
      {"UTF-8 as the code page", 65001, u"\u4E2D\U0001F600x", 1, 3, 3, 7},
  };
  for (const ConvertedCase& row : cases) {
    SCOPED_TRACE(row.label);
    ASSERT_TRUE(platform::hooks::setActiveCodePage(row.codePage));
    const std::string bytes = utf16File(row.text);
    const std::string text = importText(bytes);
    const size_t offset = text.find_first_of("xc");
    ASSERT_NE(std::string::npos, offset) << text;
    const PositionMap map = positionMapOfFile(bytes, text, true);
    const SourcePosition position = map.positionOf(offset);
    EXPECT_EQ(row.line, position.line);
    EXPECT_EQ(row.column, position.column);
    EXPECT_EQ(row.utf16Column, position.utf16Column);
    EXPECT_EQ(row.utf8Column, position.utf8Column);
    EXPECT_EQ(offset,
              map.offsetOf(row.line - 1, row.utf16Column, ColumnUnit::Utf16));
    EXPECT_EQ(offset,
              map.offsetOf(row.line - 1, row.utf8Column, ColumnUnit::Utf8));
  }
  platform::hooks::setActiveCodePage(1252);
}

// UTF-8 files, with their mark or their @charset, and big-endian UTF-16
// give the same column as the little-endian file.
TEST(PositionMapTest, ReadsEveryEncodingTheImportConverts) {
  const std::string sheet = "/* \xF0\x9F\x98\x80 */ p { colr: red }";
  const std::string files[] = {
      "\xEF\xBB\xBF" + sheet + std::string(4, '\0'),
      "@charset \"utf-8\"; " + sheet + std::string(4, '\0'),
      std::string("\xFE\xFF\0/\0*\0 \xD8\x3D\xDE\x00\0 \0*\0/\0 \0p\0 \0{\0 "
                  "\0c\0o\0l\0r\0:\0}\0\0\0\0",
                  44),
  };
  const size_t expected[] = {13, 31, 13};
  for (size_t index = 0; index < std::size(files); ++index) {
    SCOPED_TRACE(index);
    const std::string text = importText(files[index]);
    const PositionMap map = positionMapOfFile(files[index], text, true);
    EXPECT_EQ(expected[index], map.positionOf(text.find("colr")).column);
  }
}

TEST(PositionMapTest, ColumnsPastALineEndStopAtTheLineEnd) {
  const PositionMap map("ab\r\ncd\nef");
  EXPECT_EQ(2u, map.offsetOf(0, 40, ColumnUnit::Utf16));
  EXPECT_EQ(6u, map.offsetOf(1, 40, ColumnUnit::Utf8));
  EXPECT_EQ(9u, map.offsetOf(2, 40, ColumnUnit::Utf16));
  EXPECT_EQ(9u, map.offsetOf(7, 0, ColumnUnit::Utf16));
  EXPECT_EQ(3u, map.lineCount());
}

}  // namespace
