// A style sheet open in an editor, imported in this process as a host
// passes Unicode text, and what the language server says about it: the
// places of the findings, hovers, quick fixes and the records as symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "author/findings_import.h"
#include "author/position_map.h"
#include "author/preview_page.h"
#include "host/host_block_writer.h"

// A stretch of the import's 8-bit text: [start, end).
struct TextSpan {
  size_t start = 0;
  size_t end = 0;
};

// A quick fix: replace span with newText (UTF-8).
struct SheetFix {
  std::string title;
  size_t findingIndex = 0;  // into SheetDocument::findings()
  TextSpan span;
  std::string newText;
};

struct SheetSymbol {
  std::string name;  // UTF-8
  uint32_t recordIndex = 0;
  TextSpan span;
};

struct SheetSymbolGroup {
  PreviewGroup group = PreviewGroup::NoStyle;
  std::vector<SheetSymbol> symbols;
};

class SheetDocument {
 public:
  // Imports the document (UTF-8, as the protocol carries it) as a host
  // passes Unicode text: UTF-16 with the byte-order mark, then a NUL.
  explicit SheetDocument(std::string_view utf8Text);
  SheetDocument(const SheetDocument&) = delete;
  SheetDocument& operator=(const SheetDocument&) = delete;

  // The import's result code; on failure there are no records.
  uint16_t resultCode() const { return code; }
  const std::vector<Finding>& findings() const { return import.findings; }
  const PositionMap& positions() const { return *map; }

  // The selector, declaration or at-rule head a finding is about; an
  // empty span at its offset when the text there is not found.
  TextSpan spanOf(const Finding& finding) const;
  // The span of the declaration that holds offset, if any.
  std::optional<TextSpan> declarationAt(size_t offset) const;
  // Markdown about the selector or declaration at offset, and its span.
  std::optional<std::pair<std::string, TextSpan>> hoverAt(size_t offset) const;
  // Quick fixes for the findings whose span meets [start, end].
  std::vector<SheetFix> fixesWithin(TextSpan span) const;
  // The records in record order, grouped as the preview groups them.
  std::vector<SheetSymbolGroup> symbolGroups() const;

 private:
  struct RuleSpans {
    size_t preludeStart;
    size_t blockStart;  // just after the '{'
    size_t blockEnd;    // at the '}' or the end of the text
  };

  const RuleSpans* ruleAt(size_t offset) const;
  // Records whose selector starts in span, as indices into records.
  std::vector<size_t> recordsWithin(TextSpan span) const;
  std::string recordTitle(size_t index) const;
  // The CSS the export writes for records[index], or why it writes none.
  std::string exportedCss(size_t index) const;
  std::string hoverOfDeclaration(const RuleSpans& rule,
                                 TextSpan declaration) const;

  std::string bytes;  // what the import was given
  FindingsImport import;
  uint16_t code = 0;
  std::unique_ptr<PositionMap> map;
  // The top-level rules and their declarations, in text order.
  std::vector<RuleSpans> rules;
  std::vector<TextSpan> declarations;
  std::vector<HostBlockStyle> records;
  std::vector<TextSpan> recordSpans;  // of each record's selector
};

// A group's title in the list of symbols, such as "Paragraph styles".
std::string_view symbolGroupName(PreviewGroup group);
