// A small JSON reader and writer for the harness's record dumps. Strings are
// kept as UTF-16 units so that any style name, lone surrogates included,
// survives a dump and a pack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  // Numbers are integers; fractions and exponents are not used by the dumps
  // and are refused by the reader.
  int64_t number = 0;
  std::u16string text;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;

  // The member named key, or null.
  const JsonValue* find(std::string_view key) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// Parses one JSON document. On failure returns false and describes the
// fault, with its byte offset, in error.
bool parseJson(std::string_view source, JsonValue& value, std::string& error);

// Builds indented JSON text: objects one member per line, arrays of numbers
// on one line.
class JsonWriter {
 public:
  void beginObject();
  void endObject();
  // An array on one line suits short lists of numbers.
  void beginArray(bool oneLine = false);
  void endArray();
  // Starts a member of the current object; the value must follow.
  void key(std::string_view name);
  void number(int64_t value);
  // A number written as a hex string, "0x" and digits zero-padded to width.
  void hex(uint64_t value, int digits);
  void string(std::u16string_view units);
  void asciiString(std::string_view text);

  const std::string& text() const { return out; }

 private:
  void beforeValue();
  void newline();
  void appendString(std::u16string_view units);

  std::string out;
  struct Container {
    bool hasValues = false;
    bool oneLine = false;
  };
  std::vector<Container> open;
  bool afterKey = false;
};

// UTF-16 units from UTF-8 text (invalid bytes become U+FFFD).
std::u16string utf8ToUtf16(std::string_view text);
// UTF-8 from UTF-16 units; lone surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);
