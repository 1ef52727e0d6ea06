// The cuts on a character boundary, in single-byte and double-byte code
// pages and in UTF-8.
#include "base/text_characters.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "support/code_page_scope.h"

namespace {

struct CutRow {
  unsigned codePage;
  std::string_view text;
  // The cut for each limit from 0 up to the text's size.
  std::vector<size_t> cuts;
};

TEST(TextCharactersTest, CutsAfterTheLastWholeCharacter) {
  const CutRow rows[] = {
      // Single-byte: every byte is a character, even those from 0x80 up.
      {1252, "a\x96\x7B\xE9", {0, 1, 2, 3, 4}},
      // 932: a, 本 (96 7B), 文 (95 B6), b.
      {932,
       "a\x96\x7B\x95\xB6"
       "b",
       {0, 1, 1, 3, 3, 5, 6}},
      // A second byte that is itself a lead byte: ソ (83 5C) then 表 (95 5C).
      {932, "\x83\x95\x95\x5C", {0, 0, 2, 2, 4}},
      // 936: 中 (D6 D0), 文 (CE C4).
      {936, "\xD6\xD0\xCE\xC4", {0, 0, 2, 2, 4}},
      // 949: 한 (C7 D1), x.
      {949, "\xC7\xD1x", {0, 0, 2, 3}},
      // 950: 中 (A4 A4), 許 (B3 5C).
      {950, "\xA4\xA4\xB3\x5C", {0, 0, 2, 2, 4}},
      // A lead byte at the end is a character of its own.
      {932, "ab\x96", {0, 1, 2, 3}},
      // So is a lead byte before a NUL.
      {932, std::string_view("a\x96\0b", 4), {0, 1, 2, 3, 4}},
      // UTF-8: a, é (C3 A9), 中 (E4 B8 AD), U+1F600 (F0 9F 98 80).
      {65001,
       "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
       {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10}},
      // Stray continuation bytes and a cut-off sequence count byte by byte.
      {65001,
       "\x80\x80\x80\x80"
       "a",
       {0, 1, 2, 3, 4, 5}},
      {65001, "a\xE4\xB8", {0, 1, 1, 3}},
      // The first and last lead byte of each length, and the bytes just
      // outside them, which open nothing: C1 and F5 count as one byte.
      {65001, "\xC1\x80", {0, 1, 2}},
      {65001, "\xC2\x80", {0, 0, 2}},
      {65001, "\xDF\xBF", {0, 0, 2}},
      {65001, "\xE0\xA0\x80", {0, 0, 0, 3}},
      {65001, "\xEF\xBF\xBF", {0, 0, 0, 3}},
      {65001, "\xF0\x90\x80\x80", {0, 0, 0, 0, 4}},
      {65001, "\xF4\x8F\xBF\xBF", {0, 0, 0, 0, 4}},
      {65001, "\xF5\x80\x80\x80", {0, 1, 2, 3, 4}},
      // A sequence's last byte and the byte after it (7F, C0 are no
      // continuation bytes).
      {65001, "\xC3\x7F", {0, 1, 2}},
      {65001, "\xC3\xC0\x80", {0, 1, 2, 3}},
  };
  for (const auto& row : rows) {
    ScopedLeadBytes scope(row.codePage);
    for (size_t limit = 0; limit < row.cuts.size(); ++limit) {
      SCOPED_TRACE(testing::Message() << row.codePage << " limit " << limit);
      EXPECT_EQ(characterCutBytes(row.text, limit), row.cuts[limit]);
    }
    EXPECT_EQ(characterCutBytes(row.text, row.text.size() + 5),
              row.text.size());
  }
}

TEST(TextCharactersTest, WholeCharactersLeaveOutHalfACharacterAtTheEnd) {
  struct WholeRow {
    unsigned codePage;
    std::string_view text;
    // The whole characters' bytes of each start of text, from the empty
    // one up to the whole text.
    std::vector<size_t> wholeBytes;
  };
  const WholeRow rows[] = {
      // Single-byte: every byte is whole.
      {1252, "a\x96\x7B\x83", {0, 1, 2, 3, 4}},
      // 932: a, 本 (96 7B), ソ (83 5C): a lead byte at the end is half.
      {932, "a\x96\x7B\x83\x5C", {0, 1, 1, 3, 3, 5}},
      // A second byte that is itself a lead byte: 表 (95 5C) after ソ's
      // first byte is read from the start, not from the end.
      {932, "\x83\x95\x95", {0, 0, 2, 2}},
      // Halfwidth katakana (B1) is a byte of its own.
      {932, "\xB1\xB1", {0, 1, 2}},
      {949, "\xC7\xD1x", {0, 0, 2, 3}},
      // UTF-8: é (C3 A9), 中 (E4 B8 AD), U+1F600 (F0 9F 98 80).
      {65001,
       "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
       {0, 0, 2, 2, 2, 5, 5, 5, 5, 9}},
      // Stray continuation bytes are characters of their own.
      {65001, "a\x80\x80\x80\x80", {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& row : rows) {
    ScopedLeadBytes scope(row.codePage);
    for (size_t size = 0; size < row.wholeBytes.size(); ++size) {
      SCOPED_TRACE(testing::Message() << row.codePage << " size " << size);
      EXPECT_EQ(wholeCharacterBytes(row.text.substr(0, size)),
                row.wholeBytes[size]);
    }
  }
}

TEST(TextCharactersTest, WideCutKeepsSurrogatePairsWhole) {
  const std::u16string_view text = u"a\U0001F600b";
  const size_t cuts[] = {0, 1, 1, 3, 4};
  for (size_t limit = 0; limit < std::size(cuts); ++limit) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(wideCutUnits(text, limit), cuts[limit]);
  }
  // The first and last unit of each surrogate half, and the units just
  // outside them; only a high half before a low one is a pair.
  const struct {
    std::u16string_view text;
    size_t cut;
  } kLimitTwoCuts[] = {
      {u"a\xD800\xDC00", 1},
      {u"a\xDBFF\xDFFF", 1},
      {u"a\xD7FF\xDC00", 2},
      {u"a\xDC00\xDC00", 2},
      {u"a\xD800\xDBFF", 2},
      {u"a\xD800\xE000", 2},
      // A lone high surrogate at the limit is a unit of its own.
      {u"a\xD800z", 2},
  };
  for (const auto& row : kLimitTwoCuts) {
    SCOPED_TRACE(testing::Message() << std::hex << unsigned{row.text[1]} << " "
                                    << unsigned{row.text[2]});
    EXPECT_EQ(wideCutUnits(row.text, 2), row.cut);
  }
}

TEST(TextCharactersTest, CharacterBytesNeverReachPastTheEnd) {
  ScopedLeadBytes scope(936);
  EXPECT_EQ(characterBytesAt("\xD6\xD0", 0), 2u);
  EXPECT_EQ(characterBytesAt("\xD6", 0), 1u);
  EXPECT_EQ(characterBytesAt(std::string_view("\xD6\0", 2), 0), 1u);
  EXPECT_EQ(characterBytesAt("a\xD6", 0), 1u);
}

}  // namespace
