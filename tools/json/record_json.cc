// Field tables of the style record and the cell record, and the JSON dump
// and reading built on them.
#include "json/record_json.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/attribute_entries.h"
#include "json/json.h"
#include "record/record_format.h"

namespace {

// Converts a result block of packed style records to JSON and reads such JSON back into
// HostBlockStyle values. Both directions use the same Field tables, so a field's place, width and
// notation are stated once. dumpResultBlock checks a record's bounds before dumpFields, recordName
// and dumpEntries turn its fixed part, name and attribute entries into members. In the other
// direction readRecord starts from a default record, storeField overwrites the fields the JSON
// names, and readEntry rebuilds entries as bytes. Reading stops at the first failure, with error
// set.
enum class Format {
  Unsigned,
  Signed,
  Hex,    // a number shown as a hex string
  Bytes,  // reserved bytes as a hex byte string
  Text8,  // 8-bit text, NUL-padded: one JSON unit per byte
  Text16  // UTF-16 text, NUL-padded
};

// Tells where one member of a packed structure lies and how JSON shows it. For Bytes, Text8 and
// Text16 the whole field is one JSON string, whatever its count; for the number formats a count
// above 1 makes an array.
struct Field {
  const char* name;
  size_t offset;
  size_t width;  // bytes of one element
  size_t count;  // elements; arrays of numbers when above 1
  Format format;
};

// The order of the rows is also the order of the members in the dump. A field added to StyleRecord
// needs its row at the matching place, or the tiles check below stops the build.
constexpr Field kRecordFields[] = {
    {"entrySize", offsetof(StyleRecord, entrySize), 4, 1, Format::Unsigned},
    {"styleKind", offsetof(StyleRecord, styleKind), 2, 1, Format::Unsigned},
    {"reserved1", offsetof(StyleRecord, reserved1), 1, 2, Format::Bytes},
    {"parentIndex", offsetof(StyleRecord, parentIndex), 2, 1, Format::Signed},
    {"fontSize", offsetof(StyleRecord, fontSize), 2, 1, Format::Signed},
    {"reserved2", offsetof(StyleRecord, reserved2), 1, 6, Format::Bytes},
    {"fontWeight", offsetof(StyleRecord, fontWeight), 2, 1, Format::Unsigned},
    {"italic", offsetof(StyleRecord, italic), 1, 1, Format::Unsigned},
    {"underline", offsetof(StyleRecord, underline), 1, 1, Format::Unsigned},
    {"strikeout", offsetof(StyleRecord, strikeout), 1, 1, Format::Unsigned},
    {"reserved3", offsetof(StyleRecord, reserved3), 1, 5, Format::Bytes},
    {"fontName", offsetof(StyleRecord, fontName), 1, 32, Format::Text8},
    {"reserved4", offsetof(StyleRecord, reserved4), 1, 16, Format::Bytes},
    {"fontNameW", offsetof(StyleRecord, fontNameW), 2, 32, Format::Text16},
    {"reserved5", offsetof(StyleRecord, reserved5), 1, 2, Format::Bytes},
    {"textColor", offsetof(StyleRecord, textColor), 4, 1, Format::Hex},
    {"backColor", offsetof(StyleRecord, backColor), 4, 1, Format::Hex},
    {"paraFlags", offsetof(StyleRecord, paraFlags), 2, 1, Format::Hex},
    {"leftIndent", offsetof(StyleRecord, leftIndent), 2, 1, Format::Signed},
    {"rightIndent", offsetof(StyleRecord, rightIndent), 2, 1, Format::Signed},
    {"firstLineIndent", offsetof(StyleRecord, firstLineIndent), 2, 1,
     Format::Signed},
    {"spaceBefore", offsetof(StyleRecord, spaceBefore), 2, 1, Format::Signed},
    {"spaceAfter", offsetof(StyleRecord, spaceAfter), 2, 1, Format::Signed},
    {"lineSpacing", offsetof(StyleRecord, lineSpacing), 2, 1, Format::Hex},
    {"borderFlags", offsetof(StyleRecord, borderFlags), 2, 1, Format::Hex},
    {"borderWidth", offsetof(StyleRecord, borderWidth), 2, 1, Format::Unsigned},
    {"borderDistance", offsetof(StyleRecord, borderDistance), 2, 1,
     Format::Unsigned},
    {"reserved6", offsetof(StyleRecord, reserved6), 1, 42, Format::Bytes},
    {"listType", offsetof(StyleRecord, listType), 2, 1, Format::Unsigned},
    {"listParamA", offsetof(StyleRecord, listParamA), 2, 1, Format::Unsigned},
    {"listParamB", offsetof(StyleRecord, listParamB), 1, 1, Format::Unsigned},
    {"listParamC", offsetof(StyleRecord, listParamC), 2, 1, Format::Unsigned},
    {"listParamD", offsetof(StyleRecord, listParamD), 2, 1, Format::Unsigned},
    {"listParamE", offsetof(StyleRecord, listParamE), 2, 1, Format::Unsigned},
    {"listParamF", offsetof(StyleRecord, listParamF), 2, 1, Format::Unsigned},
    {"reserved7", offsetof(StyleRecord, reserved7), 1, 1, Format::Bytes},
    {"listParamG", offsetof(StyleRecord, listParamG), 2, 1, Format::Signed},
    {"reserved8", offsetof(StyleRecord, reserved8), 1, 4, Format::Bytes},
    {"bulletChar", offsetof(StyleRecord, bulletChar), 2, 1, Format::Hex},
    {"reserved9", offsetof(StyleRecord, reserved9), 1, 2, Format::Bytes},
    {"borderColor", offsetof(StyleRecord, borderColor), 4, 1, Format::Hex},
    {"shadingColor", offsetof(StyleRecord, shadingColor), 4, 1, Format::Hex},
    {"reserved10", offsetof(StyleRecord, reserved10), 1, 2, Format::Bytes},
    {"nameSize", offsetof(StyleRecord, nameSize), 2, 1, Format::Unsigned},
    {"charMask", offsetof(StyleRecord, charMask), 4, 1, Format::Hex},
    {"paraMask", offsetof(StyleRecord, paraMask), 4, 1, Format::Hex},
    {"reserved11", offsetof(StyleRecord, reserved11), 1, 18, Format::Bytes},
};

// The rows with count 4 become arrays: cellPadding four numbers, cellBorderColor four hex strings.
constexpr Field kCellFields[] = {
    {"cellBorderWidth", offsetof(CellRecord, cellBorderWidth), 2, 4,
     Format::Signed},
    {"cellPadding", offsetof(CellRecord, cellPadding), 2, 4, Format::Signed},
    {"cellBackColor", offsetof(CellRecord, cellBackColor), 4, 1, Format::Hex},
    {"cellVAlign", offsetof(CellRecord, cellVAlign), 1, 1, Format::Unsigned},
    {"reserved1", offsetof(CellRecord, reserved1), 1, 11, Format::Bytes},
    {"cellBorderColor", offsetof(CellRecord, cellBorderColor), 4, 4,
     Format::Hex},
    {"reserved2", offsetof(CellRecord, reserved2), 1, 32, Format::Bytes},
    {"cellMask", offsetof(CellRecord, cellMask), 4, 1, Format::Hex},
};

// True when the fields cover the structure's bytes in order, without gaps.
template <size_t N>
constexpr bool tiles(const Field (&fields)[N], size_t structSize) {
  // The offset the next row must have. In kRecordFields, entrySize takes it from 0 to 4, styleKind
  // to 6 and reserved1 to 8, where parentIndex has to start.
  size_t next = 0;
  for (const Field& field : fields) {
    if (field.offset != next) return false;
    next += field.width * field.count;
  }
  return next == structSize;
}
// Because of these checks, padding inside a structure or a reserved field without a row fails the
// build instead of silently missing from the dump.
static_assert(tiles(kRecordFields, sizeof(StyleRecord)), "record fields");
static_assert(tiles(kCellFields, sizeof(CellRecord)), "cell fields");

// Attribute entry: attrSize (4), attrId (4), attrValue (4), payloadType (4),
// then the payload.
constexpr size_t kEntryHeadSize = sizeof(AttributeEntry);
constexpr size_t kRecordSize = sizeof(StyleRecord);
constexpr size_t kNameSizeOffset = offsetof(StyleRecord, nameSize);

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of bytes matters: 34 12 gives 0x1234. width may be at most 8, and the caller must know that many
// bytes are there.
uint64_t readLittle(const uint8_t* bytes, size_t width) {
  uint64_t value = 0;
  for (size_t at = 0; at < width; ++at) {
    // The byte is widened before the shift, since shifting a plain int by 32 or more is undefined.
    value |= uint64_t{bytes[at]} << (8 * at);
  }
  return value;
}

// The inverse of readLittle. Bits above width are dropped, which is why storeNumber checks the
// range first. A negative number arrives in two's complement, so -2 in two bytes is stored as FE
// FF.
void writeLittle(uint8_t* bytes, size_t width, uint64_t value) {
  for (size_t at = 0; at < width; ++at) {
    bytes[at] = static_cast<uint8_t>(value >> (8 * at));
  }
}

// Flipping the sign bit and then subtracting it carries the sign upward. With width 2, 0xFFFF
// becomes 0x7FFF and then -1, while 5 becomes 0x8005 and then 5 again. value must have no bits
// above width, which holds for what readLittle returns.
int64_t signExtend(uint64_t value, size_t width) {
  const uint64_t signBit = uint64_t{1} << (8 * width - 1);
  return static_cast<int64_t>((value ^ signBit) - signBit);
}

// Gives two upper-case digits per byte with nothing between them, the form storeHexBytes reads:
// the bytes 0A 1F become "0A1F".
std::string hexBytes(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t at = 0; at < count; ++at) {
    text.push_back(kDigits[bytes[at] >> 4]);
    text.push_back(kDigits[bytes[at] & 0xF]);
  }
  return text;
}

