// The Linux layer's code pages against the code page data that Wine's
// converter reads (its c_<code page>.nls files), for every unit and every
// byte: the layer's own table is not the reference, so a table entry or a
// lookup that drifts from the system shows in every native build.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

// A code page file of Wine: little-endian 16-bit words. The header's first
// word is its own length in words; word 1 the code page, word 2 the longest
// character in bytes, word 3 the default character. After the header: the
// distance in words to the wide-to-narrow table, then the 256 units of the
// single bytes, a flag word with an optional 256-unit glyph table, and the
// double-byte ranges. The wide-to-narrow table holds one byte per unit in a
// single-byte code page, one word per unit otherwise.
struct CodePageData {
  unsigned codePage = 0;
  unsigned maxCharBytes = 0;
  std::vector<char16_t> byteUnits;       // 256 entries
  std::vector<uint16_t> unitCharacters;  // 65536 entries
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
  auto word = [&](size_t index) -> long {
    if (2 * index + 1 >= bytes.size()) return -1;
    return bytes[2 * index] | bytes[2 * index + 1] << 8;
  };
  const long headerWords = word(0);
  if (headerWords < 7) return data;
  const size_t tableOffset = static_cast<size_t>(headerWords);
  const long wideDistance = word(tableOffset);
  if (wideDistance < 0) return data;
  const size_t wideStart = tableOffset + 1 + static_cast<size_t>(wideDistance);
  const long maxCharBytes = word(2);
  for (size_t unit = 0; unit < 0x10000; ++unit) {
    long entry = 0;
    if (maxCharBytes == 1) {
      const size_t at = 2 * wideStart + unit;
      entry = at < bytes.size() ? bytes[at] : -1;
    } else {
      entry = word(wideStart + unit);
    }
    if (entry < 0) return data;
    data.unitCharacters.push_back(static_cast<uint16_t>(entry));
  }
  for (size_t byte = 0; byte < 256; ++byte) {
    data.byteUnits.push_back(
        static_cast<char16_t>(word(tableOffset + 1 + byte)));
  }
  data.codePage = static_cast<unsigned>(word(1));
  data.maxCharBytes = static_cast<unsigned>(maxCharBytes);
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

  CodePageData data_;
};

TEST_P(CodePageReferenceTest, EveryUnitConvertsAsTheSystemDoes) {
  ASSERT_EQ(data_.maxCharBytes, 1u);
  int differences = 0;
  for (unsigned unit = 0; unit <= 0xFFFF && differences < 10; ++unit) {
    const char16_t wide = static_cast<char16_t>(unit);
    char out[4] = {};
    const int written = platform::wideToAnsi(&wide, 1, out, sizeof out);
    const unsigned byte = static_cast<unsigned char>(out[0]);
    if (written == 1 && byte == data_.unitCharacters[unit]) continue;
    ++differences;
    ADD_FAILURE() << std::hex << "U+" << unit << " gives " << written
                  << " bytes, first 0x" << byte << "; the system gives 0x"
                  << data_.unitCharacters[unit];
  }
}

// A long text takes the layer's runs of ASCII and its lookups in turn: every
// unit once, each between two letters, converted in one call.
TEST_P(CodePageReferenceTest, EveryUnitConvertsAsTheSystemDoesInALongText) {
  ASSERT_EQ(data_.maxCharBytes, 1u);
  std::u16string text;
  std::string expected;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    text += u'a';
    text += static_cast<char16_t>(unit);
    expected += 'a';
    expected += static_cast<char>(data_.unitCharacters[unit]);
  }
  const int size = static_cast<int>(text.size());
  ASSERT_EQ(platform::wideToAnsi(text.data(), size, nullptr, 0), size);
  std::string out(text.size(), '\0');
  ASSERT_EQ(platform::wideToAnsi(text.data(), size, out.data(), size), size);
  EXPECT_TRUE(out == expected);
}

TEST_P(CodePageReferenceTest, EveryByteConvertsAsTheSystemDoes) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char narrow = static_cast<char>(byte);
    for (bool strict : {false, true}) {
      char16_t wide[2] = {};
      EXPECT_EQ(platform::multiByteToWide(platform::CodePage::ActiveAnsi,
                                          strict, &narrow, 1, wide, 2),
                1);
      EXPECT_EQ(wide[0], data_.byteUnits[byte]);
    }
  }
  std::string everyByte;
  for (unsigned byte = 0; byte < 256; ++byte) {
    everyByte += 'a';
    everyByte += static_cast<char>(byte);
  }
  std::u16string wide(everyByte.size(), u'\0');
  const int size = static_cast<int>(everyByte.size());
  ASSERT_EQ(
      platform::multiByteToWide(platform::CodePage::ActiveAnsi, false,
                                everyByte.data(), size, wide.data(), size),
      size);
  for (unsigned byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(wide[2 * byte + 1], data_.byteUnits[byte]) << byte;
  }
}

INSTANTIATE_TEST_SUITE_P(SingleByte, CodePageReferenceTest,
                         ::testing::Values(1252u));

}  // namespace
