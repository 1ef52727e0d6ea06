// Attribute mapping of host style records to declarations.
#include "export/style_mapping.h"

#include <limits>
#include <memory>
#include <utility>

#include "base/result_code.h"
#include "base/text_characters.h"
#include "export/record_text.h"
#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "model/model_factory.h"
#include "model/stylesheet.h"
#include "platform/platform.h"
#include "record/list_style.h"
#include "record/record_format.h"
#include "values/color.h"
#include "values/length.h"

namespace {

// Characters that CSS would read as something else than a name's.
bool isForbiddenNameChar(char c) {
  switch (c) {
    case '#':
    case '{':
    case '}':
    case '/':
    case '@':
    case '\\':
      return true;
    default:
      return false;
  }
}

// Twips as points: at most six significant digits.
std::string points(double twips) { return formatNumber(twips / 20.0); }

std::string colorText(uint32_t color) {
  std::string text = "#";
  text += formatColorHex(color);
  return text;
}

// A body style is named "body" in any case, with nothing after its NUL.
bool isBodyStyle(const HostStyle& style) {
  constexpr uint16_t kBodyNameSize = 10;  // four units and the NUL
  return style.record.nameSize == kBodyNameSize && isBodyName(style.name);
}

// Builds the declarations of a MappedRule, keeping each value in the rule's
// texts.
class DeclarationBuilder {
 public:
  // rule is emptied first and must outlive the builder.
  explicit DeclarationBuilder(MappedRule& rule) : rule(rule) {
    rule.clear();
    // Most rules need fewer; one allocation instead of several regrowths.
    rule.declarationList.reserve(16);
  }
  void add(PropertyId property, std::string_view text) {
    if (auto declaration = makeDeclaration(property, text)) {
      rule.declarationList.emplace_back(property,
                                        rule.texts.keep(declaration->value()));
    }
  }
  bool isEmpty() const { return rule.declarationList.empty(); }

 private:
  MappedRule& rule;
};

void addBorders(const StyleRecord& record, DeclarationBuilder& out) {
  uint16_t flags = record.borderFlags;
  out.add(prop::kBorderColor, (flags & borderBit::kColor)
                                  ? colorText(record.borderColor)
                                  : std::string("black"));
  out.add(prop::kBorderStyle,
          (flags & borderBit::kDoubleLine) ? "double" : "solid");
  std::string widthPixels =
      formatInt(roundHalfAway(twipsToUnits(record.borderWidth, 96)));
  out.add(prop::kBorderWidth, boxText(flags, widthPixels, "px"));
  out.add(prop::kPadding, boxText(flags, points(record.borderDistance), "pt"));
}

std::string_view listStyleType(const StyleRecord& record) {
  return valueNameOf(listKeywordOf(record.listType, record.bulletChar));
}

void addParagraphDeclarations(const StyleRecord& record, bool bodyStyle,
                              DeclarationBuilder& out) {
  constexpr std::string_view kAlignments[] = {"left", "right", "center",
                                              "justify"};
  uint16_t flags = record.paraFlags;
  out.add(prop::kTextAlign, kAlignments[flags >> paraFlag::kAlignmentShift]);
  if (flags & paraFlag::kKeepLinesTogether) {
    out.add(prop::kPageBreakInside, "avoid");
  }
  if (flags & paraFlag::kKeepWithNext) out.add(prop::kPageBreakAfter, "avoid");
  if (flags & paraFlag::kPageBreakBefore) {
    out.add(prop::kPageBreakBefore, "always");
  }
  // Each widow and orphan bit adds its own pair.
  constexpr std::pair<uint16_t, std::string_view> kWidowLines[] = {
      {paraFlag::kWidowControl2, "2"},
      {paraFlag::kWidowControl3, "3"},
      {paraFlag::kWidowControl4, "4"}};
  for (const auto& [bit, lines] : kWidowLines) {
    if ((flags & bit) == 0) continue;
    out.add(prop::kWidows, lines);
    out.add(prop::kOrphans, lines);
  }
  if (!bodyStyle) {
    out.add(prop::kMargin, points(record.spaceBefore) + "pt " +
                               points(record.rightIndent) + "pt " +
                               points(record.spaceAfter) + "pt " +
                               points(record.leftIndent) + "pt");
    if (record.listType == listTypes::kNone) {
      out.add(prop::kTextIndent, points(record.firstLineIndent) + "pt");
    }
  }
  if (record.lineSpacing != 0) {
    if (record.lineSpacing & kExactLineSpacing) {
      out.add(prop::kLineHeight,
              points(record.lineSpacing & ~kExactLineSpacing) + "pt");
    } else {
      out.add(prop::kLineHeight, formatInt(record.lineSpacing) + "%");
    }
  }
  if (record.borderFlags & borderBit::kSides) addBorders(record, out);
  if (!bodyStyle && (record.borderFlags & borderBit::kColor) &&
      record.shadingColor != kNoShading) {
    out.add(prop::kBackgroundColor, colorText(record.shadingColor));
  }
  if (record.listType != listTypes::kNone) {
    out.add(prop::kListStyleType, listStyleType(record));
    out.add(prop::kListStylePosition,
            record.firstLineIndent < 0 ? "outside" : "inside");
  }
}

void addCharacterDeclarations(const StyleRecord& record,
                              DeclarationBuilder& out) {
  // Paragraph styles write their character attributes whatever the mask.
  bool paragraph = record.styleKind == kParagraphStyle;
  auto given = [&](uint32_t bit) {
    return paragraph || (record.charMask & bit) != 0;
  };
  std::string_view fontName = fontNameOf(record);
  if (given(charBit::kFontName) && !fontName.empty()) {
    out.add(prop::kFontFamily, fontName);
  }
  if (given(charBit::kFontSize) && record.fontSize != 0) {
    out.add(prop::kFontSize, formatNumber(record.fontSize / -20.0) + "pt");
  }
  if (given(charBit::kFontWeight) && record.fontWeight != 0) {
    out.add(prop::kFontWeight, record.fontWeight == 700 ? "bold" : "normal");
  }
  if (given(charBit::kItalic)) {
    out.add(prop::kFontStyle, record.italic != 0 ? "italic" : "normal");
  }
  // The blank after "underline" stays even when nothing follows it.
  std::string decoration;
  if (given(charBit::kUnderline) && record.underline != 0) {
    decoration += "underline ";
  }
  if (given(charBit::kStrikeout) && record.strikeout != 0) {
    decoration += "line-through";
  }
  if (decoration.empty() && record.styleKind == kCharacterStyle &&
      (record.charMask & (charBit::kUnderline | charBit::kStrikeout)) != 0) {
    decoration = "none";
  }
  if (!decoration.empty()) out.add(prop::kTextDecoration, decoration);
  if (given(charBit::kTextColor) && record.textColor != kNoTextColor) {
    out.add(prop::kColor, colorText(record.textColor));
  }
  if (given(charBit::kBackColor) && record.backColor != kNoBackColor &&
      record.backColor != kNoShading) {
    out.add(prop::kBackgroundColor, colorText(record.backColor));
  }
}

}  // namespace