void dumpNumber(JsonWriter& out, const uint8_t* bytes, const Field& field) {
  const uint64_t value = readLittle(bytes, field.width);
  if (field.format == Format::Hex) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX",
                  static_cast<int>(2 * field.width),
                  static_cast<unsigned long long>(value));
    out.string(text);
  } else if (field.format == Format::Signed) {
    out.number(signExtend(value, field.width));
  } else {
    out.number(value);
  }
}

// Units of NUL-padded text up to its last non-NUL unit, so that nothing
// is lost when the text is read back.
std::u16string paddedText(const uint8_t* bytes, const Field& field) {
  // Only NULs at the end go: the units A, 0, B, 0, 0 leave A, 0, B.
  std::u16string units;
  for (size_t at = 0; at < field.count; ++at) {
    units.push_back(static_cast<char16_t>(
        readLittle(bytes + at * field.width, field.width)));
  }
  while (!units.empty() && units.back() == 0) units.pop_back();
  return units;
}

template <size_t N>
void dumpFields(JsonWriter& out, const uint8_t* base,
                const Field (&fields)[N]) {
  for (const Field& field : fields) {
    const uint8_t* bytes = base + field.offset;
    out.key(field.name);
    switch (field.format) {
      case Format::Bytes:
        out.string(hexBytes(bytes, field.count));
        break;
      case Format::Text8:
      case Format::Text16:
        out.string(jsonTextFromUtf16(paddedText(bytes, field)));
        break;
      default:
        if (field.count == 1) {
          dumpNumber(out, bytes, field);
          break;
        }
        out.beginLineArray();
        for (size_t at = 0; at < field.count; ++at) {
          dumpNumber(out, bytes + at * field.width, field);
        }
        out.endArray();
    }
  }
}

