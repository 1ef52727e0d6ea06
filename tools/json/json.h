// JSON documents of the harness: read with nlohmann-json and printed in the
// layout the harness's record dumps keep, which nlohmann's own dump cannot
// give (short arrays on one line, control characters as \u escapes).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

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

// JSON string text from UTF-16 units. A lone surrogate, which UTF-8 cannot
// hold, is kept in its three-byte form for printJson to escape.
std::string jsonTextFromUtf16(std::u16string_view units);
// UTF-16 units from the UTF-8 of a parsed JSON string.
std::u16string utf16FromJsonText(std::string_view text);