std::string selectorNameOf(std::u16string_view name) {
  std::string converted;
  if (!name.empty()) {
    // Room for the longest form in any code page, so that double-byte and
    // UTF-8 code pages convert whole in one call: no code page takes more
    // than four bytes for a UTF-16 unit.
    constexpr size_t kMaxBytesPerUnit = 4;
    // The converter counts in int; no host name comes near that.
    constexpr size_t kMaxUnits =
        std::numeric_limits<int>::max() / kMaxBytesPerUnit;
    if (name.size() > kMaxUnits) raiseResult(ResultUnexpected);
    const int units = static_cast<int>(name.size());
    const int roomBytes = static_cast<int>(name.size() * kMaxBytesPerUnit);
    converted.resize(static_cast<size_t>(roomBytes));
    int written =
        platform::wideToAnsi(name.data(), units, converted.data(), roomBytes);
    if (written <= 0) raiseResult(ResultUnexpected);
    converted.resize(static_cast<size_t>(written));
  }
  // By character: the second byte of a double-byte character may be any of
  // the forbidden characters or a blank, and is neither.
  for (size_t at = 0; at < converted.size();) {
    const size_t characterBytes = characterBytesAt(converted, at);
    if (characterBytes == 1) {
      char& c = converted[at];
      if (isForbiddenNameChar(c)) raiseResult(ResultBadStyleName);
      if (c == ' ') c = '_';
    }
    at += characterBytes;
  }
  return converted;
}

std::string boxText(uint16_t sideBits, std::string_view amount,
                    std::string_view unit) {
  auto side = [&](uint16_t bit) {
    std::string text((sideBits & bit) ? amount : std::string_view("0"));
    text += unit;
    return text;
  };
  using borderBit::kBottom, borderBit::kLeft, borderBit::kRight,
      borderBit::kTop;
  uint16_t sides = sideBits & borderBit::kSides;
  if (sides == borderBit::kSides) return side(kTop);
  // Top and bottom alike, left and right alike: vertical, then horizontal.
  if (sides == (kTop | kBottom) || sides == (kLeft | kRight)) {
    return side(kTop) + " " + side(kLeft);
  }
  bool oneOfLeftRight = ((sides & kLeft) != 0) != ((sides & kRight) != 0);
  if (oneOfLeftRight) {
    return side(kTop) + " " + side(kRight) + " " + side(kBottom) + " " +
           side(kLeft);
  }
  // Left and right are alike here: both bordered or neither.
  return side(kTop) + " " + side(kLeft) + " " + side(kBottom);
}

bool mapStyleRecordInto(const HostStyle& style, std::string_view selectorName,
                        MappedRule& rule) {
  const StyleRecord& record = style.record;
  DeclarationBuilder declarations(rule);
  bool paragraph = record.styleKind == kParagraphStyle;
  if (paragraph) {
    addParagraphDeclarations(record, isBodyStyle(style), declarations);
  }
  if (record.charMask != 0 || paragraph) {
    addCharacterDeclarations(record, declarations);
  }
  if (declarations.isEmpty()) return false;
  rule.selector = makeSimpleSelector(selectorName);
  return true;
}

std::unique_ptr<MappedRule> mapStyleRecord(const HostStyle& style,
                                           std::string_view selectorName) {
  auto rule = std::make_unique<MappedRule>();
  if (!mapStyleRecordInto(style, selectorName, *rule)) return nullptr;
  return rule;
}
