/*
 * Turns short test descriptions into importer input and expected results into bytes, so that a
 * test can compare a whole result block in one step. Rule specs go through sheetOf into a
 * Stylesheet, and runImporter runs the importer on it and copies the block it returns into a plain
 * byte vector. The expected side is stacked from the inside out: entries go into recordBytes,
 * records into blockBytes. sameBytes then compares both sides and translates the first differing
 * offset into a record and field. The runner's leak checks read counters kept by the platform
 * hooks, and these hooks are reset after each test.
 */
#include "import/import_fixture.h"

#include <cstddef>
#include <cstring>
#include <sstream>

#include "base/result_code.h"
#include "import/css_importer.h"
#include "keywords/keywords.h"
#include "model/model_factory.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

// Copies the object's bytes as they lie in memory, in host byte order and with any padding, so T
// has to be trivially copyable and its layout has to match the block's.
template <typename T>
void appendRaw(Bytes& bytes, const T& value) {
  const auto* first = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), first, first + sizeof value);
}

// Gives 0 when fewer than four bytes remain, so a truncated block can still be described. The
// memcpy matters because records follow variable-length names and entries and may start at an
// unaligned offset.
uint32_t readUint32(const Bytes& bytes, size_t offset) {
  uint32_t value = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&value, &bytes[offset], 4);
  return value;
}

uint16_t readUint16(const Bytes& bytes, size_t offset) {
  uint16_t value = 0;
  if (offset + 2 <= bytes.size()) std::memcpy(&value, &bytes[offset], 2);
  return value;
}

struct FieldName {
  size_t offset;
  size_t size;
  const char* name;
};

// Offset, size and name all come from the one member token, so a row cannot disagree with the
// struct. An array member becomes one row that covers all its elements.
#define FIELD(member) \
  { offsetof(StyleRecord, member), sizeof(StyleRecord::member), #member }
// A field added to StyleRecord needs a row here before a failure message can name it.
const FieldName kRecordFields[] = {
    FIELD(entrySize),   FIELD(styleKind),   FIELD(reserved1),
    FIELD(parentIndex), FIELD(fontSize),    FIELD(reserved2),
    FIELD(fontWeight),  FIELD(italic),      FIELD(underline),
    FIELD(strikeout),   FIELD(reserved3),   FIELD(fontName),
    FIELD(reserved4),   FIELD(fontNameW),   FIELD(reserved5),
    FIELD(textColor),   FIELD(backColor),   FIELD(paraFlags),
    FIELD(leftIndent),  FIELD(rightIndent), FIELD(firstLineIndent),
    FIELD(spaceBefore), FIELD(spaceAfter),  FIELD(lineSpacing),
    FIELD(borderFlags), FIELD(borderWidth), FIELD(borderDistance),
    FIELD(reserved6),   FIELD(listType),    FIELD(listParamA),
    FIELD(listParamB),  FIELD(listParamC),  FIELD(listParamD),
    FIELD(listParamE),  FIELD(listParamF),  FIELD(reserved7),
    FIELD(listParamG),  FIELD(reserved8),   FIELD(bulletChar),
    FIELD(reserved9),   FIELD(borderColor), FIELD(shadingColor),
    FIELD(reserved10),  FIELD(nameSize),    FIELD(charMask),
    FIELD(paraMask),    FIELD(reserved11),
};
#undef FIELD

// Where offset lies inside the record that starts at recordStart.
std::string describeInRecord(const Bytes& bytes, size_t recordStart,
                             size_t offset) {
  std::ostringstream where;
  const size_t inRecord = offset - recordStart;
  if (inRecord < sizeof(StyleRecord)) {
    for (const FieldName& field : kRecordFields) {
      if (inRecord >= field.offset && inRecord < field.offset + field.size) {
        where << "field " << field.name << " (record byte " << inRecord << ")";
        return where.str();
      }
    }
  }
  // The name's length is read from the bytes being described. If the record ends before this
  // field, the read gives 0 and everything after the fixed part counts as attribute entries.
  const size_t nameSize = readUint16(bytes, recordStart + 246);
  if (inRecord < sizeof(StyleRecord) + nameSize) {
    where << "name byte " << inRecord - sizeof(StyleRecord);
  } else {
    where << "attribute entries, byte "
          << inRecord - sizeof(StyleRecord) - nameSize;
  }
  return where.str();
}

std::string describeOffset(const Bytes& bytes, size_t offset) {
  // Bytes count as a whole block when the second word is 12 and the first equals the total size.
  // Anything else is taken as a bare record starting at byte 0, so the same description works for
  // both.
  const bool isBlock = bytes.size() >= 12 && readUint32(bytes, 4) == 12 &&
                       readUint32(bytes, 0) == bytes.size();
  if (isBlock && offset < 12) return "result header";
  size_t recordStart = isBlock ? 12 : 0;
  int recordIndex = 0;
  // Walks the records by their own lengths. With records of 300 and 280 bytes, offset 320 passes
  // the first, which ends at 312, and is reported as record 1, byte 8.
  while (recordStart < bytes.size()) {
    const uint32_t entrySize = readUint32(bytes, recordStart);
    // A length of 0 would keep recordStart in place for good, so the walk ends there.
    if (entrySize == 0 || offset < recordStart + entrySize) break;
    recordStart += entrySize;
    ++recordIndex;
  }
  std::ostringstream where;
  where << "record " << recordIndex << ", "
        << describeInRecord(bytes, recordStart, offset);
  return where.str();
}

// Runs the importer and tears it down before looking at what is left.
ImportOutcome runImporter(std::unique_ptr<CssImporter> importer) {
  // Taken before the run, so the later checks are relative and blocks that a test already holds do
  // not count as leaks.
  const size_t liveBlocks = platform::hooks::liveGlobalBlocks();
  ImportOutcome outcome;
  OwnedGlobalBlock block;
  try {
    block = importer->run();
  } catch (const RaisedResult& raised) {
    // When run() throws, the assignment to block does not happen and it stays empty, which the
    // failure checks below rely on.
    outcome.code = raised.code();
  }
  // Whatever the importer still owns must be released before locks and blocks are counted, or its
  // own holdings would show up as leaks.
  importer.reset();
  // Injected faults are meant for the run, not for reading its result.
  platform::hooks::failGlobalCall(0);
  EXPECT_EQ(platform::hooks::outstandingLocks(), 0u);
  if (outcome.code != ResultOk) {
    EXPECT_FALSE(block);
    EXPECT_EQ(platform::hooks::liveGlobalBlocks(), liveBlocks);
    return outcome;
  }
  // The one additional block is the result itself, still held by block here.
  EXPECT_EQ(platform::hooks::liveGlobalBlocks(), liveBlocks + 1);
  const size_t size = platform::globalSize(block.get());
  {
    // The inner scope ends the lock as soon as the bytes are copied; the returned vector does not
    // depend on the global block.
    LockedBlock locked(block.get());
    EXPECT_TRUE(locked.isLocked());
    if (!locked.isLocked()) return outcome;
    const auto* first = static_cast<const uint8_t*>(locked.data());
    outcome.block.assign(first, first + size);
  }
  EXPECT_GE(size, 12u);
  EXPECT_EQ(readUint32(outcome.block, 0), size)
      << "the block is allocated for exactly blockSize bytes";
  return outcome;
}

}  // namespace

