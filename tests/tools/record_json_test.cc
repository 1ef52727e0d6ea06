/*
 * Checks the way from JSON text to host records and the way from a result block back to JSON,
 * mainly by what happens when the input is bad. readRecordsJson() takes a bare array or an object
 * with a "records" array and fills a list of styles; a refusal returns false with a message that
 * leads from the record's index to the field at fault. dumpResultBlock() also returns false for a
 * broken block, but still hands out the JSON it could make. Each case starts with its own empty
 * outputs, so the cases do not depend on their order.
 */
#include "json/record_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(RecordJsonTest, ReadingNamesTheFault) {
  struct Case {
    const char* json;
    const char* error;
  };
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
  // Looks only for one word, because the rest of the message is the JSON library's own.
  EXPECT_NE(std::string::npos, error.find("surrogate")) << error;
}

// The entry size is worked out from the payload and the given attrSize of 99 is ignored: 16 bytes
// of head plus 1, 4 or 2 bytes of payload give 17, 20 and 18. An attrValue left out becomes 0.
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
  // 0xFF10 is 65296, which fits in 2 bytes and reads as 65296 - 65536 = -240 in the signed field.
  EXPECT_EQ(-240, styles[0].record.fontSize);
  EXPECT_EQ(u"caf\u00E9", styles[0].name);
  // The entries follow each other without padding and the free trailing byte 0xA5 comes last: 17 +
  // 20 + 18 + 1 = 56 bytes. The payload -2 is FE FF FF FF, low byte first.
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
  // Once the 12 header bytes are there, the header's fields are dumped even if the records fail.
  // In the last case blockSize agrees with the 13 bytes, but with no records the thirteenth
  // belongs to nothing.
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
    // A null text means that the case checks the message only.
    if (c.json != nullptr) {
      EXPECT_EQ(c.json, json);
    }
  }
}

}  // namespace
