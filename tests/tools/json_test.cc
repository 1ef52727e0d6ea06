/*
 * Checks the JSON layer by exact text: documents are parsed or built, printed and compared with
 * literals, so indentation, escape form and the final newline all count. printJson is first pinned
 * to literals, then serves as the reference that the streaming JsonWriter must match byte for
 * byte. UTF-16 units go in through jsonTextFromUtf16 and come back through utf16FromJsonText,
 * while decodeUtf8 is checked alone, one sequence at a time.
 */
#include "json/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "json/utf8.h"

namespace {

// An array stays on one line unless it holds an object or array: "g" breaks, yet the [3] inside it
// does not. Empty containers close on the line that opens them.
TEST(JsonTest, PrintsObjectsOneMemberPerLineAndFlatArraysOnOneLine) {
  const Json document = Json::parse(
      R"({"a": 1, "b": [-2, "0x0F"], "c": [], "d": {"e": "x"}, "f": {},
          "g": [{"h": true}, [3]]})");
  EXPECT_EQ(
      "{\n"
      "  \"a\": 1,\n"
      "  \"b\": [-2, \"0x0F\"],\n"
      "  \"c\": [],\n"
      "  \"d\": {\n"
      "    \"e\": \"x\"\n"
      "  },\n"
      "  \"f\": {},\n"
      "  \"g\": [\n"
      "    {\n"
      "      \"h\": true\n"
      "    },\n"
      "    [3]\n"
      "  ]\n"
      "}\n",
      printJson(document));
}

TEST(JsonTest, PrintsTextWithTheEscapesOfTheDumps) {
  struct Case {
    std::u16string units;
    std::string printed;
  };
  const Case cases[] = {
      {u"plain", R"(["plain"])"},
      {u"a\"b\\c/", R"(["a\"b\\c/"])"},
      {u"\x01\t\n\x1F\x7F", R"(["\u0001\u0009\u000A\u001F\u007F"])"},
      {u"caf\u00E9", "[\"caf\xC3\xA9\"]"},
      {u"\U0001F600", "[\"\xF0\x9F\x98\x80\"]"},
      {u"\xD800x", R"(["\uD800x"])"},
      {u"x\xDFFF", R"(["x\uDFFF"])"},
      {u"\xDC00\xD800", R"(["\uDC00\uD800"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    Json document = Json::array();
    document.push_back(jsonTextFromUtf16(c.units));
    EXPECT_EQ(c.printed + "\n", printJson(document));
  }
}

// Writes value through a JsonWriter, member by member, as a dump does.
void writeThrough(JsonWriter& writer, const Json& value) {
  if (value.is_object()) {
    writer.beginObject();
    for (const auto& [name, member] : value.items()) {
      writer.key(name);
      writeThrough(writer, member);
    }
    writer.endObject();
  } else if (value.is_array()) {
    // The form must be chosen before the first item is written. An empty array counts as flat,
    // since none_of holds for no items.
    const bool flat =
        std::none_of(value.begin(), value.end(),
                     [](const Json& item) { return item.is_structured(); });
    flat ? writer.beginLineArray() : writer.beginArray();
    for (const Json& item : value) writeThrough(writer, item);
    writer.endArray();
  } else if (value.is_string()) {
    // Unsigned is asked first because 18446744073709551615 does not fit int64_t. The last branch
    // reads whatever is left as signed, so documents passed here must hold no booleans, nulls or
    // fractions.
    writer.string(value.get_ref<const std::string&>());
  } else if (value.is_number_unsigned()) {
    writer.number(value.get<uint64_t>());
  } else {
    writer.number(value.get<int64_t>());
  }
}

TEST(JsonTest, WriterPrintsWhatPrintJsonPrintsOfTheSameDocument) {
  const char* const documents[] = {
      "{}",
      "[]",
      R"({"a": 1, "b": [-2, "0x0F"], "c": [], "d": {"e": "x"}, "f": {},
          "g": [{"h": 3}, [3]]})",
      R"([[], {}, [[]], [{"a": []}]])",
      R"({"records": [{"n": 18446744073709551615, "m": -9223372036854775808,
          "attributes": [{"cell": {"w": [0, -1, 2, 3], "t": "\u0001\""}}]},
          {"attributes": []}]})",
      R"({"text": "caf\u00e9 \ud83d\ude00 tab\t", "deep": {"a": {"b": {}}}})",
  };
  for (const char* text : documents) {
    SCOPED_TRACE(text);
    const Json document = Json::parse(text);
    std::string written;
    JsonWriter writer(written);
    writeThrough(writer, document);
    writer.finish();
    EXPECT_EQ(printJson(document), written);
  }
}

TEST(JsonTest, ReadsBackTheUnitsOfWellFormedText) {
  const std::u16string units = u"\u00E9\u65E5\U0001F600\x01\"";
  Json document;
  std::string error;
  ASSERT_TRUE(parseJson(printJson(Json::array({jsonTextFromUtf16(units)})),
                        document, error))
      << error;
  EXPECT_EQ(units,
            utf16FromJsonText(document[0].get_ref<const std::string&>()));
}

TEST(JsonTest, ParseFailureNamesTheLine) {
  Json document;
  std::string error;
  // The value is missing before the brace on the second line. The library's own message prefix
  // must not reach the caller.
  EXPECT_FALSE(parseJson("{\n  \"a\": }", document, error));
  EXPECT_NE(std::string::npos, error.find("line 2")) << error;
  EXPECT_EQ(std::string::npos, error.find("json.exception")) << error;
}

struct Utf8Row {
  const char* label;
  std::string_view bytes;
  char32_t code;
  // Bytes the sequence takes up, also when invalid: E2 82 at the end takes 2, but E2 41 takes 1,
  // leaving the 'A' to be read next.
  size_t length;
  bool valid;
};

TEST(JsonTest, Utf8SequencesReadAsTheStandardFormsSay) {
  // ED A0 80 gives D000 + 800 = D800 and counts as valid here, although strict UTF-8 excludes
  // surrogates.
  const Utf8Row rows[] = {
      {"ASCII", "A", U'A', 1, true},
      {"two bytes", "\xC3\xA9", U'\u00E9', 2, true},
      {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3, true},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"a surrogate as it stands", "\xED\xA0\x80", 0xD800, 3, true},
      {"a lone continuation byte", "\x80", 0xFFFD, 1, false},
      {"an overlong form", "\xC0\x80", 0xFFFD, 2, false},
      {"cut by the end", "\xE2\x82", 0xFFFD, 2, false},
      {"cut by an ASCII byte", "\xE2\x41", 0xFFFD, 1, false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 4, false},
      {"no lead byte", "\xFF", 0xFFFD, 1, false},
  };
  for (const Utf8Row& row : rows) {
    SCOPED_TRACE(row.label);
    const Utf8Sequence read = decodeUtf8(row.bytes, 0);
    EXPECT_EQ(row.code, read.code);
    EXPECT_EQ(row.length, read.length);
    EXPECT_EQ(row.valid, read.valid);
  }
}

}  // namespace