std::unique_ptr<Stylesheet> sheetOf(const std::vector<RuleSpec>& rules) {
  auto sheet = std::make_unique<Stylesheet>();
  for (const RuleSpec& rule : rules) {
    SelectorList selectors;
    for (std::string_view name : rule.selectors) {
      selectors.push_back(makeSimpleSelector(sheet->keepText(name)));
    }
    DeclarationList declarations;
    for (const auto& [property, value] : rule.declarations) {
      const PropertyId id = propertyIdOf(property);
      // An unknown keyword fails the test but does not stop the build of the sheet.
      EXPECT_NE(id, kNoProperty) << property;
      // A null result drops the declaration, so a rule may end up with fewer declarations than its
      // spec, or with none, and is still added.
      if (auto declaration = makeDeclaration(id, value)) {
        // The declaration dies at the end of this if, so its text is handed to the sheet first.
        declarations.emplace_back(id, sheet->keepText(declaration->value()));
      }
    }
    sheet->addRule(selectors, declarations);
  }
  return sheet;
}

ImportOutcome importText(std::string_view cssText) {
  return runImporter(std::make_unique<CssImporter>(cssText));
}

ImportOutcome importSheet(std::unique_ptr<Stylesheet> sheet) {
  return runImporter(std::make_unique<CssImporter>(std::move(sheet)));
}

ImportOutcome importDeclarations(const std::vector<DeclarationSpec>& decls) {
  return importSheet(sheetOf({{{"p"}, decls}}));
}

Bytes valueEntry(uint32_t attrId, uint32_t valueCode) {
  Bytes bytes;
  appendRaw(bytes, AttributeEntry{16, attrId, valueCode, 0});
  return bytes;
}

