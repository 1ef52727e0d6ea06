/*
 * Checks both directions between style records and JSON: text is read into HostBlockStyle values
 * with their attributes packed to bytes, and a binary result block is dumped as text. Faults are
 * compared by their message, because the record number and field in it are part of the result. The
 * range tests run the importer on a small sheet, take the dump of the whole block as the
 * reference, and compare slices of it with dumpResultRecords. That call needs the offsets
 * resultRecordOffsets found in the same block.
 */
#include "json/record_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "author/findings_import.h"
#include "json/json.h"

namespace {

TEST(RecordJsonTest, ReadingNamesTheFault) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Records may come as a bare array or under a "records" member, and the messages count them from
  // 0. In the third case the empty object is accepted as record 0, so the fault is reported for
  // record 1. Number checks look at the value and the field's width: 70000 exceeds the 65535 that
  // 2 bytes can hold, and 0x100000000 is one more than 4 bytes can.
  const Case cases[] = {
      {R"({"rows": []})", "no \"records\" member"},
      {R"({"records": {}})", "\"records\" is not an array"},
      {R"([{}, {"colour": 1}])", "record 1: unknown record field colour"},
      {R"([{"fontSize": 70000}])",
       "record 0: fontSize: 70000 does not fit in 2 bytes"},
      {R"([{"textColor": "0x100000000"}])",
       "record 0: textColor: 4294967296 does not fit in 4 bytes"},
      {R"([{"fontSize": 1.5}])",
       "record 0: fontSize: expected an integer or a 0x string"},
      {R"([{"fontSize": "0x"}])",
       "record 0: fontSize: expected an integer or a 0x string"},
      {R"([{"fontName": "\u0100"}])",
       "record 0: fontName: a unit above 255 in 8-bit text"},
      {R"([{"reserved1": "0G"}])", "record 0: reserved1: bad hex digit"},
      {R"([{"reserved1": "000000"}])",
       "record 0: reserved1: expected at most 2 bytes as hex digits"},
      {R"([{"name": 5}])", "record 0: name: expected a text"},
      {R"([{"attributes": [{"payloadType": 5, "payload": 1}]}])",
       "record 0: payload: needs payloadType 3 (32-bit) or 17 (0 to 255)"},
      {R"([{"attributes": [{"payloadType": 17, "payload": 256}]}])",
       "record 0: payload: needs payloadType 3 (32-bit) or 17 (0 to 255)"},
      {R"([{"attributes": [{"cell": {"cellPadding": [1, 2]}}]}])",
       "record 0: cellPadding: expected 4 numbers"},
      {R"([{"attributes": [{"cell": {"cellWidth": 1}}]}])",
       "record 0: cell: unknown field cellWidth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<HostBlockStyle> styles;
    std::string error;
    EXPECT_FALSE(readRecordsJson(c.json, styles, error));
    EXPECT_EQ(c.error, error);
  }
}

// nlohmann-json reads only well-formed UTF-16 escapes, so a name with a lone
// surrogate cannot be packed from JSON.
TEST(RecordJsonTest, LoneSurrogateEscapeIsRefused) {
  std::vector<HostBlockStyle> styles;
  std::string error;
  EXPECT_FALSE(readRecordsJson(R"([{"name": "\uD800"}])", styles, error));
  // The wording of this message belongs to the JSON library, so the test looks for one word rather
  // than the full text.
  EXPECT_NE(std::string::npos, error.find("surrogate")) << error;
}

// The size of a packed entry follows from its payload, even when the JSON states another: 99 is
// given for the first, yet 16 + 1 = 17 is written. Type 3 takes 4 bytes and gives 20, and the two
// raw bytes of the last entry give 18.
TEST(RecordJsonTest, EntriesTakeTheWidthTheirPayloadGives) {
  std::vector<HostBlockStyle> styles;
  std::string error;
  ASSERT_TRUE(readRecordsJson(
      R"({"records": [{"styleKind": 2, "name": "caf\u00e9", "fontSize": "0xFF10",
          "attributes": [
            {"attrSize": 99, "attrId": 7, "attrValue": "0x10",
             "payloadType": 17, "payload": 200},
            {"attrId": 8, "payloadType": 3, "payload": -2},
            {"attrId": 9, "payloadType": 5, "payloadBytes": "DEAD"}],
          "trailingBytes": "A5"}]})",
      styles, error))
      << error;
  ASSERT_EQ(1u, styles.size());
  EXPECT_EQ(2, styles[0].record.styleKind);
  // The hex string fills the 16 bits of a signed field: 0xFF10 is 65296, and 65296 - 65536 = -240.
  EXPECT_EQ(-240, styles[0].record.fontSize);
  EXPECT_EQ(u"caf\u00E9", styles[0].name);
  // Numbers are packed low byte first, so -2 becomes FE FF FF FF. Entries follow each other
  // without alignment, which puts the second at byte 17, and the separate trailing byte A5 comes
  // after the last of them.
  const std::vector<uint8_t> expected = {
      17, 0, 0, 0, 7, 0, 0, 0, 0x10, 0, 0, 0, 17, 0, 0,    0,    200,  20,   0,
      0,  0, 8, 0, 0, 0, 0, 0, 0,    0, 3, 0, 0,  0, 0xFE, 0xFF, 0xFF, 0xFF, 18,
      0,  0, 0, 9, 0, 0, 0, 0, 0,    0, 0, 5, 0,  0, 0,    0xDE, 0xAD, 0xA5};
  EXPECT_EQ(expected, styles[0].trailingBytes);
}