// Attribute entries from the bytes after the name; what does not parse as an
// entry is shown as trailing bytes.
void dumpEntries(JsonWriter& out, const uint8_t* bytes, size_t size) {
  out.key("attributes");
  out.beginArray();
  size_t readBytes = 0;
  for (const AttributeEntryView& entry :
       readAttributeEntries({bytes, size}, readBytes)) {
    out.beginObject();
    out.key("attrSize");
    out.number(uint64_t{entry.head.attrSize});
    out.key("attrId");
    out.number(uint64_t{entry.head.attrId});
    out.key("attrValue");
    out.number(uint64_t{entry.head.attrValue});
    out.key("payloadType");
    out.number(uint64_t{entry.head.payloadType});
    switch (entry.form) {
      case AttributeEntryForm::Byte:
      case AttributeEntryForm::Int32:
        out.key("payload");
        out.number(int64_t{entry.number()});
        break;
      case AttributeEntryForm::Cell:
        out.key("cell");
        out.beginObject();
        dumpFields(out, entry.payload.data(), kCellFields);
        out.endObject();
        break;
      case AttributeEntryForm::Value:
      case AttributeEntryForm::Other:
        if (!entry.payload.empty()) {
          out.key("payloadBytes");
          out.string(hexBytes(entry.payload.data(), entry.payload.size()));
        }
        break;
    }
    out.endObject();
  }
  out.endArray();
  if (readBytes < size) {
    out.key("trailingBytes");
    out.string(hexBytes(bytes + readBytes, size - readBytes));
  }
}

