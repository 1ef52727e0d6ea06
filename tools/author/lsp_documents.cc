// The import of an open document and the answers built on its findings,
// its records and the rules of its text.
#include "author/lsp_documents.h"

#include <algorithm>

#include "author/code_page_text.h"
#include "author/record_css.h"
#include "author/record_export.h"
#include "author/source_rules.h"
#include "base/ascii.h"
#include "base/result_code.h"
#include "base/text_characters.h"
#include "css_filter.h"
#include "host/host_text.h"
#include "host/result_block_reader.h"
#include "record/record_format.h"

namespace {

// No span the server reports reaches further than this from its start, so
// that text without the byte that ends a piece costs little.
constexpr size_t kMaxSpanBytes = 4096;

// The result is still a view into the caller's buffer, even when nothing is left of it;
// fixesWithin subtracts data pointers to get an offset back.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isCssSpaceChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && isCssSpaceChar(text.back())) text.remove_suffix(1);
  return text;
}

// The end of the piece of CSS at offset: before the first byte of stops
// outside strings, comments and brackets, its trailing blanks left out.
size_t pieceEnd(std::string_view text, size_t offset, std::string_view stops) {
  const size_t limit = std::min(text.size(), offset + kMaxSpanBytes);
  size_t at = offset;
  size_t brackets = 0;
  while (at < limit) {
    const char c = text[at];
    // A two-byte character is no delimiter, whatever its second byte.
    if (characterBytesAt(text, at) == 2) {
      // This step and those below may carry at past limit, which the clamp after the loop takes
      // back.
      at += 2;
      continue;
    }
    if (c == '"' || c == '\'') {
      // A string ends at its own quote or at a line break, so an unclosed quote swallows no more
      // than its line. A backslash takes the next byte with it, which keeps an escaped quote from
      // closing the string.
      for (++at; at < limit && text[at] != c && text[at] != '\n';
           at += characterBytesAt(text, at)) {
        if (text[at] == '\\' && at + 1 < limit) ++at;
      }
      ++at;
      continue;
    }
    if (text.substr(at, 2) == "/*") {
      const size_t close = text.find("*/", at + 2);
      at = close == std::string_view::npos ? limit : close + 2;
      continue;
    }
    if (c == '(' || c == '[') ++brackets;
    // The count stops at zero, so a stray closing bracket cannot wrap it round and hide every
    // later stop.
    if ((c == ')' || c == ']') && brackets > 0) --brackets;
    // Brackets are counted before the stops are tried. With stops ";}" the text "a(b;c) ;d" passes
    // the ';' at 3 with one bracket open, breaks at the ';' at 7, and ends at 6 once the blank is
    // left out.
    if (brackets == 0 && stops.find(c) != std::string_view::npos) break;
    ++at;
  }
  at = std::min(at, limit);
  while (at > offset && isCssSpaceChar(text[at - 1])) --at;
  return at;
}

// How a record's group is named in a hover and as a symbol group; in the
// order of PreviewGroup.
struct GroupNames {
  std::string_view record;
  std::string_view title;
};
constexpr GroupNames kGroupNames[] = {
    {"paragraph style", "Paragraph styles"},
    {"character style", "Character styles"},
    {"table cell style", "Table cell styles"},
    {"record that is no style", "Records that are no style"},
};

std::string_view groupName(PreviewGroup group) {
  // The enumerator's value is the index into the table, so a new PreviewGroup needs its row at the
  // same place.
  return kGroupNames[static_cast<size_t>(group)].record;
}

// The property a declaration names, in lower case.
std::string propertyOf(std::string_view declaration) {
  // Without a colon find gives npos and the whole text is taken as the name.
  std::string name(trimmed(declaration.substr(0, declaration.find(':'))));
  toLower(name);
  return name;
}