Bytes integerEntry(uint32_t attrId, uint32_t unit, int32_t value) {
  Bytes bytes;
  // 20 is the 16 header bytes plus the 4-byte value appended next.
  appendRaw(bytes, AttributeEntry{20, attrId, unit, 3});
  appendRaw(bytes, value);
  return bytes;
}

Bytes byteEntry(uint32_t attrId, uint8_t value) {
  Bytes bytes;
  // The first 17 is the length, 16 header bytes plus one; the last one sits in the field where
  // integerEntry has 3.
  appendRaw(bytes, AttributeEntry{17, attrId, 0, 17});
  bytes.push_back(value);
  return bytes;
}

Bytes cellEntry(uint32_t displayCode, const CellRecord& cell) {
  Bytes bytes;
  appendRaw(bytes, AttributeEntry{100, 1, displayCode, 0});
  appendRaw(bytes, cell);
  return bytes;
}

StyleRecord newRecord() {
  StyleRecord record{};
  // Real colours fit in the low three bytes, so these values cannot be mistaken for black, which
  // is 0. borderColor has no such marker and starts at 0.
  record.textColor = 0x40000000;
  record.backColor = 0x50000000;
  record.borderFlags = 0x200;
  record.shadingColor = 0x50000000;
  return record;
}

StyleRecord paragraphRecord() {
  StyleRecord record = newRecord();
  record.styleKind = 1;
  record.paraFlags = 0x20;
  record.listParamA = 1;
  // 0x100000 belongs to the widow and orphan bits in paraFlags and goes away with them; 0x1000
  // stays when they are cleared.
  record.paraMask = 0x100000 | 0x1000;
  return record;
}

CellRecord newCell() {
  CellRecord cell{};
  cell.cellPadding[0] = 30;
  cell.cellPadding[2] = 30;
  cell.cellBackColor = 0x50000000;
  return cell;
}

Bytes recordBytes(StyleRecord fixed, std::u16string_view name,
                  const std::vector<Bytes>& entries) {
  // Counts bytes, terminator included: u"p" gives 2 * (1 + 1) = 4. Both sizes must be set before
  // fixed is appended, and since it is a copy, the caller's record keeps its own values.
  fixed.nameSize = static_cast<uint16_t>(2 * (name.size() + 1));
  size_t size = sizeof fixed + fixed.nameSize;
  for (const Bytes& entry : entries) size += entry.size();
  fixed.entrySize = static_cast<uint32_t>(size);

  Bytes bytes;
  appendRaw(bytes, fixed);
  for (char16_t unit : name) appendRaw(bytes, unit);
  appendRaw(bytes, char16_t{0});
  for (const Bytes& entry : entries) {
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

Bytes blockBytes(const std::vector<Bytes>& records) {
  size_t size = sizeof(ImportResultHeader);
  for (const Bytes& record : records) size += record.size();
  Bytes bytes;
  // The total includes the header, and 12 is the offset of the first record. Two records of 300
  // bytes give 612, 12 and 2.
  appendRaw(bytes, ImportResultHeader{static_cast<uint32_t>(size), 12,
                                      static_cast<uint32_t>(records.size())});
  for (const Bytes& record : records) {
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

::testing::AssertionResult sameBytes(const char* expectedExpr,
                                     const char* actualExpr,
                                     const Bytes& expected,
                                     const Bytes& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  const size_t common = std::min(expected.size(), actual.size());
  size_t offset = 0;
  while (offset < common && expected[offset] == actual[offset]) ++offset;
  auto failure = ::testing::AssertionFailure();
  failure << actualExpr << " differs from " << expectedExpr << ": ";
  // One side is a prefix of the other, so the offset exists just in the longer one, and that one
  // has to be described.
  if (offset == common) {
    failure << "sizes " << actual.size() << " and " << expected.size()
            << " (expected) with equal bytes up to the shorter; ";
    failure << "first extra byte at "
            << describeOffset(
                   actual.size() > expected.size() ? actual : expected, offset);
    return failure;
  }
  // The place is looked up in the expected bytes, whose lengths can be relied on when the
  // difference lies in a length field. The int casts print numbers instead of characters.
  failure << "byte " << offset << ", " << describeOffset(expected, offset)
          << ", is 0x" << std::hex << int{actual[offset]} << ", expected 0x"
          << int{expected[offset]} << std::dec << " (sizes " << actual.size()
          << " and " << expected.size() << " expected)";
  return failure;
}

// Runs after a fatal assertion too, so an injected fault or a changed code page does not reach the
// next test.
void ImportTest::TearDown() { platform::hooks::resetHooks(); }
