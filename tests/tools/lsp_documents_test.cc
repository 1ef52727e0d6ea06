// The quick fixes of an open document, applied to its text: each must leave
// CSS that says what the Host keeps.
#include "author/lsp_documents.h"

#include <gtest/gtest.h>

#include <string>

#include "support/code_page_scope.h"

namespace {

// The text with every fix applied, the last first so that earlier spans
// stay where they were; the texts are ASCII, so offsets are the same in
// the document and in the import's text.
std::string textWithFixes(const std::string& text) {
  const SheetDocument document(text);
  std::string fixed = text;
  const std::vector<SheetFix> fixes = document.fixesWithin({0, text.size()});
  for (auto fix = fixes.rbegin(); fix != fixes.rend(); ++fix) {
    fixed.replace(fix->span.start, fix->span.end - fix->span.start,
                  fix->newText);
  }
  return fixed;
}

TEST(LspDocumentsTest, FixesRemoveDroppedDeclarationsAndWriteKeptValues) {
  struct FixCase {
    const char* label;
    const char* text;
    const char* fixed;
  };
  const FixCase cases[] = {
      {"a dropped declaration and its semicolon",
       "p { colr: red; color: blue }", "p { color: blue }"},
      {"the last declaration, without a semicolon",
       "p { color: blue; colr: red }", "p { color: blue; }"},
      {"a rounded length", "p { margin-left: 0.1mm }",
       "p { margin-left: 0.25pt }"},
      {"a mapped weight", "p { font-weight: 600 }", "p { font-weight: bold }"},
      // The reader takes no priority: the declaration goes whole.
      {"a priority", "p { color: red !important }", "p { }"},
      {"a generic family as the face it stands for", "p { font-family: serif }",
       "p { font-family: \"Times New Roman\" }"},
      {"a clamped opacity", "p { opacity: 2 }", "p { opacity: 1 }"},
      // The shorthand holds more than the changed longhand: no fix.
      {"a shorthand is left alone", "p { margin: 0.1mm 1pt }",
       "p { margin: 0.1mm 1pt }"},
  };
  for (const FixCase& row : cases) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.fixed, textWithFixes(row.text));
  }
}

TEST(LspDocumentsTest, FixesAreOnlyThoseOfTheFindingsInTheRange) {
  const std::string text = "p { colr: red }\nh1 { colr: red }";
  const SheetDocument document(text);
  // A cursor in the second declaration.
  const size_t cursor = text.rfind("red");
  const std::vector<SheetFix> fixes = document.fixesWithin({cursor, cursor});
  ASSERT_EQ(1u, fixes.size());
  EXPECT_EQ(text.rfind("colr"), fixes[0].span.start);
}

// In code page 932 the document's characters are two bytes each in the
// import's text, and the editor counts them as one column (one UTF-16 unit
// each here): the symbol and the dropped declaration sit where the editor
// shows them, and the hover on the tidied member names the record.
TEST(LspDocumentsTest, PlacesFindingsInADoubleByteCodePage) {
  const ScopedCodePage codePage(932);
  if (!codePage.isActive()) GTEST_SKIP() << "no code page 932 here";
  const SheetDocument document(
      "\xE8\xA6\x8B >  \xE5\x87\xBA { colr: red }");  // 見 >  出
  const PositionMap& map = document.positions();
  const std::vector<SheetSymbolGroup> groups = document.symbolGroups();
  ASSERT_EQ(1u, groups.size());
  ASSERT_EQ(1u, groups[0].symbols.size());
  const SheetSymbol& symbol = groups[0].symbols[0];
  EXPECT_EQ("\xE8\xA6\x8B>\xE5\x87\xBA", symbol.name);
  EXPECT_EQ(0u, map.positionOf(symbol.span.start).utf16Column);
  EXPECT_EQ(6u, map.positionOf(symbol.span.end).utf16Column);
  for (const Finding& finding : document.findings()) {
    if (finding.kind != FindingKind::DeclarationDropped) continue;
    const TextSpan span = document.spanOf(finding);
    EXPECT_EQ(9u, map.positionOf(span.start).utf16Column);
    EXPECT_EQ(18u, map.positionOf(span.end).utf16Column);
    EXPECT_EQ(span.start, map.offsetOf(0, 9, ColumnUnit::Utf16));
  }
  // The cursor on 出, the member's last character.
  const auto hover = document.hoverAt(map.offsetOf(0, 5, ColumnUnit::Utf16));
  ASSERT_TRUE(hover.has_value());
  EXPECT_NE(std::string::npos, hover->first.find("record 1"));
}

}  // namespace