// The name as the export reads it: the units before the first NUL.
std::u16string recordName(const uint8_t* record, uint16_t nameSize) {
  // The caller has checked that nameSize bytes follow the record. An odd size is rounded down, so
  // 5 bytes give at most two units.
  std::u16string name;
  for (size_t unit = 0; unit < nameSize / 2u; ++unit) {
    const auto value =
        static_cast<char16_t>(readLittle(record + kRecordSize + 2 * unit, 2));
    if (value == 0) break;
    name.push_back(value);
  }
  return name;
}

// Reading JSON back.

// The value of a hex digit, or -1.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An integer, or a "0x" string of at most 16 hex digits.
bool readInteger(const Json& value, int64_t& number) {
  // Comes before the next test because is_number_integer is true for unsigned numbers as well, and
  // the parser stores non-negative integers as unsigned.
  if (value.is_number_unsigned()) {
    const auto parsed = value.get<uint64_t>();
    if (parsed > static_cast<uint64_t>(INT64_MAX)) return false;
    number = static_cast<int64_t>(parsed);
    return true;
  }
  if (value.is_number_integer()) {
    number = value.get<int64_t>();
    return true;
  }
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  // Sizes 3 to 18 mean one to 16 digits after the prefix, so the shifts below cannot push bits out
  // of parsed.
  if (text.size() < 3 || text.size() > 18 || text[0] != '0' ||
      (text[1] != 'x' && text[1] != 'X')) {
    return false;
  }
  uint64_t parsed = 0;
  for (size_t at = 2; at < text.size(); ++at) {
    const int digit = hexDigitValue(text[at]);
    if (digit < 0) return false;
    parsed = (parsed << 4) | static_cast<uint64_t>(digit);
  }
  // 0x8000000000000000 fits in parsed but not in number; it is refused rather than turned
  // negative.
  if (parsed > static_cast<uint64_t>(INT64_MAX)) return false;
  number = static_cast<int64_t>(parsed);
  return true;
}

// Writes one element, so for an array storeField calls it once per element with bytes moved along.
// Nothing is written when the value is refused.
bool storeNumber(const Json& value, uint8_t* bytes, const Field& field,
                 std::string& error) {
  int64_t number = 0;
  if (!readInteger(value, number)) {
    error = std::string(field.name) + ": expected an integer or a 0x string";
    return false;
  }
  // The upper limit is the unsigned one for signed fields too: with width 2 they take -32768 to
  // 65535, and 65535 stores the same bytes as -1. The shift needs a width below 8; the tables use
  // at most 4.
  const int64_t unsignedLimit = (int64_t{1} << (8 * field.width)) - 1;
  const int64_t signedLowest = -(int64_t{1} << (8 * field.width - 1));
  const int64_t lowest = field.format == Format::Signed ? signedLowest : 0;
  if (number < lowest || number > unsignedLimit) {
    error = std::string(field.name) + ": " + std::to_string(number) +
            " does not fit in " + std::to_string(field.width) + " bytes";
    return false;
  }
  writeLittle(bytes, field.width, static_cast<uint64_t>(number));
  return true;
}

