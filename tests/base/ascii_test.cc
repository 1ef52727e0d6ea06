// ASCII case folding and comparison.
#include "base/ascii.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "support/code_page_scope.h"

namespace {

TEST(AsciiTest, FoldingMatchesTheCLocaleForEveryByte) {
  ASSERT_NE(nullptr, std::setlocale(LC_CTYPE, "C"));
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char c = static_cast<char>(byte);
    EXPECT_EQ(static_cast<unsigned char>(toLowerChar(c)), std::tolower(byte));
    EXPECT_EQ(isSpaceChar(static_cast<unsigned char>(byte)),
              std::isspace(byte) != 0);
    EXPECT_EQ(isAlnumChar(static_cast<unsigned char>(byte)),
              std::isalnum(byte) != 0);
    EXPECT_EQ(isHexDigitChar(static_cast<unsigned char>(byte)),
              std::isxdigit(byte) != 0);
  }
}

// Every byte value in every place of a text, among neighbours that are
// capitals, small letters and high bytes, and texts of every length around
// the eight-byte steps: the C locale's tolower byte by byte.
// In a single-byte code page, whatever the system's is, every byte is a
// character and folds as the C locale folds it.
TEST(AsciiTest, ToLowerMatchesTheCLocaleForEveryByteAtEveryPlace) {
  const ScopedLeadBytes singleByte(1252);
  ASSERT_NE(nullptr, std::setlocale(LC_CTYPE, "C"));
  const auto reference = [](std::string text) {
    for (char& c : text) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
  };
  for (const std::string_view filler : {"A", "z", "\xC1", "@", "["}) {
    for (size_t size = 1; size <= 19; ++size) {
      for (int byte = 0; byte < 256; ++byte) {
        for (size_t place = 0; place < size; ++place) {
          std::string text;
          for (size_t i = 0; i < size; ++i) text += filler;
          text.resize(size);
          text[place] = static_cast<char>(byte);
          std::string lowered = text;
          toLower(lowered);
          ASSERT_EQ(reference(text), lowered)
              << "byte " << byte << " at " << place << " of " << size;
        }
      }
    }
  }
}

TEST(AsciiTest, ComparesWithALowerCaseKeyword) {
  struct Case {
    std::string_view text;
    std::string_view lowerText;
    bool equal;
    bool prefix;
  };
  const Case kCases[] = {
      {"Normal", "normal", true, true},
      {"NORMAL", "normal", true, true},
      {"normal", "normal", true, true},
      {"normalx", "normal", false, true},
      {"norma", "normal", false, false},
      {"", "", true, true},
      // Only A-Z fold: neighbours of the letters and high bytes stay.
      {"@", "`", false, false},
      {"[", "{", false, false},
      {"\xC0", "\xE0", false, false},
      {"<!DOCTYPE html>", "<!doctype", false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
    EXPECT_EQ(c.equal, equalsIgnoringCase(c.text, c.lowerText));
    EXPECT_EQ(c.prefix, startsWithIgnoringCase(c.text, c.lowerText));
  }
}

TEST(AsciiTest, FoldsUtf16UnitsOfAsciiLettersOnly) {
  EXPECT_TRUE(equalsIgnoringCase(u"[NORMAL]", u"[normal]"));
  EXPECT_TRUE(equalsIgnoringCase(u"Body", u"body"));
  EXPECT_FALSE(equalsIgnoringCase(u"bodY ", u"body"));
  // Letters outside ASCII and units whose low byte is a letter stay.
  EXPECT_FALSE(equalsIgnoringCase(u"\u00C0", u"\u00E0"));
  EXPECT_FALSE(equalsIgnoringCase(u"\u0142", u"b"));
  EXPECT_FALSE(equalsIgnoringCase(u"\u0130", u"i"));
}

TEST(AsciiTest, LoweredTextKeepsShortTextsOnly) {
  const LoweredText<8> fits("BoLd");
  EXPECT_TRUE(fits.fits());
  EXPECT_EQ("bold", fits.view());
  const LoweredText<8> full("ABCDEFGH");
  EXPECT_TRUE(full.fits());
  EXPECT_EQ("abcdefgh", full.view());
  const LoweredText<8> tooLong("ABCDEFGHI");
  EXPECT_FALSE(tooLong.fits());
  EXPECT_EQ("", tooLong.view());
}

// Folding in a double-byte code page lowers the letters that are
// characters of their own, never a second byte. Each text is lowered with
// capitals before it, so that its characters fall at every place of the
// eight-byte steps.
TEST(AsciiTest, FoldingLeavesSecondBytesAlone) {
  struct FoldCase {
    unsigned codePage;
    std::string_view text;
    std::string_view lowered;
  };
  constexpr FoldCase kCases[] = {
      // 932: 、 (81 41) and 〇 (81 5A) hold capitals as second bytes.
      {932, "\x81\x41Z\x81\x5A", "\x81\x41z\x81\x5A"},
      // A second byte that is a lead byte: ャ (83 83), then a capital.
      {932, "\x83\x83\x41",
       "\x83\x83"
       "a"},
      // 949: 갂 (81 41), 갴 (81 5A), 갵 (81 61).
      {949, "Q\x81\x41\x81\x5A\x81\x61R", "q\x81\x41\x81\x5A\x81\x61r"},
      // 936 丄 (81 41), 950 ， (A1 41).
      {936, "\x81\x41\x81\x41", "\x81\x41\x81\x41"},
      {950,
       "\xA1\x41"
       "A",
       "\xA1\x41"
       "a"},
      // A lead byte at the end, or before a NUL, takes no letter with it.
      {932, "B\x81", "b\x81"},
      {936, std::string_view("\x81\0A", 3), std::string_view("\x81\0a", 3)},
      // In 1252 every byte is a character.
      {1252, "\x81\x41", "\x81\x61"},
  };
  for (const FoldCase& row : kCases) {
    ScopedLeadBytes scope(row.codePage);
    for (size_t capitals = 0; capitals <= 9; ++capitals) {
      SCOPED_TRACE(testing::Message()
                   << row.codePage << " " << testing::PrintToString(row.text)
                   << " after " << capitals);
      std::string text(capitals, 'C');
      text += row.text;
      std::string expected(capitals, 'c');
      expected += row.lowered;
      std::string lowered = text;
      toLower(lowered);
      EXPECT_EQ(lowered, expected);
      const LoweredText<32> copy(text);
      EXPECT_EQ(copy.view(), expected);
    }
  }
}

TEST(AsciiTest, PlainAsciiHasNoNulAndNoHighByteAtAnyOffset) {
  // Texts up to three words long, in heap blocks of exactly their size so
  // that a read past the end shows up under AddressSanitizer, plain or with
  // one NUL, 0x80 or 0xFF at each place.
  for (size_t size = 0; size <= 24; ++size) {
    for (size_t place = 0; place <= size; ++place) {
      for (const char odd : {'\0', '\x80', '\xFF', '\x7F'}) {
        std::string written(size, 'a');
        if (place < size) written[place] = odd;
        auto exact = std::make_unique<char[]>(size);
        if (size > 0) std::memcpy(exact.get(), written.data(), size);
        SCOPED_TRACE("size " + std::to_string(size) + ", byte " +
                     std::to_string(static_cast<unsigned char>(odd)) + " at " +
                     std::to_string(place));
        const bool plain = place == size || odd == '\x7F';
        EXPECT_EQ(isPlainAscii(std::string_view(exact.get(), size)), plain);
      }
    }
  }
}

}  // namespace
