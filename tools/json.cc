// JSON for the harness: a depth-limited recursive reader and a writer.
#include "json.h"

#include <cstdio>

namespace {

// Deeper documents are refused rather than risking the stack.
constexpr int kMaxDepth = 64;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Each further byte carries six bits: U+20AC becomes E2 82 AC. Surrogates are not checked here, so
// callers must deal with lone ones first.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

void appendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
    return;
  }
  // The 20 bits left are split in halves: U+1F600 leaves F600, which gives D83D and DE00.
  code -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

// Decodes one UTF-8 sequence at text[at], advancing at; U+FFFD for a bad one.
char32_t decodeUtf8(std::string_view text, size_t& at) {
  // The caller must make sure that at is inside text. At least this byte is consumed, so decoding
  // loops always advance.
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code = 0;
  // The smallest code that needs this length. It exposes overlong forms: C0 80 decodes to 0, below
  // 0x80, and is refused.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size()) return 0xFFFD;
    const auto next = static_cast<unsigned char>(text[at]);
    // The offending byte is not consumed and starts the next sequence: E2 41 yields U+FFFD and
    // then "A".
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (next & 0x3F);
    ++at;
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0xFFFD;
  }
  return code;
}

// Recursive descent over one shared cursor, at. The parse methods for a given kind start on its
// first character and, on success, stop just past its last. A false result is passed straight up,
// so the error text from the first failure survives. Source and error are held by reference and
// must outlive the parser.
class Parser {
 public:
  Parser(std::string_view source, std::string& error)
      : source(source), error(error) {}

  bool parseDocument(JsonValue& value) {
    if (!parseValue(value, 0)) return false;
    skipSpace();
    if (at != source.size()) return fail("text after the document");
    return true;
  }

 private:
  bool fail(const char* what) {
    error = std::string(what) + " at byte " + std::to_string(at);
    return false;
  }

  void skipSpace() {
    while (at < source.size() && (source[at] == ' ' || source[at] == '\t' ||
                                  source[at] == '\n' || source[at] == '\r')) {
      ++at;
    }
  }

