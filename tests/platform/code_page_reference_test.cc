// The Linux layer's code pages against the code page data that Wine's
// converter reads (its c_<code page>.nls files), for every unit, every byte
// and every pair of a lead byte and a second byte: the layer's own tables
// are not the reference, so a table entry or a lookup that drifts from the
// system shows in every native build; and the shape of the tables that
// their readers rely on, which the conversions alone do not show.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/code_page_tables.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

// A code page file of Wine: little-endian 16-bit words. The header's first
// word is its own length in words; then the code page, the longest
// character in bytes, the default character, the default unit and, at 6,
// the default unit's own bytes. After the header: the distance in words to
// the map from units, then the 256 units of the single bytes, a flag word
// with an optional 256-unit glyph table, and a word that is non-zero in a
// double-byte code page, followed there by 256 offsets (in words from the
// first of them; 0 for a byte that is no lead byte) of each lead byte's 256
// second-byte units. The map from units holds one byte per unit in a
// single-byte code page, one word per unit otherwise: below 0x100 one byte,
// else a lead byte and a second byte as (lead << 8) | second.
struct CodePageData {
  unsigned codePage = 0;
  bool doubleByte = false;
  char16_t defaultUnit = 0;
  uint16_t defaultUnitCode = 0;
  std::vector<char16_t> byteUnits;  // 256 entries
  std::vector<uint16_t> unitCodes;  // 65536 entries
  std::vector<bool> leadBytes;      // 256 entries
  // pairUnits[256 * lead + second] for the lead bytes.
  std::vector<char16_t> pairUnits;

  // The bytes the system writes for unit.
  std::string bytesOf(char16_t unit) const {
    const uint16_t code = unitCodes[unit];
    if (code < 0x100) return std::string(1, static_cast<char>(code));
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  }
  // Whether a strict conversion refuses a unit read from the bytes code:
  // the default unit read from other bytes than its own, and a private use
  // unit that stands for a single byte the code page does not define (the
  // pairs of private use units are characters users define).
  bool isRefused(char16_t unit, uint16_t code) const {
    if (unit == defaultUnit && code != defaultUnitCode) return true;
    return code < 0x100 && unit >= 0xE000 && unit <= 0xF8FF;
  }
};

std::string nlsPath(unsigned codePage) {
  return std::string(FILTER_WINE_NLS_DIR) + "/c_" + std::to_string(codePage) +
         ".nls";
}

// Reads the file, or leaves codePage 0 when it cannot.
CodePageData readCodePageData(unsigned codePage) {
  CodePageData data;
  std::ifstream file(nlsPath(codePage), std::ios::binary);
  const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(file),
                                         {});
  bool complete = true;
  auto word = [&](size_t index) -> uint16_t {
    if (2 * index + 1 >= bytes.size()) {
      complete = false;
      return 0;
    }
    return static_cast<uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
  };
  const size_t tableOffset = word(0);
  if (tableOffset < 7) return data;
  const size_t byteTable = tableOffset + 1;
  const size_t unitTable = byteTable + word(tableOffset);
  const size_t glyphFlag = byteTable + 256;
  const size_t rangesWord = glyphFlag + 1 + (word(glyphFlag) != 0 ? 256 : 0);
  data.doubleByte = word(2) == 2 && word(rangesWord) != 0;
  data.defaultUnit = static_cast<char16_t>(word(4));
  data.defaultUnitCode = word(6);
  for (size_t byte = 0; byte < 256; ++byte) {
    data.byteUnits.push_back(static_cast<char16_t>(word(byteTable + byte)));
  }
  for (size_t unit = 0; unit < 0x10000; ++unit) {
    if (!data.doubleByte) {
      const size_t at = 2 * unitTable + unit;
      data.unitCodes.push_back(at < bytes.size() ? bytes[at] : 0);
      complete = complete && at < bytes.size();
    } else {
      data.unitCodes.push_back(word(unitTable + unit));
    }
  }
  data.leadBytes.assign(256, false);
  if (data.doubleByte) {
    const size_t offsets = rangesWord + 1;
    data.pairUnits.assign(256 * 256, 0);
    for (size_t lead = 0; lead < 256; ++lead) {
      const size_t offset = word(offsets + lead);
      if (offset == 0) continue;
      data.leadBytes[lead] = true;
      for (size_t second = 0; second < 256; ++second) {
        data.pairUnits[256 * lead + second] =
            static_cast<char16_t>(word(offsets + offset + second));
      }
    }
  }
  if (complete) data.codePage = word(1);
  return data;
}

class CodePageReferenceTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::hooks::setActiveCodePage(GetParam()));
    data_ = readCodePageData(GetParam());
    ASSERT_EQ(data_.codePage, GetParam())
        << "no code page data in " << nlsPath(GetParam())
        << " (scripts/install-deps.sh installs Wine, which has it)";
  }
  void TearDown() override { platform::hooks::resetHooks(); }

  // The units of text, or "refused" when the conversion fails.
  static std::u16string unitsOf(std::string_view text, bool strict) {
    char16_t units[8] = {};
    const int written = platform::multiByteToWide(
        platform::CodePage::ActiveAnsi, strict, text.data(),
        static_cast<int>(text.size()), units, 8);
    return written > 0 ? std::u16string(units, static_cast<size_t>(written))
                       : u"refused";
  }

  CodePageData data_;
};

TEST_P(CodePageReferenceTest, EveryUnitConvertsAsTheSystemDoes) {
  int differences = 0;
  for (unsigned unit = 0; unit <= 0xFFFF && differences < 10; ++unit) {
    const char16_t wide = static_cast<char16_t>(unit);
    char out[4] = {};
    const int written = platform::wideToAnsi(&wide, 1, out, sizeof out);
    const std::string expected = data_.bytesOf(wide);
    if (written > 0 &&
        std::string(out, static_cast<size_t>(written)) == expected) {
      continue;
    }
    ++differences;
    ADD_FAILURE() << std::hex << "U+" << unit << " gives " << written
                  << " bytes, first 0x"
                  << unsigned{static_cast<unsigned char>(out[0])}
                  << "; the system gives 0x" << data_.unitCodes[unit];
  }
}

// A long text takes the layer's runs of ASCII and its lookups in turn: every
// unit once, each between two letters, converted in one call.
TEST_P(CodePageReferenceTest, EveryUnitConvertsAsTheSystemDoesInALongText) {
  std::u16string text;
  std::string expected;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    text += u'a';
    text += static_cast<char16_t>(unit);
    expected += 'a';
    expected += data_.bytesOf(static_cast<char16_t>(unit));
  }
  const int size = static_cast<int>(text.size());
  const int expectedSize = static_cast<int>(expected.size());
  ASSERT_EQ(platform::wideToAnsi(text.data(), size, nullptr, 0), expectedSize);
  std::string out(expected.size(), '\0');
  ASSERT_EQ(platform::wideToAnsi(text.data(), size, out.data(), expectedSize),
            expectedSize);
  EXPECT_TRUE(out == expected);
}

TEST_P(CodePageReferenceTest, EveryByteConvertsAsTheSystemDoes) {
  bool leadBytes[256] = {};
  platform::activeLeadBytes(leadBytes);
  std::string everyByte;
  std::u16string expectedUnits;
  for (unsigned byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(leadBytes[byte], data_.leadBytes[byte]);
    if (data_.leadBytes[byte]) continue;
    const char16_t unit = data_.byteUnits[byte];
    const char narrow = static_cast<char>(byte);
    EXPECT_EQ(unitsOf({&narrow, 1}, false), std::u16string(1, unit));
    EXPECT_EQ(unitsOf({&narrow, 1}, true),
              data_.isRefused(unit, static_cast<uint16_t>(byte))
                  ? u"refused"
                  : std::u16string(1, unit));
    everyByte += 'a';
    everyByte += narrow;
    expectedUnits += u'a';
    expectedUnits += unit;
  }
  std::u16string wide(everyByte.size(), u'\0');
  const int size = static_cast<int>(everyByte.size());
  ASSERT_EQ(
      platform::multiByteToWide(platform::CodePage::ActiveAnsi, false,
                                everyByte.data(), size, wide.data(), size),
      size);
  EXPECT_TRUE(wide == expectedUnits);
}

