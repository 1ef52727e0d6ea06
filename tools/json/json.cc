// Reading JSON through nlohmann-json, and the printer of the dump layout.
#include "json/json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "json/utf8.h"

namespace {

// Turns strings between UTF-16 units and UTF-8, and prints a document in the dump layout.
// printJson hands the root to printValue, which calls itself for nested items and sends strings
// and keys to appendString. appendString and utf16FromJsonText share decodeUtf8; because it lets
// three-byte surrogates through, a lone one kept by jsonTextFromUtf16 reaches the printer and
// comes out as an escape.
void appendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
    return;
  }
  code -= 0x10000;
  // For U+1F600 the remainder is 0xF600, which gives the pair D83D DE00.
  out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

// Decodes one UTF-8 sequence at text[at], advancing at; U+FFFD for a bad one.
char32_t decodeUtf8At(std::string_view text, size_t& at) {
  const Utf8Sequence read = decodeUtf8(text, at);
  at += read.length;
  return read.code;
}

void appendEscape(std::string& out, char32_t unit) {
  // Six characters and the NUL fit, as appendString passes no code above FFFF.
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
  out.append(escape);
}

void appendString(std::string& out, std::string_view text) {
  out.push_back('"');
  size_t at = 0;
  while (at < text.size()) {
    // A run of printable ASCII other than the quote and the backslash is
    // copied as it is, in one piece.
    const size_t runStart = at;
    while (at < text.size() && text[at] >= 0x20 && text[at] < 0x7F &&
           text[at] != '"' && text[at] != '\\') {
      ++at;
    }
    if (at != runStart) {
      out.append(text.data() + runStart, at - runStart);
      continue;
    }
    const char c = text[at];
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
      ++at;
      continue;
    }
    const size_t start = at;
    const char32_t code = decodeUtf8At(text, at);
    if (code < 0x20 || code == 0x7F || isHighSurrogate(code) ||
        isLowSurrogate(code)) {
      appendEscape(out, code);
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  out.push_back('"');
}

void newline(std::string& out, int depth) {
  out.push_back('\n');
  out.append(2 * static_cast<size_t>(depth), ' ');
}

void printValue(std::string& out, const Json& value, int depth) {
  if (value.is_string()) {
    appendString(out, value.get_ref<const std::string&>());
    return;
  }
  if (!value.is_structured()) {
    out.append(value.dump());
    return;
  }
  const bool isObject = value.is_object();
  out.push_back(isObject ? '{' : '[');
  // An empty array counts as one line too and prints as [].
  const bool oneLine = !isObject && std::none_of(value.begin(), value.end(),
                                                 [](const Json& item) {
                                                   return item.is_structured();
                                                 });
  bool first = true;
  // An explicit iterator is needed because key() belongs to it, not to the item.
  for (auto item = value.begin(); item != value.end(); ++item) {
    if (!first) out.push_back(',');
    first = false;
    if (oneLine) {
      if (item != value.begin()) out.push_back(' ');
    } else {
      newline(out, depth + 1);
    }
    if (isObject) {
      appendString(out, item.key());
      out.append(": ");
    }
    printValue(out, *item, depth + 1);
  }
  // An empty object skips this and prints as {}.
  if (!value.empty() && !oneLine) newline(out, depth);
  out.push_back(isObject ? '}' : ']');
}

}  // namespace

bool parseJson(std::string_view text, Json& document, std::string& error) {
  // nlohmann reports a parse error only by throwing; it turns into the
  // harness's message here.
  try {
    document = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& failure) {
    // The view points into the exception's own text, so error must take its copy before the
    // handler ends.
    const std::string_view what = failure.what();
    const size_t prefixEnd = what.find("] ");
    error =
        prefixEnd == std::string_view::npos ? what : what.substr(prefixEnd + 2);
    return false;
  }
  return true;
}

std::string printJson(const Json& document) {
  std::string out;
  printValue(out, document, 0);
  if (document.is_structured()) out.push_back('\n');
  return out;
}

std::string printJsonAt(const Json& value, int depth) {
  std::string out;
  printValue(out, value, depth);
  return out;
}

void JsonWriter::beforeValue() {
  if (levels.empty() || levels.back().isObject) return;  // after its key
  Level& level = levels.back();
  if (!level.empty) out.push_back(',');
  if (level.oneLine) {
    if (!level.empty) out.push_back(' ');
  } else {
    newline(out, static_cast<int>(levels.size()));
  }
  level.empty = false;
}

void JsonWriter::open(char bracket, bool isObject, bool oneLine) {
  beforeValue();
  out.push_back(bracket);
  levels.push_back({isObject, oneLine, true});
}

void JsonWriter::close(char bracket) {
  const Level level = levels.back();
  levels.pop_back();
  if (!level.empty && !level.oneLine) {
    newline(out, static_cast<int>(levels.size()));
  }
  out.push_back(bracket);
}

void JsonWriter::beginObject() { open('{', true, false); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('[', false, false); }
void JsonWriter::beginLineArray() { open('[', false, true); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::key(std::string_view name) {
  Level& level = levels.back();
  if (!level.empty) out.push_back(',');
  level.empty = false;
  newline(out, static_cast<int>(levels.size()));
  appendString(out, name);
  out.append(": ");
}

void JsonWriter::string(std::string_view text) {
  beforeValue();
  appendString(out, text);
}

void JsonWriter::number(uint64_t value) {
  beforeValue();
  out.append(std::to_string(value));
}

void JsonWriter::number(int64_t value) {
  beforeValue();
  out.append(std::to_string(value));
}

std::string jsonTextFromUtf16(std::u16string_view units) {
  std::string out;
  for (size_t at = 0; at < units.size(); ++at) {
    char32_t code = units[at];
    // A surrogate without its partner goes to appendUtf8 on its own.
    if (isHighSurrogate(code) && at + 1 < units.size() &&
        isLowSurrogate(units[at + 1])) {
      code = combineSurrogates(code, units[++at]);
    }
    appendUtf8(out, code);
  }
  return out;
}

std::u16string utf16FromJsonText(std::string_view text) {
  std::u16string out;
  size_t at = 0;
  while (at < text.size()) appendUtf16(out, decodeUtf8At(text, at));
  return out;
}
