// The import's input: which texts are converted, and to what.
#include "filter/input_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "filter_functions.h"
#include "support/result_matchers.h"

namespace {

using platform::hooks::setActiveCodePage;

// Code page choices and armed failures live in the platform layer's hooks, not in this object, so
// they would carry over into the next test in the same program if nothing put them back.
class InputTextTest : public ::testing::Test {
 protected:
  // Runs after a skipped or failed test too, so no test body has to restore the code page itself.
  void TearDown() override { platform::hooks::resetHooks(); }

  // The text that prepareInput makes of bytes, which must end in a NUL.
  std::string prepared(const void* bytes, bool* converted = nullptr) {
    // Declared outside the job so that the result is still there once resultOf returns. If
    // prepareInput raises, the failure is recorded and the text of a default InputText is
    // returned.
    InputText input;
    EXPECT_RESULT(ResultOk,
                  resultOf([&] { input = prepareInput(bytes, &resultBlock); }));
    if (converted != nullptr) *converted = input.isConverted();
    // Copied because the text may point into input, which ends with this call, or into the
    // caller's bytes.
    return std::string(input.text());
  }

  // Gives prepareInput a valid result pointer, which it checks before the text. The tests pass
  // only its address and never look at its value.
  void* resultBlock = nullptr;
};

// The NUL is needed because prepareInput gets a bare pointer and no length.
Bytes textBytes(const std::string& text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

TEST_F(InputTextTest, EncodingsBecomeEightBitText) {
  // The expected bytes hold for this code page only: U+00E9 is the single byte E9 there.
  if (!setActiveCodePage(1252)) GTEST_SKIP() << "needs code page 1252";
  struct Row {
    const char* label;
    Bytes input;
    std::string expected;
    bool converted;
  };
  // The flag tells whether characters were converted, not whether bytes were dropped: a UTF-8 mark
  // before invalid UTF-8 is removed and the flag stays false. Without a mark, UTF-16LE "p{}" is
  // the bytes 70 00 7B 00 7D 00, which read as 8-bit text end after "p". A lone E9 is invalid
  // UTF-8, since it announces two more bytes that do not follow.
  const std::vector<Row> rows = {
      {"8-bit text as it is", textBytes("p{}\xE9"), "p{}\xE9", false},
      {"UTF-16LE", utf16HostText(u"p{}\u00E9", false, true), "p{}\xE9", true},
      {"UTF-16BE", utf16HostText(u"p{}\u00E9", true, true), "p{}\xE9", true},
      {"UTF-16 mark only", utf16HostText(u"", false, true), "", true},
      {"UTF-16 without a mark ends at its first zero byte",
       utf16HostText(u"p{}", false, false), "p", false},
      {"unmappable UTF-16 becomes the default character",
       utf16HostText(u"a\u4E00b", false, true), "a?b", true},
      {"UTF-8 mark", textBytes("\xEF\xBB\xBFp{}\xC3\xA9"), "p{}\xE9", true},
      {"UTF-8 mark only", textBytes("\xEF\xBB\xBF"), "", true},
      {"UTF-8 mark before invalid UTF-8 drops only the mark",
       textBytes("\xEF\xBB\xBFp{}\xE9"), "p{}\xE9", false},
      {"@charset keeps its line", textBytes("@charset \"utf-8\";p{}\xC3\xA9"),
       "@charset \"utf-8\";p{}\xE9", true},
      {"@charset in capitals and single quotes",
       textBytes("@CharSet 'UTF-8';\xC3\xA9"), "@CharSet 'UTF-8';\xE9", true},
      {"@charset with invalid UTF-8 stays 8-bit",
       textBytes("@charset \"utf-8\";\xE9"), "@charset \"utf-8\";\xE9", false},
      {"@charset with mismatched quotes is no mark",
       textBytes("@charset \"utf-8';\xC3\xA9"), "@charset \"utf-8';\xC3\xA9",
       false},
      {"@charset with two blanks is no mark",
       textBytes("@charset  \"utf-8\";\xC3\xA9"),
       "@charset  \"utf-8\";\xC3\xA9", false},
      {"@charset without its semicolon is no mark",
       textBytes("@charset \"utf-8\"\xC3\xA9"), "@charset \"utf-8\"\xC3\xA9",
       false},
      {"@charset of another encoding is no mark",
       textBytes("@charset \"utf-16\";\xC3\xA9"),
       "@charset \"utf-16\";\xC3\xA9", false},
      {"@charset after a blank is no mark",
       textBytes(" @charset \"utf-8\";\xC3\xA9"),
       " @charset \"utf-8\";\xC3\xA9", false},
      {"@charset with nothing after it", textBytes("@charset \"utf-8\";"),
       "@charset \"utf-8\";", true},
      {"text cut inside @charset", textBytes("@charset \"utf-"),
       "@charset \"utf-", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    bool converted = false;
    EXPECT_EQ(row.expected, prepared(row.input.data(), &converted));
    EXPECT_EQ(row.converted, converted);
  }
}

TEST_F(InputTextTest, Utf8BetweenAsciiIsConvertedRunByRun) {
  // Every byte from 0x01 to 0x7F, the backslash and tilde among them.
  std::string ascii;
  // Starts at 1 because a zero byte would end the text.
  for (int byte = 1; byte < 0x80; ++byte) {
    ascii.push_back(static_cast<char>(byte));
  }
  struct Row {
    unsigned codePage;
    std::string utf8;  // after the mark
    std::string expected;
    bool converted;
  };
  // The flag is true even where the output equals the input, as for plain ASCII or code page
  // 65001. In the last row C3 and A9 are each invalid alone, but would make a valid U+00E9 if the
  // runs around the "(" were joined, so each run has to be judged by itself. The row before it
  // starts with a valid run, whose conversion must not survive the later failure.
  const std::vector<Row> rows = {
      {1252, ascii, ascii, true},
      {65001, ascii, ascii, true},
      {932, ascii, ascii, true},
      {1252, "q\xC3\xA9" + ascii + "\xE2\x82\xAC\xC3\xA9z",
       "q\xE9" + ascii + "\x80\xE9z", true},
      {65001, "q\xE6\x97\xA5x\xC3\xA9", "q\xE6\x97\xA5x\xC3\xA9", true},
      {932, "q\xE6\x97\xA5x\xE6\x97\xA5", "q\x93\xFAx\x93\xFA", true},
      // One invalid run anywhere leaves the whole text 8-bit.
      {1252, "\xC3\xA9q\xC3", "\xC3\xA9q\xC3", false},
      {1252, "\xC3\xA9q\xC3(\xA9", "\xC3\xA9q\xC3(\xA9", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.codePage << " " << row.utf8);
    // Passes over this row alone, so that the other code pages are still tested where one is not
    // available.
    if (!setActiveCodePage(row.codePage)) continue;
    bool converted = false;
    // The mark is what makes the text count as UTF-8. The temporary bytes last until the whole
    // comparison is done, long enough for prepared to copy its result.
    EXPECT_EQ(
        row.expected,
        prepared(textBytes("\xEF\xBB\xBF" + row.utf8).data(), &converted));
    EXPECT_EQ(row.converted, converted);
  }
}

TEST_F(InputTextTest, ConverterFailureRefusesUtf16AndKeepsUtf8AsItIs) {
  if (!setActiveCodePage(1252)) GTEST_SKIP() << "needs code page 1252";
  using platform::hooks::kUtf8ToWide;
  using platform::hooks::kWideToAnsi;
  // Each conversion is asked for its size first, then to write: calls 1
  // and 2 of a kind.
  struct Row {
    const char* label;
    Bytes input;
    // The kind of conversion whose calls are counted; failingCall is the position among those
    // calls, 1 for sizing and 2 for writing.
    unsigned countedCalls;
    unsigned failingCall;
    ResultCode expectedResult;
    std::string expected;  // the text, when the result is ResultOk
  };
  const Bytes utf8Marked = textBytes("\xEF\xBB\xBFp{}\xC3\xA9");
  const Bytes utf8Charset = textBytes("@charset \"utf-8\";p{}\xC3\xA9");
  // UTF-8 input goes through both kinds of conversion, to UTF-16 and then to 8-bit, so each of its
  // four calls fails in turn. Marked UTF-16 needs only the second kind and has no 8-bit reading to
  // fall back on.
  const std::vector<Row> rows = {
      {"UTF-16LE sizing", utf16HostText(u"p{}\u00E9", false, true), kWideToAnsi,
       1, ResultBadData, ""},
      {"UTF-16LE writing", utf16HostText(u"p{}\u00E9", false, true),
       kWideToAnsi, 2, ResultBadData, ""},
      {"UTF-16BE writing", utf16HostText(u"p{}\u00E9", true, true), kWideToAnsi,
       2, ResultBadData, ""},
      // UTF-8 that cannot be converted is read as 8-bit text, as invalid
      // UTF-8 is: without its mark, with its @charset line.
      {"UTF-8 to UTF-16 sizing", utf8Marked, kUtf8ToWide, 1, ResultOk,
       "p{}\xC3\xA9"},
      {"UTF-8 to UTF-16 writing", utf8Marked, kUtf8ToWide, 2, ResultOk,
       "p{}\xC3\xA9"},
      {"UTF-16 to 8-bit sizing", utf8Marked, kWideToAnsi, 1, ResultOk,
       "p{}\xC3\xA9"},
      {"UTF-16 to 8-bit writing", utf8Marked, kWideToAnsi, 2, ResultOk,
       "p{}\xC3\xA9"},
      {"@charset, UTF-8 to UTF-16", utf8Charset, kUtf8ToWide, 1, ResultOk,
       "@charset \"utf-8\";p{}\xC3\xA9"},
      {"@charset, UTF-16 to 8-bit", utf8Charset, kWideToAnsi, 2, ResultOk,
       "@charset \"utf-8\";p{}\xC3\xA9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    platform::hooks::failConversion(row.failingCall, row.countedCalls);
    InputText input;
    EXPECT_RESULT(row.expectedResult, resultOf([&] {
                    input = prepareInput(row.input.data(), &resultBlock);
                  }));
    // Disarmed before the checks, so that a failure that was not used up cannot reach the next
    // row.
    platform::hooks::failConversion(0);
    // A refused text leaves input unassigned, so there is nothing more to compare.
    if (row.expectedResult != ResultOk) continue;
    EXPECT_EQ(row.expected, input.text());
    EXPECT_FALSE(input.isConverted());
  }
}

TEST_F(InputTextTest, EightBitTextIsReadInPlace) {
  const char text[] = "p { color: red }";
  InputText input;
  ASSERT_RESULT(ResultOk,
                resultOf([&] { input = prepareInput(text, &resultBlock); }));
  // Compares addresses, not characters: the view must start at the caller's own first byte, which
  // means that no copy was made and that the caller's text has to outlive input.
  EXPECT_EQ(text, input.text().data());
  // The NUL is not counted: 16 characters here, though the array has 17.
  EXPECT_EQ(std::strlen(text), input.text().size());
}

TEST_F(InputTextTest, MultiByteCodePageFitsLongerText) {
  // Two units, four bytes of UTF-16, become 2 + 3 = 5 bytes, so neither the unit count nor the
  // input's byte count is enough room for the output.
  if (!setActiveCodePage(65001)) GTEST_SKIP() << "needs code page 65001";
  // Each of these characters takes two or three bytes, more than its unit.
  const Bytes text = utf16HostText(u"\u00E9\u4E00", false, true);
  EXPECT_EQ("\xC3\xA9\xE4\xB8\x80", prepared(text.data()));
  const Bytes big = utf16HostText(u"\u00E9\u4E00", true, true);
  EXPECT_EQ("\xC3\xA9\xE4\xB8\x80", prepared(big.data()));
}

TEST_F(InputTextTest, EachUtf8LengthStartsAtItsFirstCharacter) {
  if (!setActiveCodePage(65001)) GTEST_SKIP() << "needs code page 65001";
  // The characters on both sides of each change of length: U+007F takes one byte and U+0080 two,
  // U+07FF two and U+0800 three, and U+FFFF is the last to take three.
  const std::pair<std::u16string, std::string> kCases[] = {
      {u"\u007F", "\x7F"},         {u"\u0080", "\xC2\x80"},
      {u"\u07FF", "\xDF\xBF"},     {u"\u0800", "\xE0\xA0\x80"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
  };
  for (const auto& [wide, utf8] : kCases) {
    SCOPED_TRACE(utf8);
    // The letters around the character show a wrong length as a lost, extra or shifted neighbour.
    const Bytes text = utf16HostText(u"a" + wide + u"b", false, true);
    EXPECT_EQ("a" + utf8 + "b", prepared(text.data()));
  }
}

TEST_F(InputTextTest, SurrogatePairsBecomeOneFourByteCharacter) {
  if (!setActiveCodePage(65001)) GTEST_SKIP() << "needs code page 65001";
  // U+1F600 and U+10FFFF, the first and last of their planes' pairs, and
  // U+10000, the first character beyond the basic plane; one pair opens the
  // text.
  const std::u16string wide = u"\U0001F600a\U0001F600b\U00010000\U0010FFFFc";
  // The literal is split because a letter from a to f right after \x80 would be read as another
  // digit of the escape.
  const std::string utf8 =
      "\xF0\x9F\x98\x80"
      "a\xF0\x9F\x98\x80"
      "b\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"
      "c";
  // Byte order swaps the bytes within a unit, never the two units of a pair: U+1F600 is D83D and
  // then DE00 in both.
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const Bytes text = utf16HostText(wide, bigEndian, true);
    EXPECT_EQ(utf8, prepared(text.data()));
  }
}

TEST_F(InputTextTest, LongUtf16TextConvertsWhole) {
  if (!setActiveCodePage(1252)) GTEST_SKIP() << "needs code page 1252";
  std::u16string wide;
  std::string expected;
  // Each rule is 22 units, so the text has 110,000 units and as many bytes after conversion. The
  // changing class letter makes neighbouring rules differ, which helps to show a piece that was
  // repeated or misplaced.
  for (int rule = 0; rule < 5000; ++rule) {
    wide += u"p.c" +
            std::u16string(1, static_cast<char16_t>(u'a' + rule % 26)) +
            u" { color: red }\u00E9\r\n";
    expected += "p.c" + std::string(1, static_cast<char>('a' + rule % 26)) +
                " { color: red }\xE9\r\n";
  }
  const Bytes big = utf16HostText(wide, true, true);
  EXPECT_EQ(expected, prepared(big.data()));
}

TEST_F(InputTextTest, ProbesComeBeforeReads) {
  TestPages pages(2);
  // Any touch of the second page now faults, so a read that runs past the first page cannot go
  // unnoticed.
  ASSERT_TRUE(pages.protect(1, platform::hooks::PageAccess::NoAccess));
  // The only readable byte of the text: the one after it, needed to tell whether this is a mark,
  // lies on the protected page. The expected answer is a result code rather than a fault.
  uint8_t* firstByte = pages.endOfPage(0, 1);
  *firstByte = 0xFF;  // half a byte-order mark
  EXPECT_RESULT(ResultBadData,
                resultOf([&] { prepareInput(firstByte, &resultBlock); }));
  // Here not even the first byte can be read.
  EXPECT_RESULT(ResultBadData,
                resultOf([&] { prepareInput(pages.page(1), &resultBlock); }));
  // The result pointer comes first, even before a null text.
  EXPECT_RESULT(ResultUnexpected, resultOf([&] {
                  // Both arguments are bad at once, so the code that comes back shows which of
                  // them was checked first.
                  prepareInput(nullptr,
                               reinterpret_cast<void**>(pages.page(1)));
                }));
}

}  // namespace
