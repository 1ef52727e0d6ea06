// Helpers for import tests: style sheets built by hand, expected records
// written out as bytes, and a runner that returns the result block's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "css_filter.h"
#include "model/stylesheet.h"
#include "support/result_matchers.h"

using Bytes = std::vector<uint8_t>;

// One declaration as property keyword and value text.
using DeclarationSpec = std::pair<std::string_view, std::string_view>;

struct RuleSpec {
  std::vector<std::string_view> selectors;
  std::vector<DeclarationSpec> declarations;
};

// A style sheet of simple selectors, as a reader would have built it.
std::unique_ptr<Stylesheet> sheetOf(const std::vector<RuleSpec>& rules);

// What a run gave: the result code and, on success, the block's bytes.
struct ImportOutcome {
  uint16_t code = ResultOk;
  Bytes block;
};

// Runs an importer on text or on a built sheet; checks that no global block
// or lock is left behind and that the block is exactly blockSize bytes.
ImportOutcome importText(std::string_view cssText);
ImportOutcome importSheet(std::unique_ptr<Stylesheet> sheet);
// Shorthand: a sheet with one rule for the name p.
ImportOutcome importDeclarations(const std::vector<DeclarationSpec>& decls);

// Entry bytes, written out field by field.
Bytes valueEntry(uint32_t attrId, uint32_t valueCode);
Bytes integerEntry(uint32_t attrId, uint32_t unit, int32_t value);
Bytes byteEntry(uint32_t attrId, uint8_t value);
// The display entry of a table-like style with its cell record.
Bytes cellEntry(uint32_t displayCode, const CellRecord& cell);

// A record as the import starts it: zero but for the four "none" colours
// and the border colour bit.
StyleRecord newRecord();
// A paragraph style with nothing declared but one unused property: kind 1,
// widow and orphan control of 2 lines, listParamA 1.
StyleRecord paragraphRecord();
// A table cell record before any property: paddings 30, 0, 30, 0 and no
// background.
CellRecord newCell();

// The bytes of a whole record; nameSize and entrySize are filled in.
Bytes recordBytes(StyleRecord fixed, std::u16string_view name,
                  const std::vector<Bytes>& entries = {});
// A result block of the given records.
Bytes blockBytes(const std::vector<Bytes>& records);

// Compares two blocks or records byte for byte and names the first field
// that differs.
::testing::AssertionResult sameBytes(const char* expectedExpr,
                                     const char* actualExpr,
                                     const Bytes& expected,
                                     const Bytes& actual);
#define EXPECT_SAME_BYTES(expected, actual) \
  EXPECT_PRED_FORMAT2(sameBytes, expected, actual)

// Restores the platform hooks around each test.
class ImportTest : public ::testing::Test {
 protected:
  void TearDown() override;
};
