// Host style records seen as CSS for display. The export mapping gives the
// declarations; what it leaves out because the host keeps it elsewhere
// (attribute entries, cell records) or because a CSS file does not need it
// is added here, for the browser only.
#include "author/record_css.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "author/code_page_text.h"
#include "export/style_mapping.h"
#include "host/attribute_entries.h"
#include "keywords/keywords.h"
#include "model/stylesheet.h"
#include "record/host_style.h"
#include "record/record_format.h"
#include "values/color.h"
#include "values/length.h"

namespace {

constexpr std::string_view kSideNames[4] = {"left", "top", "right", "bottom"};

// The attribute entries in the bytes after a record's name; reading stops
// at the first one that does not fit.
std::vector<AttributeEntryView> entriesOf(const std::vector<uint8_t>& bytes) {
  size_t readBytes = 0;
  return readAttributeEntries(bytes, readBytes);
}

std::string points(double twips) { return formatNumber(twips / 20.0) + "pt"; }

std::string colorText(uint32_t color) { return "#" + formatColorHex(color); }

// A CSS string of text: quoted, with backslashes, quotes and control
// characters escaped.
std::string cssString(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      out.push_back('\\');
      if (byte >= 0x10) out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0xF]);
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

// The face name as UTF-8: the UTF-16 copy, or the 8-bit one through the
// active code page when the copy is empty.
std::string faceNameOf(const StyleRecord& record) {
  std::u16string units;
  for (const uint16_t unit : record.fontNameW) {
    if (unit == 0) break;
    units.push_back(static_cast<char16_t>(unit));
  }
  if (units.empty()) {
    const size_t length = strnlen(record.fontName, sizeof record.fontName);
    units = unitsOfAnsiText(std::string_view(record.fontName, length));
  }
  return utf8FromUtf16(units);
}

// A length entry's value in CSS, or nothing for a unit it has no form for.
std::optional<std::string> entryLength(const AttributeEntryView& entry) {
  switch (entry.head.attrValue) {
    case attr::kUnitHundredthsEm:
      return formatNumber(entry.number() / 100.0) + "em";
    case attr::kUnitTwips:
      return points(entry.number());
    case attr::kUnitPercent:
      return formatInt(entry.number()) + "%";
    default:
      return std::nullopt;
  }
}

class CssList {
 public:
  void add(std::string_view property, std::string_view value) {
    text.append(property);
    text += ": ";
    text.append(value);
    text += ";\n";
    properties.emplace_back(property);
  }
  bool has(std::string_view property) const {
    for (const std::string& name : properties) {
      if (name == property) return true;
    }
    return false;
  }
  std::string take() {
    if (!text.empty()) text.pop_back();  // the last line break
    return std::move(text);
  }

 private:
  std::string text;
  std::vector<std::string> properties;
};

void addCellDeclarations(const CellRecord& cell, CssList& css) {
  // Padding: left, top, right, bottom in the record; CSS wants top first.
  css.add("padding", points(cell.cellPadding[1]) + " " +
                         points(cell.cellPadding[2]) + " " +
                         points(cell.cellPadding[3]) + " " +
                         points(cell.cellPadding[0]));
  for (size_t side = 0; side < 4; ++side) {
    if ((cell.cellMask & cellBit::kSide[side]) == 0) continue;
    std::string value = points(cell.cellBorderWidth[side]) + " solid";
    if (cell.cellMask & cellBit::kSideColor[side]) {
      value += " " + colorText(cell.cellBorderColor[side]);
    }
    css.add("border-" + std::string(kSideNames[side]), value);
  }
  if (cell.cellMask & cellBit::kBackColor) {
    css.add("background-color", colorText(cell.cellBackColor));
  }
  if (cell.cellMask & cellBit::kVAlign) {
    constexpr std::string_view kAlignments[] = {"top", "middle", "bottom"};
    if (cell.cellVAlign < 3) {
      css.add("vertical-align", kAlignments[cell.cellVAlign]);
    }
  }
}

void addEntryDeclarations(const std::vector<AttributeEntryView>& entries,
                          CssList& css) {
  for (const AttributeEntryView& entry : entries) {
    if (entry.form == AttributeEntryForm::Cell) {
      addCellDeclarations(entry.cell(), css);
      continue;
    }
    switch (entry.head.attrId) {
      case attr::kFontSize:
      case attr::kTextIndent:
      case attr::kWidth:
      case attr::kHeight: {
        if (entry.form != AttributeEntryForm::Int32) break;
        const std::optional<std::string> length = entryLength(entry);
        if (!length) break;
        const std::string_view property =
            entry.head.attrId == attr::kFontSize     ? "font-size"
            : entry.head.attrId == attr::kTextIndent ? "text-indent"
            : entry.head.attrId == attr::kWidth      ? "width"
                                                     : "height";
        css.add(property, *length);
        break;
      }
      case attr::kWhiteSpace: {
        constexpr std::string_view kWhiteSpace[] = {"normal", "pre", "nowrap"};
        if (entry.head.attrValue >= 25 && entry.head.attrValue <= 27) {
          css.add("white-space", kWhiteSpace[entry.head.attrValue - 25]);
        }
        break;
      }
      case attr::kDirection:
        if (entry.head.attrValue == 38) css.add("direction", "rtl");
        if (entry.head.attrValue == 39) css.add("direction", "ltr");
        break;
      case attr::kOpacity:
        if (entry.form == AttributeEntryForm::Byte) {
          css.add("opacity", formatNumber(entry.number() / 255.0));
        }
        break;
      default:
        break;
    }
  }
}

bool hasEntry(const std::vector<AttributeEntryView>& entries, uint32_t attrId) {
  for (const AttributeEntryView& entry : entries) {
    if (entry.head.attrId == attrId) return true;
  }
  return false;
}

}  // namespace

PreviewGroup previewGroupOf(const HostBlockStyle& style) {
  if (style.record.styleKind == kCharacterStyle) return PreviewGroup::Character;
  if (style.record.styleKind != kParagraphStyle) return PreviewGroup::NoStyle;
  for (const AttributeEntryView& entry : entriesOf(style.trailingBytes)) {
    if (entry.form == AttributeEntryForm::Cell) return PreviewGroup::TableCell;
  }
  return PreviewGroup::Paragraph;
}

std::string recordCssOf(const HostBlockStyle& style) {
  const StyleRecord& record = style.record;
  CssList css;
  const std::unique_ptr<MappedRule> rule =
      mapStyleRecord(HostStyle{record, style.name}, "preview");
  if (rule != nullptr) {
    for (const Declaration& declaration : rule->declarations()) {
      const std::string_view property = propertyNameOf(declaration.property());
      if (property == "font-family") {
        css.add(property, cssString(faceNameOf(record)));
      } else {
        css.add(property, declaration.value());
      }
    }
  }
  const std::vector<AttributeEntryView> entries =
      entriesOf(style.trailingBytes);
  if (record.styleKind == kParagraphStyle) {
    // The export leaves these to the host for a body style and for lists;
    // the sample shows them all.
    if (!css.has("margin")) {
      css.add("margin", points(record.spaceBefore) + " " +
                            points(record.rightIndent) + " " +
                            points(record.spaceAfter) + " " +
                            points(record.leftIndent));
    }
    if (!css.has("text-indent") && !hasEntry(entries, attr::kTextIndent)) {
      css.add("text-indent", points(record.firstLineIndent));
    }
    if (record.listType >= 2 && record.listType <= 7) {
      css.add("display", "list-item");
    }
  }
  addEntryDeclarations(entries, css);
  return css.take();
}
