// Records to CSS for display, and the preview documents built on it. The
// export mapping gives the declarations; what it leaves out because the host
// keeps it elsewhere (attribute entries, cell records) or because a CSS file
// does not need it is added here, for the browser only.
#include "author/preview_styles.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "author/check_report.h"
#include "author/findings_import.h"
#include "author/source_rules.h"
#include "base/result_code.h"
#include "export/style_mapping.h"
#include "filter/input_text.h"
#include "host/attribute_entries.h"
#include "host/result_block_reader.h"
#include "keywords/keywords.h"
#include "model/stylesheet.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "record/host_block.h"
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

std::string countText(size_t count, std::string_view one,
                      std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string recordSummary(const PreviewDocument& document) {
  size_t counts[4] = {};
  for (const PreviewStyle& style : document.styles) {
    ++counts[static_cast<size_t>(style.group)];
  }
  std::string text =
      countText(document.styles.size(), "record", "records") + ": " +
      countText(counts[0], "paragraph style", "paragraph styles") + ", " +
      countText(counts[1], "character style", "character styles") + ", " +
      countText(counts[2], "table cell style", "table cell styles");
  if (counts[3] != 0) {
    text += ", " + countText(counts[3], "record that is no style",
                             "records that are no style");
  }
  return text;
}

PreviewStyle previewOf(const HostBlockStyle& style, size_t index) {
  PreviewStyle preview;
  preview.recordIndex = index;
  preview.name = utf8FromUtf16(style.name);
  preview.group = previewGroupOf(style);
  if (preview.group != PreviewGroup::NoStyle) {
    preview.recordCss = recordCssOf(style);
  }
  return preview;
}

// The host's text made 8-bit as the import makes it; false when the import
// would refuse it.
bool prepareSourceText(std::string_view cssBytes, std::string& text) {
  try {
    void* resultBlock = nullptr;
    const InputText input = prepareInput(cssBytes.data(), &resultBlock);
    text.assign(input.text());
    return true;
  } catch (const RaisedResult&) {
    return false;
  }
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

bool previewStyleSheet(std::string_view fileName, std::string_view cssBytes,
                       std::string_view resultBlock, PreviewDocument& document,
                       std::string& error) {
  std::vector<HostBlockStyle> records;
  if (!readResultRecords(resultBlock, records, error)) return false;
  std::string text;
  if (!prepareSourceText(cssBytes, text)) {
    error = "the text cannot be read as the import reads it";
    return false;
  }
  const SourceSheet sheet = splitSourceRules(text);

  // Every source rule under each of its names, in source order.
  struct NamedBlock {
    std::u16string name;
    std::string_view block;
    size_t ruleStart;  // offsets in text of the prelude and the block's end
    size_t ruleEnd;
  };
  std::vector<NamedBlock> blocks;
  for (const SourceRule& rule : sheet.rules) {
    const size_t start = static_cast<size_t>(rule.prelude.data() - text.data());
    const size_t end = static_cast<size_t>(rule.block.data() - text.data()) +
                       rule.block.size();
    for (const std::string& name : selectorNamesOf(rule.prelude)) {
      blocks.push_back({unitsOfAnsiText(name), rule.block, start, end});
    }
  }

  document.fileName = std::string(fileName);
  document.summary.push_back(
      countText(sheet.rules.size(), "rule", "rules") + " and " +
      countText(sheet.atRuleCount, "at-rule", "at-rules") + " in the text");
  for (size_t index = 0; index < records.size(); ++index) {
    PreviewStyle preview = previewOf(records[index], index + 1);
    for (const NamedBlock& named : blocks) {
      if (named.name != records[index].name) continue;
      preview.hasSource = true;
      for (const std::string& declaration : declarationsOf(named.block)) {
        if (!preview.sourceCss.empty()) preview.sourceCss += "\n";
        preview.sourceCss += utf8FromUtf16(unitsOfAnsiText(declaration)) + ";";
      }
    }
    document.styles.push_back(std::move(preview));
  }
  document.summary.insert(document.summary.begin(), recordSummary(document));

  // The findings of the same import run here: those about a record go to
  // it, the others to the records named by the rule they lie in.
  FindingsImport found;
  importWithFindings(cssBytes, found);
  const PositionMap map =
      positionMapOfFile(cssBytes, found.text, found.converted);
  size_t shown = 0;
  for (const Finding& finding : found.findings) {
    const SourcePosition position = map.positionOf(finding.offset);
    const std::string location = position.isKnown()
                                     ? std::to_string(position.line) + ":" +
                                           std::to_string(position.column)
                                     : std::string();
    // A record made is the style's own place in the source.
    if (finding.kind == FindingKind::RecordMade) {
      if (finding.recordIndex >= 1 &&
          finding.recordIndex <= document.styles.size()) {
        document.styles[finding.recordIndex - 1].location = location;
      }
      continue;
    }
    PreviewFinding item;
    item.location = location;
    item.message = utf8FromUtf16(unitsOfAnsiText(finding.message));
    item.kind.assign(findingKindName(finding.kind));
    bool placed = false;
    if (finding.recordIndex >= 1 &&
        finding.recordIndex <= document.styles.size()) {
      document.styles[finding.recordIndex - 1].findings.push_back(item);
      placed = true;
    } else if (finding.offset != kNoOffset && found.text == text) {
      for (const NamedBlock& named : blocks) {
        if (finding.offset < named.ruleStart ||
            finding.offset >= named.ruleEnd) {
          continue;
        }
        for (size_t index = 0; index < records.size(); ++index) {
          if (records[index].name != named.name) continue;
          // A rule that names a record twice gives it the finding once.
          std::vector<PreviewFinding>& list = document.styles[index].findings;
          if (!list.empty() && list.back().location == item.location &&
              list.back().message == item.message) {
            continue;
          }
          list.push_back(item);
          placed = true;
        }
      }
    }
    if (placed) ++shown;
  }
  document.summary.push_back(
      countText(shown, "finding", "findings") +
      " of the import listed under the styles they concern");
  return true;
}

bool previewHostBlock(std::string_view fileName, std::string_view blockBytes,
                      PreviewDocument& document, std::string& error) {
  if (blockBytes.empty()) {
    error = "the file is empty";
    return false;
  }
  OwnedGlobalBlock block(platform::globalAlloc(blockBytes.size()));
  {
    const LockedBlock locked(block.get());
    if (!locked.isLocked()) {
      error = "cannot allocate the host block";
      return false;
    }
    std::memcpy(locked.data(), blockBytes.data(), blockBytes.size());
  }
  HostStyleTable table;
  uint32_t version = 0;
  try {
    const HostBlock hostBlock = openHostBlock(block.get());
    version = hostBlock.version();
    table = readStyleTable(hostBlock);
  } catch (const RaisedResult& raised) {
    error = "the export refuses this block (result code " +
            std::to_string(raised.code()) + ")";
    return false;
  }
  document.fileName = std::string(fileName);
  for (const uint32_t index : table.exportOrder) {
    const HostStyle& style = table.styles[index];
    HostBlockStyle shown{style.record, style.name, {}};
    document.styles.push_back(previewOf(shown, index + 1));
  }
  document.summary.push_back(recordSummary(document));
  document.summary.push_back(
      "Host block of format version " + std::to_string(version) + ": " +
      countText(table.styles.size(), "record", "records") + " in its table");
  return true;
}