// Whether an exported property carries what a declared one set: the same
// property, a longhand of it, or the shorthand it belongs to.
bool isRelatedProperty(std::string_view declared, std::string_view exported) {
  // The '-' test asks for a whole name part: "margin-left" belongs to "margin" because its byte 6
  // is '-', while "margin-left" and "margin-right" are not related to each other.
  const auto startsAsPartOf = [](std::string_view part, std::string_view of) {
    return part.size() > of.size() && part.starts_with(of) &&
           part[of.size()] == '-';
  };
  return declared == exported || startsAsPartOf(exported, declared) ||
         startsAsPartOf(declared, exported);
}

std::string withoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Both ends count as inside, so an empty range at a caret meets the span it touches: {5, 5} meets
// {2, 5}.
bool meets(TextSpan span, TextSpan other) {
  return span.start <= other.end && other.start <= span.end;
}

}  // namespace

// The steps depend on each other: the import fills import.text, which the map, the rule spans and
// the declaration spans are then measured in. All offsets kept here count bytes of that text, not
// of the UTF-8 passed in.
SheetDocument::SheetDocument(std::string_view utf8Text) {
  std::u16string units = unitsOfUtf8Text(utf8Text);
  // Little-endian after its mark, as a host on Windows passes it, and
  // followed by four zero bytes in all.
  const std::vector<uint8_t> hostText = utf16HostText(units, false, true);
  bytes.assign(hostText.begin(), hostText.end());
  bytes.append(2, '\0');
  code = importWithFindings(bytes, import);
  // The map takes over units, so this has to stay after utf16HostText has read them.
  map = std::make_unique<PositionMap>(import.text, std::move(units));

  const std::string_view text = import.text;
  const SourceSheet sheet = splitSourceRules(text);
  for (const SourceRule& rule : sheet.rules) {
    // The split returns views into import.text, so the distance between data pointers is the
    // offset. Views into a copy would make these subtractions meaningless.
    const size_t blockStart =
        static_cast<size_t>(rule.block.data() - text.data());
    rules.push_back({static_cast<size_t>(rule.prelude.data() - text.data()),
                     blockStart, blockStart + rule.block.size()});
    for (const std::string_view declaration : declarationViewsOf(rule.block)) {
      const size_t start =
          static_cast<size_t>(declaration.data() - text.data());
      // declarationAt searches this list by halves, as ruleAt does with rules, so both must stay
      // ordered by start.
      declarations.push_back({start, start + declaration.size()});
    }
  }
  // After a failed import the findings, rules and declarations still serve hovers and fixes, while
  // records and recordSpans stay empty together.
  if (code != ResultOk) return;
  std::string error;
  // A block that cannot be read to its end leaves no records, rather than the part read before the
  // error.
  if (!readResultRecords(import.resultBlock, records, error)) records.clear();
  // recordSpans runs parallel to records. A record without a usable finding keeps the default
  // span, and lookups by place ask for end > start before they use one.
  recordSpans.assign(records.size(), TextSpan{});
  for (const Finding& finding : import.findings) {
    // Findings number records from 1, so 0 names none and record 3 goes to slot 2. The upper bound
    // also drops every finding when the records were cleared above.
    if (finding.kind != FindingKind::RecordMade || finding.recordIndex == 0 ||
        finding.recordIndex > records.size()) {
      continue;
    }
    recordSpans[finding.recordIndex - 1] = spanOf(finding);
  }
}