  bool consume(std::string_view word) {
    // substr accepts at == source.size() and gives an empty view, so no end check is needed. On a
    // mismatch the cursor stays put.
    if (source.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }

  bool parseValue(JsonValue& value, int depth) {
    // The root has depth 0, so a value at depth 64 is still read and one at 65 is refused.
    if (depth > kMaxDepth) return fail("nesting too deep");
    skipSpace();
    if (at >= source.size()) return fail("unexpected end");
    const char c = source[at];
    if (c == '{') return parseObject(value, depth);
    if (c == '[') return parseArray(value, depth);
    if (c == '"') {
      value.kind = JsonValue::Kind::String;
      return parseString(value.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(value);
    if (consume("true")) {
      value.kind = JsonValue::Kind::Bool;
      value.boolean = true;
      return true;
    }
    if (consume("false")) {
      value.kind = JsonValue::Kind::Bool;
      value.boolean = false;
      return true;
    }
    if (consume("null")) {
      value.kind = JsonValue::Kind::Null;
      return true;
    }
    return fail("unexpected character");
  }

  bool parseNumber(JsonValue& value) {
    const bool negative = source[at] == '-';
    if (negative) ++at;
    if (at >= source.size() || source[at] < '0' || source[at] > '9') {
      return fail("bad number");
    }
    // Magnitudes up to 2^63 are enough for every field of the dumps.
    uint64_t magnitude = 0;
    while (at < source.size() && source[at] >= '0' && source[at] <= '9') {
      const uint64_t digit = static_cast<uint64_t>(source[at] - '0');
      // Checked before multiplying so the product cannot wrap: the largest magnitude let through
      // is 922337203685477580, and ten times that plus 9 still fits in 64 unsigned bits.
      if (magnitude > (uint64_t{1} << 63) / 10) return fail("number too large");
      magnitude = magnitude * 10 + digit;
      ++at;
    }
    // The limit is 2^63 after a minus sign and 2^63 - 1 without one, which is the exact range of
    // int64_t.
    if (magnitude > (uint64_t{1} << 63) - (negative ? 0 : 1)) {
      return fail("number too large");
    }
    if (at < source.size() &&
        (source[at] == '.' || source[at] == 'e' || source[at] == 'E')) {
      return fail("only integers are supported");
    }
    value.kind = JsonValue::Kind::Number;
    // Negated while unsigned, because 2^63 has no positive int64_t counterpart; the conversion
    // then yields the smallest int64_t.
    value.number = negative ? static_cast<int64_t>(0 - magnitude)
                            : static_cast<int64_t>(magnitude);
    return true;
  }

  bool parseHex4(char32_t& unit) {
    // The cursor never passes the end, so the subtraction cannot wrap.
    if (source.size() - at < 4) return fail("short \\u escape");
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = source[at++];
      // Makes room for the next digit, most significant first: "20AC" runs through 2, 20, 20A and
      // 20AC.
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<char32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<char32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<char32_t>(c - 'A' + 10);
      } else {
        return fail("bad \\u escape");
      }
    }
    return true;
  }

  bool parseString(std::u16string& out) {
    ++at;  // the opening quote
    out.clear();
    for (;;) {
      if (at >= source.size()) return fail("unterminated string");
      const char c = source[at];
      if (c == '"') {
        ++at;
        return true;
      }
      // The cast matters where char is signed: the bytes of a multi-byte character would be
      // negative there and pass for control characters.
      if (static_cast<unsigned char>(c) < 0x20) {
        return fail("control character in string");
      }
      if (c != '\\') {
        // Malformed UTF-8 does not fail the parse; it enters the string as U+FFFD.
        appendUtf16(out, decodeUtf8(source, at));
        continue;
      }
      ++at;
      if (at >= source.size()) return fail("unterminated escape");
      const char escape = source[at++];
      switch (escape) {
        case '"':
          out.push_back(u'"');
          break;
        case '\\':
          out.push_back(u'\\');
          break;
        case '/':
          out.push_back(u'/');
          break;
        case 'b':
          out.push_back(u'\b');
          break;
        case 'f':
          out.push_back(u'\f');
          break;
        case 'n':
          out.push_back(u'\n');
          break;
        case 'r':
          out.push_back(u'\r');
          break;
        case 't':
          out.push_back(u'\t');
          break;
        case 'u': {
          // Units are kept as written, so lone surrogates stay too.
          char32_t unit = 0;
          if (!parseHex4(unit)) return false;
          out.push_back(static_cast<char16_t>(unit));
          break;
        }
        default:
          return fail("bad escape");
      }
    }
  }

  bool parseArray(JsonValue& value, int depth) {
    ++at;
    value.kind = JsonValue::Kind::Array;
    skipSpace();
    // An empty array is recognised only here. After a comma a value is required, so "[1,]" fails.
    if (consume("]")) return true;
    for (;;) {
      // Parsed in place. The recursive call grows only the item's own containers, so this
      // reference holds until the next round adds an element.
      JsonValue& item = value.items.emplace_back();
      if (!parseValue(item, depth + 1)) return false;
      skipSpace();
      if (consume("]")) return true;
      if (!consume(",")) return fail("expected , or ]");
    }
  }

  bool parseObject(JsonValue& value, int depth) {
    ++at;
    value.kind = JsonValue::Kind::Object;
    skipSpace();
    if (consume("}")) return true;
    for (;;) {
      skipSpace();
      if (at >= source.size() || source[at] != '"') {
        return fail("expected a member name");
      }
      std::u16string name;
      if (!parseString(name)) return false;
      skipSpace();
      if (!consume(":")) return fail("expected :");
      // Repeated names are not merged: each gets its own entry, in document order.
      JsonMember& member = value.members.emplace_back();
      member.name = utf16ToUtf8(name);
      if (!parseValue(member.value, depth + 1)) return false;
      skipSpace();
      if (consume("}")) return true;
      if (!consume(",")) return fail("expected , or }");
    }
  }

  std::string_view source;
  std::string& error;
  size_t at = 0;
};

}  // namespace

// Returns the first of several members with the same name. The pointer leads into this value and
// lasts only as long as its member list is unchanged.
const JsonValue* JsonValue::find(std::string_view key) const {
  for (const JsonMember& member : members) {
    if (member.name == key) return &member.value;
  }
  return nullptr;
}

bool parseJson(std::string_view source, JsonValue& value, std::string& error) {
  // Cleared first, as the parser appends to items and members. After a failure the value may hold
  // the part read so far.
  value = JsonValue{};
  return Parser(source, error).parseDocument(value);
}

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  size_t at = 0;
  while (at < text.size()) appendUtf16(out, decodeUtf8(text, at));
  return out;
}

