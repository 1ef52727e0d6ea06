// The code page 1252 table of the Linux layer against the Windows converter,
// for every unit and every byte, so that a table that drifts from the
// system shows. Built for Windows only: natively the layer converts with the
// table itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/code_page_1252_table.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

class CodePageTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::hooks::setActiveCodePage(1252));
  }
  void TearDown() override { platform::hooks::resetHooks(); }
};

// The byte that the table gives each unit, runs expanded.
std::vector<unsigned char> tableBytes() {
  std::vector<unsigned char> bytes(0x10000, platform::cp1252::kDefaultChar);
  for (const platform::cp1252::WideRun& run : platform::cp1252::kWideRuns) {
    for (unsigned unit = run.firstUnit; unit <= run.lastUnit; ++unit) {
      bytes[unit] =
          static_cast<unsigned char>(run.firstByte + (unit - run.firstUnit));
    }
  }
  return bytes;
}

TEST_F(CodePageTableTest, EveryUnitConvertsAsTheTableSays) {
  const std::vector<unsigned char> expected = tableBytes();
  int differences = 0;
  for (unsigned unit = 0; unit <= 0xFFFF && differences < 10; ++unit) {
    const char16_t wide = static_cast<char16_t>(unit);
    char out[4] = {};
    const int written = platform::wideToAnsi(&wide, 1, out, sizeof out);
    const unsigned char byte = static_cast<unsigned char>(out[0]);
    if (written == 1 && byte == expected[unit]) continue;
    ++differences;
    ADD_FAILURE() << std::hex << "U+" << unit << " gives " << written
                  << " bytes, first 0x" << unsigned{byte}
                  << "; the table says 0x" << unsigned{expected[unit]};
  }
}

TEST_F(CodePageTableTest, SurrogatePairsConvertAsTheirHalvesAlone) {
  const std::vector<unsigned char> expected = tableBytes();
  const std::u16string pairs[] = {
      u"\U00010000", u"\U0001F600", u"\U0010FFFF",
      // A high surrogate last, and a low one first.
      std::u16string(1, char16_t{0xDBFF}),
      std::u16string{char16_t{0xDC00}, u'a', char16_t{0xD800}}};
  for (const std::u16string& text : pairs) {
    std::string out(text.size() + 4, '\0');
    const int written =
        platform::wideToAnsi(text.data(), static_cast<int>(text.size()),
                             out.data(), static_cast<int>(out.size()));
    std::string fromTable;
    for (char16_t unit : text) {
      fromTable.push_back(static_cast<char>(expected[unit]));
    }
    EXPECT_EQ(out.substr(0, written > 0 ? written : 0), fromTable);
  }
}

TEST_F(CodePageTableTest, EveryByteConvertsAsTheTableSays) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char narrow = static_cast<char>(byte);
    for (bool strict : {false, true}) {
      char16_t wide[2] = {};
      EXPECT_EQ(platform::multiByteToWide(platform::CodePage::ActiveAnsi,
                                          strict, &narrow, 1, wide, 2),
                1);
      EXPECT_EQ(wide[0], platform::cp1252::kByteUnits[byte]);
    }
  }
}

}  // namespace