// Tries the sources from the most exact to the least: the import's own end, the declaration around
// the offset, the finding's text found again in the source, and last a scan for a delimiter. A
// finding without a place in the text gives the default span.
TextSpan SheetDocument::spanOf(const Finding& finding) const {
  const std::string_view text = import.text;
  const size_t offset = finding.offset;
  if (offset == kNoOffset || offset > text.size()) return {};
  // The import's own end, where it knows one, is the place check reports.
  if (finding.endOffset != kNoOffset && finding.endOffset >= offset &&
      finding.endOffset <= text.size()) {
    return {offset, finding.endOffset};
  }
  switch (finding.kind) {
    case FindingKind::DeclarationDropped:
      if (const auto declaration = declarationAt(offset)) return *declaration;
      return {offset, pieceEnd(text, offset, ";}")};
    case FindingKind::ValueChanged:
    case FindingKind::RuleOverridden:
      // The value, which is where the finding is placed.
      if (const auto declaration = declarationAt(offset)) {
        // The end comes from the declaration but the start stays at the finding. For "color: red"
        // at 10 to 20 with the finding at 17, the span is {17, 20}, just the value.
        return {offset, declaration->end};
      }
      return {offset, pieceEnd(text, offset, ";}")};
    case FindingKind::AtRuleSkipped:
      // Stopping before '{' or ';' marks the at-rule's opening only, not the block that was
      // skipped with it.
      return {offset, pieceEnd(text, offset, "{;")};
    case FindingKind::SelectorDropped:
    case FindingKind::NoRecord:
    case FindingKind::RecordMade:
      break;
  }
  // The finding's text gives the length only if the source has the same bytes at offset. Otherwise
  // the scan below also stops at ',', where one selector of a list ends.
  if (!finding.text.empty() &&
      text.substr(offset, finding.text.size()) == finding.text) {
    return {offset, offset + finding.text.size()};
  }
  return {offset, pieceEnd(text, offset, ",{;}")};
}

std::optional<TextSpan> SheetDocument::declarationAt(size_t offset) const {
  // The last declaration that starts at or before offset.
  const auto after = std::partition_point(
      declarations.begin(), declarations.end(),
      [offset](const TextSpan& span) { return span.start <= offset; });
  if (after == declarations.begin()) return std::nullopt;
  const TextSpan& span = *(after - 1);
  // The end itself still belongs to the declaration, so a caret just behind its last character
  // finds it. With {4, 10} and {12, 20}, offset 10 gives the first, 11 none and 12 the second.
  if (offset > span.end) return std::nullopt;
  return span;
}

// A rule reaches from the start of its prelude to the end of its block, both included, so the
// caller compares with blockStart to tell selector from block. Offsets between rules give nullptr.
// The pointer is into rules.
const SheetDocument::RuleSpans* SheetDocument::ruleAt(size_t offset) const {
  const auto after = std::partition_point(
      rules.begin(), rules.end(),
      [offset](const RuleSpans& rule) { return rule.preludeStart <= offset; });
  if (after == rules.begin()) return nullptr;
  const RuleSpans& rule = *(after - 1);
  return offset <= rule.blockEnd ? &rule : nullptr;
}

// Unlike the caret tests, this excludes the span's end. Given a rule's prelude start and block
// start, it finds the records made of that rule's selectors, as 0-based indexes.
std::vector<size_t> SheetDocument::recordsWithin(TextSpan span) const {
  std::vector<size_t> found;
  for (size_t index = 0; index < recordSpans.size(); ++index) {
    const TextSpan record = recordSpans[index];
    if (record.end > record.start && record.start >= span.start &&
        record.start < span.end) {
      found.push_back(index);
    }
  }
  return found;
}

std::string SheetDocument::recordTitle(size_t index) const {
  return "**" + std::string(groupName(previewGroupOf(records[index]))) +
         "** · record " + std::to_string(index + 1) + " · `" +
         utf8FromUtf16(records[index].name) + "`";
}

// Gives Markdown, either one sentence or a css block after a lead-in. hoverOfDeclaration also
// searches this text line by line, so a change of its layout affects that search.
std::string SheetDocument::exportedCss(size_t index) const {
  const uint16_t kind = records[index].record.styleKind;
  if (kind != kParagraphStyle && kind != kCharacterStyle) {
    return "The export writes no rule for a record of this kind.";
  }
  std::string css;
  std::string failure;
  // The failure text is the rest of a sentence that begins with "The export".
  if (!exportRecordCss(records, index, css, failure)) {
    return "The export " + failure + ".";
  }
  if (css.empty()) return "The export writes no declaration for it.";
  return "The export writes:\n```css\n" +
         withoutCarriageReturns(utf8FromAnsiText(css)) + "```";
}

