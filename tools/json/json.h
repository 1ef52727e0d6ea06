// JSON documents of the harness: read with nlohmann-json and printed in the
// layout the harness's record dumps keep, which nlohmann's own dump cannot
// give (short arrays on one line, control characters as \u escapes).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// Objects keep their members in the order they were added or read.
using Json = nlohmann::ordered_json;

// Parses one JSON document. On failure returns false and describes the
// fault, with its line and column, in error.
bool parseJson(std::string_view text, Json& document, std::string& error);

// The document as text: objects one member per line, indented by two spaces
// a level; arrays that hold no object or array on one line; a newline after
// the last bracket. In strings, control characters, DEL and surrogates kept
// by jsonTextFromUtf16 become \u escapes; other text stays UTF-8.
std::string printJson(const Json& document);
// The value as printJson prints it inside a document at depth levels of
// nesting (its inner lines indented for that depth), with no newline after
// it, so that a large document can be printed a piece at a time.
std::string printJsonAt(const Json& value, int depth);

// Prints a document straight into text, in printJson's layout, without a
// Json value of it: for large dumps whose tree would cost more than the
// text. The caller opens and closes each object and array in turn, names
// each member of an object before its value, and says of an array whether
// it holds objects or arrays (one item a line) or not (all on one line).
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out(out) {}

  void beginObject();
  void endObject();
  // An array of objects or arrays, one item a line.
  void beginArray();
  // An array of strings and numbers, on one line.
  void beginLineArray();
  void endArray();
  // The name of the object member whose value comes next.
  void key(std::string_view name);
  void string(std::string_view text);
  void number(uint64_t value);
  void number(int64_t value);
  // The newline printJson puts after a document's last bracket.
  void finish() { out.push_back('\n'); }

 private:
  struct Level {
    bool isObject;
    bool oneLine;
    bool empty;
  };
  void beforeValue();
  void open(char bracket, bool isObject, bool oneLine);
  void close(char bracket);

  std::string& out;
  std::vector<Level> levels;
};

// JSON string text from UTF-16 units. A lone surrogate, which UTF-8 cannot
// hold, is kept in its three-byte form for printJson to escape.
std::string jsonTextFromUtf16(std::u16string_view units);
// UTF-16 units from the UTF-8 of a parsed JSON string.
std::u16string utf16FromJsonText(std::string_view text);