// Bytes given as pairs of hex digits, at most count of them.
bool storeHexBytes(const Json& value, uint8_t* bytes, size_t count,
                   const char* name, std::string& error) {
  // The type test has to come first, since get_ref throws when the value is not a string.
  if (!value.is_string() || value.get_ref<const std::string&>().size() % 2 ||
      value.get_ref<const std::string&>().size() > 2 * count) {
    error = std::string(name) + ": expected at most " + std::to_string(count) +
            " bytes as hex digits";
    return false;
  }
  const std::string& text = value.get_ref<const std::string&>();
  // Fewer than count bytes leave the rest of the field as it was, so in a record the default's
  // remaining bytes stay.
  for (size_t at = 0; at < text.size() / 2; ++at) {
    const int high = hexDigitValue(text[2 * at]);
    const int low = hexDigitValue(text[2 * at + 1]);
    if (high < 0 || low < 0) {
      error = std::string(name) + ": bad hex digit";
      return false;
    }
    bytes[at] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

// Bytes of a member given as hex digits, of any length.
bool readHexBytes(const Json& value, const char* name,
                  std::vector<uint8_t>& bytes, std::string& error) {
  // An odd length is rounded down here and then refused by storeHexBytes: three digits give count
  // 1 and fail its parity test. A value that is not a string gets count 0 and is refused there as
  // well.
  const size_t count =
      value.is_string() ? value.get_ref<const std::string&>().size() / 2 : 0;
  bytes.assign(count, 0);
  return storeHexBytes(value, bytes.data(), count, name, error);
}

// Stores a text and fills the rest of its field with NULs. A text of exactly count units is
// accepted and leaves no closing NUL, which paddedText can read because it goes by count.
bool storeText(const Json& value, uint8_t* bytes, const Field& field,
               std::string& error) {
  const uint64_t maxUnit = field.width == 1 ? 0xFF : 0xFFFF;
  const std::u16string units =
      value.is_string() ? utf16FromJsonText(value.get_ref<const std::string&>())
                        : std::u16string();
  if (!value.is_string() || units.size() > field.count) {
    error = std::string(field.name) + ": expected a text of at most " +
            std::to_string(field.count) + " units";
    return false;
  }
  // Clears what the default record held, so that a short text is not followed by the end of a
  // longer one.
  std::memset(bytes, 0, field.width * field.count);
  for (size_t at = 0; at < units.size(); ++at) {
    // Can fail only for Text8, as a 16-bit unit is at most 0xFFFF. U+20AC, for example, is refused
    // in fontName but fits in fontNameW.
    if (units[at] > maxUnit) {
      error = std::string(field.name) + ": a unit above " +
              std::to_string(maxUnit) + " in 8-bit text";
      return false;
    }
    writeLittle(bytes + at * field.width, field.width, units[at]);
  }
  return true;
}

// Compares names exactly, case included. Null means that the table has no such row; readCell
// reports this at once, while readEntry first tries its other member names.
template <size_t N>
const Field* findField(const Field (&fields)[N], std::string_view name) {
  for (const Field& field : fields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// The counterpart of the switch in dumpFields. A failure can leave the field partly written, for
// instance when the third number of an array is bad, so callers pass the failure on.
bool storeField(const Json& value, uint8_t* base, const Field& field,
                std::string& error) {
  uint8_t* bytes = base + field.offset;
  switch (field.format) {
    case Format::Bytes:
      return storeHexBytes(value, bytes, field.count, field.name, error);
    case Format::Text8:
    case Format::Text16:
      return storeText(value, bytes, field, error);
    default:
      break;
  }
  if (field.count == 1) return storeNumber(value, bytes, field, error);
  // A shorter array is refused rather than filled up: cellPadding needs all four numbers.
  if (!value.is_array() || value.size() != field.count) {
    error = std::string(field.name) + ": expected " +
            std::to_string(field.count) + " numbers";
    return false;
  }
  for (size_t at = 0; at < field.count; ++at) {
    if (!storeNumber(value[at], bytes + at * field.width, field, error)) {
      return false;
    }
  }
  return true;
}

// cell must point at sizeof(CellRecord) bytes. readEntry zeroes them beforehand, so fields the
// JSON leaves out stay 0, cellMask included.
bool readCell(const Json& value, uint8_t* cell, std::string& error) {
  if (!value.is_object()) {
    error = "cell: expected an object";
    return false;
  }
  for (const auto& [name, member] : value.items()) {
    const Field* field = findField(kCellFields, name);
    if (field == nullptr) {
      error = "cell: unknown field " + name;
      return false;
    }
    if (!storeField(member, cell, *field, error)) return false;
  }
  return true;
}

bool readEntry(const Json& value, std::vector<uint8_t>& bytes,
               std::string& error) {
  if (!value.is_object()) {
    error = "attributes: expected objects";
    return false;
  }
  uint8_t head[kEntryHeadSize] = {};
  std::vector<uint8_t> payload;
  int64_t typedPayload = 0;
  bool hasTypedPayload = false;
  constexpr Field kHeadFields[] = {
      {"attrId", 4, 4, 1, Format::Unsigned},
      {"attrValue", 8, 4, 1, Format::Unsigned},
      {"payloadType", 12, 4, 1, Format::Unsigned},
  };
  for (const auto& [name, member] : value.items()) {
    if (name == "attrSize") continue;  // follows from the payload
    if (const Field* field = findField(kHeadFields, name)) {
      if (!storeField(member, head, *field, error)) return false;
    } else if (name == "payload") {
      if (!readInteger(member, typedPayload)) {
        error = "payload: expected an integer";
        return false;
      }
      hasTypedPayload = true;
    } else if (name == "cell") {
      payload.assign(sizeof(CellRecord), 0);
      if (!readCell(member, payload.data(), error)) return false;
    } else if (name == "payloadBytes") {
      if (!readHexBytes(member, "payloadBytes", payload, error)) return false;
    } else {
      error = "attributes: unknown field " + name;
      return false;
    }
  }
  // A typed payload takes the width its type gives.
  if (hasTypedPayload) {
    const uint32_t payloadType =
        static_cast<uint32_t>(readLittle(head + 12, 4));
    const bool isByte = payloadType == attr::kPayloadUint8;
    if ((!isByte && payloadType != attr::kPayloadInt32) ||
        (isByte && (typedPayload < 0 || typedPayload > 0xFF)) ||
        typedPayload < INT32_MIN || typedPayload > INT32_MAX) {
      error = "payload: needs payloadType 3 (32-bit) or 17 (0 to 255)";
      return false;
    }
    payload.assign(isByte ? 1 : 4, 0);
    writeLittle(payload.data(), payload.size(),
                static_cast<uint64_t>(typedPayload));
  }
  writeLittle(head, 4, kEntryHeadSize + payload.size());
  bytes.insert(bytes.end(), head, head + kEntryHeadSize);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return true;
}

// Fills style from one object. Fields the JSON leaves out keep the values of the default record.
// style.trailingBytes is only appended to, so it should come in empty, as it does from
// readRecordsJson.
bool readRecord(const Json& value, HostBlockStyle& style, std::string& error) {
  if (!value.is_object()) {
    error = "expected records as objects";
    return false;
  }
  // The kind is looked up ahead of the other members because it selects the default record, which
  // must be in place before fields are stored over it. An unusable kind counts as 0 here, and the
  // loop below then reports it through storeField.
  uint16_t styleKind = 0;
  if (const auto kind = value.find("styleKind"); kind != value.end()) {
    int64_t number = 0;
    if (readInteger(*kind, number) && number >= 0 && number <= 0xFFFF) {
      styleKind = static_cast<uint16_t>(number);
    }
  }
  style.record = defaultHostRecord(styleKind);
  auto* base = reinterpret_cast<uint8_t*>(&style.record);
  // Members are taken in document order. The dump puts attributes before trailingBytes, so their
  // bytes are joined again in the order they had in the block.
  for (const auto& [name, member] : value.items()) {
    if (name == "name") {
      if (!member.is_string()) {
        error = "name: expected a text";
        return false;
      }
      style.name = utf16FromJsonText(member.get_ref<const std::string&>());
    } else if (name == "attributes") {
      if (!member.is_array()) {
        error = "attributes: expected an array";
        return false;
      }
      for (const Json& entry : member) {
        if (!readEntry(entry, style.trailingBytes, error)) return false;
      }
    } else if (name == "trailingBytes") {
      std::vector<uint8_t> trailing;
      if (!readHexBytes(member, "trailingBytes", trailing, error)) {
        return false;
      }
      style.trailingBytes.insert(style.trailingBytes.end(), trailing.begin(),
                                 trailing.end());
    } else if (const Field* field = findField(kRecordFields, name)) {
      if (!storeField(member, base, *field, error)) return false;
    } else {
      error = "unknown record field " + name;
      return false;
    }
  }
  return true;
}

// The size of the record at offset in a block whose records end at end,
// or 0, with a reason, when it does not fit there.
uint64_t recordSizeAt(const uint8_t* base, uint64_t end, uint64_t offset,
                      uint64_t index, std::string& error) {
  if (offset > end || end - offset < kRecordSize) {
    error = "record " + std::to_string(index) + " runs past the block";
    return 0;
  }
  const uint8_t* record = base + offset;
  const uint64_t entrySize = readLittle(record, 4);
  const auto nameSize =
      static_cast<uint16_t>(readLittle(record + kNameSizeOffset, 2));
  if (entrySize < kRecordSize + nameSize || entrySize > end - offset) {
    error = "record " + std::to_string(index) + " has a bad entrySize";
    return 0;
  }
  return entrySize;
}

// One record of the dump, whose entrySize recordSizeAt has checked.
void dumpRecord(JsonWriter& out, const uint8_t* record) {
  const uint64_t entrySize = readLittle(record, 4);
  const auto nameSize =
      static_cast<uint16_t>(readLittle(record + kNameSizeOffset, 2));
  out.beginObject();
  dumpFields(out, record, kRecordFields);
  out.key("name");
  out.string(jsonTextFromUtf16(recordName(record, nameSize)));
  dumpEntries(out, record + kRecordSize + nameSize,
              static_cast<size_t>(entrySize - kRecordSize - nameSize));
  out.endObject();
}

}  // namespace

std::vector<size_t> resultRecordOffsets(const std::vector<uint8_t>& block) {
  std::vector<size_t> offsets;
  if (block.size() < sizeof(ImportResultHeader)) return offsets;
  const uint8_t* base = block.data();
  const uint64_t end = std::min<uint64_t>(readLittle(base, 4), block.size());
  uint64_t offset = readLittle(base + 4, 4);
  const uint64_t recordCount = readLittle(base + 8, 4);
  std::string error;
  for (uint64_t index = 0; index < recordCount; ++index) {
    const uint64_t entrySize = recordSizeAt(base, end, offset, index, error);
    if (entrySize == 0) break;
    offsets.push_back(static_cast<size_t>(offset));
    offset += entrySize;
  }
  return offsets;
}

std::string dumpResultRecords(const std::vector<uint8_t>& block,
                              const std::vector<size_t>& offsets, size_t first,
                              size_t count) {
  std::string json;
  JsonWriter out(json);
  out.beginArray();
  for (size_t at = first; at < offsets.size() && at - first < count; ++at) {
    dumpRecord(out, block.data() + offsets[at]);
  }
  out.endArray();
  out.finish();
  return json;
}

bool dumpResultBlock(const std::vector<uint8_t>& block, std::string& json,
                     std::string& error) {
  constexpr size_t kHeaderSize = sizeof(ImportResultHeader);
  // The dump is written as it is read: a tree of every record would cost
  // several times the text.
  json.clear();
  JsonWriter out(json);
  out.beginObject();
  if (block.size() < kHeaderSize) {
    out.endObject();
    out.finish();
    error = "the result block is shorter than its header";
    return false;
  }
  const uint8_t* base = block.data();
  const uint64_t blockSize = readLittle(base, 4);
  const uint64_t firstRecordOffset = readLittle(base + 4, 4);
  const uint64_t recordCount = readLittle(base + 8, 4);
  out.key("blockSize");
  out.number(blockSize);
  out.key("firstRecordOffset");
  out.number(firstRecordOffset);
  out.key("recordCount");
  out.number(recordCount);
  if (blockSize != block.size()) {
    error = "blockSize " + std::to_string(blockSize) +
            " differs from the block's size " + std::to_string(block.size());
  }

  out.key("records");
  out.beginArray();
  const uint64_t end = std::min<uint64_t>(blockSize, block.size());
  uint64_t offset = firstRecordOffset;
  for (uint64_t index = 0; index < recordCount; ++index) {
    const uint64_t entrySize = recordSizeAt(base, end, offset, index, error);
    if (entrySize == 0) break;
    dumpRecord(out, base + offset);
    offset += entrySize;
  }
  out.endArray();
  out.endObject();
  out.finish();
  if (error.empty() && offset != end) {
    error = "bytes after the last record";
  }
  return error.empty();
}

// Accepts a bare array of records or an object with a "records" member, such as dumpResultBlock
// writes. Other members of that object, blockSize for one, are ignored.
bool readRecordsJson(const std::string& json,
                     std::vector<HostBlockStyle>& styles, std::string& error) {
  Json document;
  if (!parseJson(json, document, error)) return false;
  const Json* records = &document;
  if (document.is_object()) {
    const auto found = document.find("records");
    if (found == document.end()) {
      error = "no \"records\" member";
      return false;
    }
    records = &*found;
  }
  if (!records->is_array()) {
    error = "\"records\" is not an array";
    return false;
  }
  // Cleared only once the document has the right shape, so earlier failures leave the caller's
  // list alone. A bad record leaves the ones before it and its own partly filled style in the
  // list.
  styles.clear();
  for (size_t index = 0; index < records->size(); ++index) {
    HostBlockStyle& style = styles.emplace_back();
    if (!readRecord((*records)[index], style, error)) {
      // Yields messages such as "record 2: name: expected a text", counting from 0.
      error.insert(0, "record " + std::to_string(index) + ": ");
      return false;
    }
  }
  return true;
}