std::string utf16ToUtf8(std::u16string_view units) {
  std::string out;
  for (size_t at = 0; at < units.size(); ++at) {
    char32_t code = units[at];
    if (isHighSurrogate(code) && at + 1 < units.size() &&
        isLowSurrogate(units[at + 1])) {
      // Reverses the split: D83D DE00 gives 10000 + F400 + 200 = 1F600 in hex. The increment skips
      // the low half.
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++at] - 0xDC00);
    } else if (isHighSurrogate(code) || isLowSurrogate(code)) {
      // A lone surrogate has no UTF-8 form, so this conversion loses it.
      code = 0xFFFD;
    }
    appendUtf8(out, code);
  }
  return out;
}

// Indents two spaces for each open container, so the end methods pop theirs first to line the
// bracket up with its parent.
void JsonWriter::newline() {
  out.push_back('\n');
  out.append(2 * open.size(), ' ');
}

// Must run before each key or value is written, as it places the comma and line break and marks
// the container as used. A value right after its key gets neither, since the key already took that
// step.
void JsonWriter::beforeValue() {
  if (afterKey) {
    afterKey = false;
    return;
  }
  if (open.empty()) return;
  Container& container = open.back();
  if (container.hasValues) out.push_back(',');
  container.hasValues = true;
  if (container.oneLine) {
    // The last character is a comma only from the second element on, so the output reads [1, 2]
    // without a space after the bracket.
    if (out.back() == ',') out.push_back(' ');
  } else {
    newline();
  }
}

void JsonWriter::beginObject() {
  beforeValue();
  out.push_back('{');
  open.push_back(Container{});
}

// Needs an open container, since back() on an empty stack is undefined. An object without members
// stays "{}" on one line.
void JsonWriter::endObject() {
  const bool hadValues = open.back().hasValues;
  open.pop_back();
  if (hadValues) newline();
  out.push_back('}');
  // Closing the outermost container ends the text with a line break.
  if (open.empty()) out.push_back('\n');
}

void JsonWriter::beginArray(bool oneLine) {
  beforeValue();
  out.push_back('[');
  open.push_back(Container{false, oneLine});
}

void JsonWriter::endArray() {
  const Container container = open.back();
  open.pop_back();
  if (container.hasValues && !container.oneLine) newline();
  out.push_back(']');
  if (open.empty()) out.push_back('\n');
}

void JsonWriter::key(std::string_view name) {
  beforeValue();
  // Widens char by char without decoding, so names must be ASCII.
  appendString(std::u16string(name.begin(), name.end()));
  out.append(": ");
  afterKey = true;
}

void JsonWriter::number(int64_t value) {
  beforeValue();
  out.append(std::to_string(value));
}

// Written as a quoted string, since JSON has no hex numbers. The digits argument is a minimum
// width: 255 with 4 gives "0x00FF". With 16 digits the text takes 20 characters and a NUL, which
// fits the buffer.
void JsonWriter::hex(uint64_t value, int digits) {
  beforeValue();
  char text[24];
  std::snprintf(text, sizeof text, "\"0x%0*llX\"", digits,
                static_cast<unsigned long long>(value));
  out.append(text);
}

void JsonWriter::string(std::u16string_view units) {
  beforeValue();
  appendString(units);
}

// Writes readable UTF-8 but escapes what would break the string or be lost, so parseString gets
// the same units back.
void JsonWriter::appendString(std::u16string_view units) {
  out.push_back('"');
  for (size_t at = 0; at < units.size(); ++at) {
    const char16_t unit = units[at];
    if (unit == u'"' || unit == u'\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(unit));
    } else if (unit < 0x20 || unit == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", unsigned{unit});
      out.append(escape);
    } else if (isHighSurrogate(unit) && at + 1 < units.size() &&
               isLowSurrogate(units[at + 1])) {
      // Both halves go through the conversion together, as a pair forms one four-byte sequence.
      out.append(utf16ToUtf8(units.substr(at, 2)));
      ++at;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      char escape[8];
      // Kept as an escape, where utf16ToUtf8 would replace the lone surrogate with U+FFFD.
      std::snprintf(escape, sizeof escape, "\\u%04X", unsigned{unit});
      out.append(escape);
    } else {
      appendUtf8(out, unit);
    }
  }
  out.push_back('"');
}

// Each char becomes one unit without UTF-8 decoding; text that may hold other characters belongs
// in string().
void JsonWriter::asciiString(std::string_view text) {
  string(std::u16string(text.begin(), text.end()));
}