// Looks for a record's selector first, then for a declaration in a block, then for findings
// elsewhere. The returned span is what the hover covers, in offsets of import.text.
std::optional<std::pair<std::string, TextSpan>> SheetDocument::hoverAt(
    size_t offset) const {
  if (offset > import.text.size()) return std::nullopt;
  // A selector: the record the reader made of it, or what it said there.
  for (size_t index = 0; index < recordSpans.size(); ++index) {
    const TextSpan span = recordSpans[index];
    if (span.end > span.start && offset >= span.start && offset <= span.end) {
      return std::make_pair(recordTitle(index) + "\n\n" + exportedCss(index),
                            span);
    }
  }
  const RuleSpans* rule = ruleAt(offset);
  if (rule != nullptr && offset >= rule->blockStart) {
    const std::optional<TextSpan> declaration = declarationAt(offset);
    // Inside a block but on no declaration there is no hover; the findings below are not consulted
    // for such a place.
    if (!declaration) return std::nullopt;
    return std::make_pair(hoverOfDeclaration(*rule, *declaration),
                          *declaration);
  }
  // A selector that makes no record, a skipped at-rule: the findings there.
  std::string markdown;
  TextSpan shown;
  for (const Finding& finding : import.findings) {
    if (finding.offset == kNoOffset ||
        finding.kind == FindingKind::RecordMade) {
      continue;
    }
    const TextSpan span = spanOf(finding);
    if (offset < span.start || offset > span.end) continue;
    // Several findings can cover one offset. Their messages are joined in import order, but the
    // span shown is that of the first.
    if (markdown.empty()) {
      shown = span;
    } else {
      markdown += "\n\n";
    }
    markdown += utf8FromAnsiText(finding.message);
  }
  if (markdown.empty()) return std::nullopt;
  return std::make_pair(std::move(markdown), shown);
}

// Builds the text in three parts: the declaration as written, the messages that concern it, and,
// unless it was dropped, what each record of the rule exports for the same property.
std::string SheetDocument::hoverOfDeclaration(const RuleSpans& rule,
                                              TextSpan declaration) const {
  const std::string_view text = import.text;
  const std::string_view written =
      text.substr(declaration.start, declaration.end - declaration.start);
  std::string markdown = "`" + utf8FromAnsiText(written) + "`";
  bool dropped = false;
  for (const Finding& finding : import.findings) {
    const bool here = finding.offset != kNoOffset &&
                      finding.offset >= declaration.start &&
                      finding.offset <= declaration.end;
    // One override shows in two hovers: as it stands at the declaration it is placed on, and with
    // "Replaced later: " at the earlier one its relatedOffset points into.
    const bool replaced = finding.kind == FindingKind::RuleOverridden &&
                          finding.relatedOffset != kNoOffset &&
                          finding.relatedOffset >= declaration.start &&
                          finding.relatedOffset <= declaration.end;
    if (!here && !replaced) continue;
    if (finding.kind == FindingKind::DeclarationDropped) dropped = true;
    markdown += "\n\n";
    if (replaced) markdown += "Replaced later: ";
    markdown += utf8FromAnsiText(finding.message);
  }
  if (dropped) return markdown + "\n\nThe Host keeps nothing of it.";

  const std::string property = propertyOf(written);
  // A rule with several selectors can have made several records, and each gets its own paragraph.
  for (const size_t index :
       recordsWithin({rule.preludeStart, rule.blockStart})) {
    std::string kept;
    const std::string exported = exportedCss(index);
    // The lines of the exported rule that carry this property.
    size_t lineStart = 0;
    while (lineStart < exported.size()) {
      size_t lineEnd = exported.find('\n', lineStart);
      // A last line without a break ends at the text's end; lineStart then goes one past it and
      // the loop stops.
      if (lineEnd == std::string::npos) lineEnd = exported.size();
      const std::string_view line = trimmed(
          std::string_view(exported).substr(lineStart, lineEnd - lineStart));
      lineStart = lineEnd + 1;
      // The opening line of the exported rule is left out even when its selector holds a colon, as
      // "a:hover {" does, which would otherwise read as a property.
      if (line.find(':') == std::string_view::npos || line.ends_with("{")) {
        continue;
      }
      if (isRelatedProperty(property, propertyOf(line))) {
        kept += "\n    " + std::string(line);
      }
    }
    markdown += "\n\nThe Host keeps in record " + std::to_string(index + 1) +
                " `" + utf8FromUtf16(records[index].name) + "`";
    // The line break here and the one that begins kept make the blank line Markdown wants before
    // lines indented by four spaces as code.
    markdown += kept.empty() ? ": nothing the export writes back as CSS."
                             : ", written back as:\n" + kept;
  }
  return markdown;
}

