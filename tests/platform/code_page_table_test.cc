// The code page tables of the Linux layer, read as the layer reads them,
// against the Windows converter: every byte, every pair of a lead byte and a
// second byte, strictly and leniently, and every UTF-16 unit, in each code
// page, so that a table that drifts from the system shows. Built for
// Windows only: natively the layer converts with the tables themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/code_page_tables.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

using platform::code_page_data::CodePageTable;

// Checks each code page table against what the platform's conversion calls return while that
// table's code page is the active one. The test parameter is a pointer to the table, and its
// number selects the code page before each test body runs. Expected values come from the table's
// own lookups, through tableBytes for units and directly for bytes and pairs. Actual values come
// from wideToAnsi, from multiByteToWide by way of systemUnit, and from activeLeadBytes. The active
// code page is state shared by these calls, so it is reset after each test.
class CodePageTableTest
    : public ::testing::TestWithParam<const CodePageTable*> {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so a table is not compared with
    // another code page's conversions.
    ASSERT_TRUE(platform::hooks::setActiveCodePage(GetParam()->number));
  }
  void TearDown() override { platform::hooks::resetHooks(); }
};

// The bytes the table gives a unit.
std::string tableBytes(const CodePageTable& table, const uint16_t* codes,
                       char16_t unit) {
  // codes is not read for a single-byte table, so its contents do not matter there.
  if (!platform::code_page_data::isDoubleByte(table))
    return std::string(1, platform::code_page_data::singleByteOf(table, unit));
  const uint16_t code = codes[unit];
  // Code 0 marks a unit without a mapping, except for unit 0, whose real code is the byte 0.
  if (code == 0 && unit != 0)
    return std::string(1, platform::code_page_data::kDefaultChar);
  if (code < platform::code_page_data::kFirstTwoByteCode)
    return std::string(1, static_cast<char>(code));
  // The lead byte is in the high half: code 0x967B becomes the bytes 0x96 0x7B.
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// The unit the system gives the bytes, or -1 when the conversion fails or
// gives other than one unit.
long systemUnit(const std::string& bytes, bool strict) {
  // Room for more than one unit lets a two-unit result be counted and turned into -1. The long
  // return type keeps -1 apart from unit 0xFFFF.
  char16_t wide[4] = {};
  const int written = platform::multiByteToWide(
      platform::CodePage::ActiveAnsi, strict, bytes.data(),
      static_cast<int>(bytes.size()), wide, 4);
  return written == 1 ? long{wide[0]} : -1;
}

TEST_P(CodePageTableTest, EveryUnitConvertsAsTheTableSays) {
  const CodePageTable& table = *GetParam();
  auto codes = std::make_unique<uint16_t[]>(0x10000);
  if (platform::code_page_data::isDoubleByte(table)) {
    platform::code_page_data::deriveWideCodes(
        table, *reinterpret_cast<uint16_t(*)[0x10000]>(codes.get()));
  }
  int differences = 0;
  // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the loop.
  for (unsigned unit = 0; unit <= 0xFFFF && differences < 10; ++unit) {
    const char16_t wide = static_cast<char16_t>(unit);
    char out[4] = {};
    const int written = platform::wideToAnsi(&wide, 1, out, sizeof out);
    const std::string expected = tableBytes(table, codes.get(), wide);
    // A failed conversion compares as an empty string, which cannot match because tableBytes
    // returns at least one byte.
    if (std::string(out, written > 0 ? written : 0) == expected) continue;
    ++differences;
    ADD_FAILURE() << std::hex << "U+" << unit << " gives " << written
                  << " bytes, first 0x"
                  << unsigned{static_cast<unsigned char>(out[0])}
                  << "; the table says 0x"
                  << unsigned{static_cast<unsigned char>(expected[0])};
  }
}

TEST_P(CodePageTableTest, EveryByteAndPairConvertsAsTheTableSays) {
  const CodePageTable& table = *GetParam();
  int differences = 0;
  for (unsigned byte = 0; byte < 256 && differences < 10; ++byte) {
    const std::string alone(1, static_cast<char>(byte));
    const bool invalid = platform::code_page_data::isInvalidByte(
        table, static_cast<unsigned char>(byte));
    const long lenient = systemUnit(alone, false);
    const long strict = systemUnit(alone, true);
    // An invalid byte must still give its table unit leniently and fail only strictly. Lead bytes
    // standing alone are checked here too.
    if (lenient != table.byteUnits[byte] ||
        strict != (invalid ? -1 : lenient)) {
      ++differences;
      ADD_FAILURE() << std::hex << "byte 0x" << byte << " gives U+" << lenient
                    << ", strictly " << strict;
    }
    if (!platform::code_page_data::isLeadByte(table,
                                              static_cast<unsigned char>(byte)))
      continue;
    // Starts at 1 because a lead byte before NUL is read as two characters, not as a pair.
    for (unsigned trail = 1; trail < 256 && differences < 10; ++trail) {
      const std::string pair{static_cast<char>(byte), static_cast<char>(trail)};
      const char16_t unit = platform::code_page_data::pairUnitOf(
          table, static_cast<unsigned char>(byte),
          static_cast<unsigned char>(trail));
      // kInvalidPair is a marker, not an expected result: such a pair must give the default unit
      // leniently and -1 strictly.
      const bool pairInvalid = unit == platform::code_page_data::kInvalidPair;
      const long expected = pairInvalid ? long{table.defaultUnit} : long{unit};
      if (systemUnit(pair, false) == expected &&
          systemUnit(pair, true) == (pairInvalid ? -1 : expected))
        continue;
      ++differences;
      ADD_FAILURE() << std::hex << "pair 0x" << byte << " 0x" << trail
                    << " gives U+" << systemUnit(pair, false)
                    << "; the table says U+" << expected;
    }
  }
}

TEST_P(CodePageTableTest, LeadBytesAreTheSystems) {
  const CodePageTable& table = *GetParam();
  bool leadBytes[256];
  platform::activeLeadBytes(leadBytes);
  for (unsigned byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(leadBytes[byte], platform::code_page_data::isLeadByte(
                                   table, static_cast<unsigned char>(byte)))
        << "byte " << byte;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCodePage, CodePageTableTest,
    ::testing::ValuesIn(platform::code_page_data::kCodePages),
    [](const ::testing::TestParamInfo<const CodePageTable*>& info) {
      // Names each instance by its code page, such as CodePage932, so a failure shows which table
      // differs.
      return "CodePage" + std::to_string(info.param->number);
    });

}  // namespace