// Every lead byte with every second byte but NUL, alone and in a text; and
// every lead byte at the end of the text and before a NUL, where it is a
// character of its own that the system reads as its default unit.
TEST_P(CodePageReferenceTest, EveryPairConvertsAsTheSystemDoes) {
  if (!data_.doubleByte) GTEST_SKIP() << "a single-byte code page";
  int differences = 0;
  std::string everyPair;
  std::u16string expectedUnits;
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!data_.leadBytes[lead]) continue;
    const char alone[2] = {static_cast<char>(lead), '\0'};
    EXPECT_EQ(unitsOf({alone, 1}, false), std::u16string(1, data_.defaultUnit))
        << lead;
    EXPECT_EQ(unitsOf({alone, 2}, false),
              (std::u16string{data_.defaultUnit, u'\0'}))
        << lead;
    EXPECT_EQ(unitsOf({alone, 1}, true), u"refused") << lead;
    for (unsigned second = 1; second < 256 && differences < 10; ++second) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(second)};
      const char16_t unit = data_.pairUnits[256 * lead + second];
      const std::u16string lenient = unitsOf({pair, 2}, false);
      const std::u16string strict = unitsOf({pair, 2}, true);
      const std::u16string refusedOrUnit =
          data_.isRefused(unit, static_cast<uint16_t>(lead << 8 | second))
              ? u"refused"
              : std::u16string(1, unit);
      everyPair.append(pair, 2);
      expectedUnits += unit;
      if (lenient == std::u16string(1, unit) && strict == refusedOrUnit) {
        continue;
      }
      ++differences;
      ADD_FAILURE() << std::hex << "pair " << lead << " " << second
                    << " gives U+" << unsigned{lenient[0]} << " (strictly U+"
                    << unsigned{strict[0]} << "); the system gives U+"
                    << unsigned{unit};
    }
  }
  const int size = static_cast<int>(everyPair.size());
  std::u16string wide(expectedUnits.size(), u'\0');
  ASSERT_EQ(platform::multiByteToWide(platform::CodePage::ActiveAnsi, false,
                                      everyPair.data(), size, wide.data(),
                                      static_cast<int>(wide.size())),
            static_cast<int>(expectedUnits.size()));
  EXPECT_TRUE(wide == expectedUnits);
}

// The conversions hand bytes and units below 0x80 on without a look-up,
// which is right only where every table maps them to themselves; a single-
// byte code page's runs are searched for the last run that starts at or
// before a unit, which is right only where they are sorted and apart; and
// only the rows of lead bytes are read, whose first second byte is never 0.
TEST(CodePageTablesTest, TablesHaveTheShapeTheirReadersRelyOn) {
  namespace data = platform::code_page_data;
  for (const data::CodePageTable* table : data::kCodePages) {
    SCOPED_TRACE(table->number);
    for (unsigned byte = 0; byte < 0x80; ++byte) {
      const auto narrow = static_cast<unsigned char>(byte);
      EXPECT_EQ(table->byteUnits[byte], byte);
      EXPECT_FALSE(data::isLeadByte(*table, narrow));
      EXPECT_FALSE(data::isInvalidByte(*table, narrow));
      if (!data::isDoubleByte(*table)) {
        EXPECT_EQ(data::singleByteOf(*table, static_cast<char16_t>(byte)),
                  static_cast<char>(byte));
      }
    }
    if (data::isDoubleByte(*table)) {
      EXPECT_EQ(table->wideRunCount, 0u);
      for (unsigned lead = 0; lead < 256; ++lead) {
        const data::TrailRow& row = table->rows[lead];
        if (!data::isLeadByte(*table, static_cast<unsigned char>(lead))) {
          EXPECT_EQ(row.firstTrail, 0) << lead;
          continue;
        }
        // A lead byte with no valid pair has the empty row 1 to 0.
        EXPECT_GT(row.firstTrail, 0) << lead;
      }
      continue;
    }
    for (size_t at = 0; at < table->wideRunCount; ++at) {
      const data::WideRun& run = table->wideRuns[at];
      SCOPED_TRACE(at);
      EXPECT_LE(run.firstUnit, run.lastUnit);
      EXPECT_LE(run.firstByte + (run.lastUnit - run.firstUnit), 0xFF);
      if (at > 0) {
        EXPECT_LT(table->wideRuns[at - 1].lastUnit, run.firstUnit);
      }
    }
  }
}

// Every system code page that Windows ships and the layer offers.
INSTANTIATE_TEST_SUITE_P(SystemCodePages, CodePageReferenceTest,
                         ::testing::Values(874u, 932u, 936u, 949u, 950u, 1250u,
                                           1251u, 1252u, 1253u, 1254u, 1255u,
                                           1256u, 1257u, 1258u));

}  // namespace