// A fix carries the index of its finding in import.findings and a range of import.text to replace.
// The ranges are computed one by one against the unchanged text, so applying one fix shifts the
// places of those behind it.
std::vector<SheetFix> SheetDocument::fixesWithin(TextSpan wanted) const {
  const std::string_view text = import.text;
  std::vector<SheetFix> fixes;
  for (size_t index = 0; index < import.findings.size(); ++index) {
    const Finding& finding = import.findings[index];
    if (finding.offset == kNoOffset) continue;
    const TextSpan span = spanOf(finding);
    if (!meets(span, wanted)) continue;
    if (finding.kind == FindingKind::DeclarationDropped) {
      // The declaration, its ';' and the blanks after it on its line.
      size_t end = span.end;
      // For "a: b ; c: d" the declaration ends at 4, the ';' stands at 5 and the blank after it at
      // 6, so bytes 0 to 7 go and "c: d" is left. Line breaks are not blanks here and stay.
      while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
        ++end;
      }
      if (end < text.size() && text[end] == ';') {
        ++end;
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
          ++end;
        }
      }
      fixes.push_back({"Remove the dropped declaration `" +
                           utf8FromAnsiText(finding.text) + "`",
                       index,
                       {span.start, end},
                       {}});
      continue;
    }
    if (finding.kind != FindingKind::ValueChanged ||
        finding.keptValue.empty()) {
      continue;
    }
    // Only a declaration of the property itself, not a shorthand that
    // holds it, has the value to rewrite.
    const std::optional<TextSpan> declaration = declarationAt(finding.offset);
    if (!declaration) continue;
    const std::string_view written =
        text.substr(declaration->start, declaration->end - declaration->start);
    const size_t colon = written.find(':');
    // propertyOf gives the written name trimmed and in lower case, while the name in the finding's
    // text is compared as it stands, up to its colon.
    if (colon == std::string_view::npos ||
        propertyOf(written) !=
            std::string_view(finding.text).substr(0, finding.text.find(':'))) {
      continue;
    }
    const std::string_view value = trimmed(written.substr(colon + 1));
    // In "color: RED" at offset 10 the value starts at 17 and is 3 bytes long, so the name, the
    // colon and the blank keep their spelling.
    const size_t valueStart = static_cast<size_t>(value.data() - text.data());
    fixes.push_back({"Write the value the Host keeps: " +
                         utf8FromAnsiText(finding.keptValue),
                     index,
                     {valueStart, valueStart + value.size()},
                     utf8FromAnsiText(finding.keptValue)});
  }
  return fixes;
}

// Groups come in the fixed order of this list, empty ones left out, and symbols within a group in
// record order. The number given to a symbol counts from 1 over all records, not within its group.
std::vector<SheetSymbolGroup> SheetDocument::symbolGroups() const {
  std::vector<SheetSymbolGroup> groups;
  for (const PreviewGroup group :
       {PreviewGroup::Paragraph, PreviewGroup::Character,
        PreviewGroup::TableCell, PreviewGroup::NoStyle}) {
    SheetSymbolGroup found{group, {}};
    for (size_t index = 0; index < records.size(); ++index) {
      if (previewGroupOf(records[index]) != group) continue;
      found.symbols.push_back({utf8FromUtf16(records[index].name),
                               static_cast<uint32_t>(index + 1),
                               recordSpans[index]});
    }
    if (!found.symbols.empty()) groups.push_back(std::move(found));
  }
  return groups;
}

// Reads the same table as groupName, but its plural column, and needs the same match between
// enumerators and rows.
std::string_view symbolGroupName(PreviewGroup group) {
  return kGroupNames[static_cast<size_t>(group)].title;
}