TEST(RecordJsonTest, DumpOfABrokenBlockSaysWhatIsWrong) {
  struct Case {
    std::vector<uint8_t> block;
    const char* json;
    const char* error;
  };
  // The header is three 32-bit numbers: block size, offset of the first record, record count. Even
  // on failure the text holds what could be read, and stays well-formed. The last two cases differ
  // by one byte: 12 bytes contradict a stated size of 13, while 13 bytes agree with it but leave
  // one that no record accounts for.
  const Case cases[] = {
      {{12, 0, 0, 0, 12},
       "{}\n",
       "the result block is shorter than its header"},
      {{12, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0},
       "{\n"
       "  \"blockSize\": 12,\n"
       "  \"firstRecordOffset\": 12,\n"
       "  \"recordCount\": 1,\n"
       "  \"records\": []\n"
       "}\n",
       "record 0 runs past the block"},
      {{13, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0},
       "{\n"
       "  \"blockSize\": 13,\n"
       "  \"firstRecordOffset\": 12,\n"
       "  \"recordCount\": 0,\n"
       "  \"records\": []\n"
       "}\n",
       "blockSize 13 differs from the block's size 12"},
      {{13, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0},
       nullptr,
       "bytes after the last record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::string json;
    std::string error;
    EXPECT_FALSE(dumpResultBlock(c.block, json, error));
    EXPECT_EQ(c.error, error);
    // A null text means that only the message matters for the case.
    if (c.json != nullptr) {
      EXPECT_EQ(c.json, json);
    }
  }
}

// The result block of five records.
std::vector<uint8_t> blockOfFiveRecords() {
  // The five are p, h1, .a, .b and td: a selector list makes one record per name, and the rule
  // inside @media makes none.
  const std::string sheet =
      "p { color: red } h1 { font-size: x-large } .a, .b { margin: 1pt }\n"
      "@media print { p { color: black } } td { background: #123456 }\n";
  FindingsImport import;
  // EXPECT is needed here because the ASSERT macros return without a value, which does not compile
  // in a function that returns one.
  EXPECT_EQ(0, importWithFindings(sheet + std::string(4, '\0'), import));
  return {import.resultBlock.begin(), import.resultBlock.end()};
}

// A page that shows a few records at a time asks for ranges of the dump:
// each must be those records of the whole dump, also at and past its end.
TEST(RecordJsonTest, RangesOfRecordsAreThoseOfTheWholeDump) {
  const std::vector<uint8_t> block = blockOfFiveRecords();
  std::string whole;
  std::string error;
  ASSERT_TRUE(dumpResultBlock(block, whole, error)) << error;
  Json document;
  ASSERT_TRUE(parseJson(whole, document, error)) << error;
  const Json& records = document["records"];
  ASSERT_EQ(5u, records.size());
  const std::vector<size_t> offsets = resultRecordOffsets(block);
  // One offset per dumped record is what lets the same index mean the same record in both.
  ASSERT_EQ(records.size(), offsets.size());
  struct Case {
    size_t first;
    size_t count;
    size_t expectedFirst;
    size_t expectedCount;
  };
  // Ranges are cut at the end: 100 records from 3 on yield 5 - 3 = 2. A start past the end expects
  // first 5, not 9, so that the iterators built from it below stay within the array.
  const Case cases[] = {{0, 5, 0, 5},   {1, 2, 1, 2}, {4, 1, 4, 1},
                        {3, 100, 3, 2}, {5, 1, 5, 0}, {9, 3, 5, 0},
                        {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    Json range;
    // The range is parsed before it is compared, so differences in indentation between the two
    // dumps do not matter.
    ASSERT_TRUE(parseJson(dumpResultRecords(block, offsets, c.first, c.count),
                          range, error))
        << error;
    // The parentheses select the constructor that takes two iterators. For an empty range it still
    // makes an array, so the dump must give an empty array and not null.
    const Json expected(
        records.begin() + static_cast<ptrdiff_t>(c.expectedFirst),
        records.begin() +
            static_cast<ptrdiff_t>(c.expectedFirst + c.expectedCount));
    EXPECT_EQ(expected, range);
  }
}

TEST(RecordJsonTest, RecordOffsetsStopWhereTheDumpStops) {
  std::vector<uint8_t> block = blockOfFiveRecords();
  const std::vector<size_t> offsets = resultRecordOffsets(block);
  ASSERT_EQ(5u, offsets.size());
  // The header takes 12 bytes and this block has no padding after it.
  EXPECT_EQ(12u, offsets[0]);
  // A header that counts a sixth record, which runs past the block.
  block[8] = 6;
  // The missing sixth record ends the list without spoiling the five offsets before it. The dump
  // of the same block fails instead, naming record 5 since it counts from 0.
  EXPECT_EQ(offsets, resultRecordOffsets(block));
  std::string json;
  std::string error;
  EXPECT_FALSE(dumpResultBlock(block, json, error));
  EXPECT_EQ("record 5 runs past the block", error);
  // Three bytes cannot hold a header, so there is no count to read and the result is empty.
  EXPECT_TRUE(resultRecordOffsets({12, 0, 0}).empty());
}

}  // namespace
