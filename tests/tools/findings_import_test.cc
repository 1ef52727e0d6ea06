// Where the findings of an import in process lie in the text: a selector
// member is placed from its first byte to its last as written, whether the
// reader kept it as a view of the text or tidied a copy of it.
#include "author/findings_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/result_code.h"
#include "host/result_block_reader.h"
#include "json/record_json.h"
#include "support/code_page_scope.h"

namespace {

// The bytes a host passes: the text and four zero bytes.
FindingsImport importOf(std::string_view css) {
  std::string bytes(css);
  bytes.append(4, '\0');
  FindingsImport import;
  EXPECT_EQ(ResultOk, importWithFindings(bytes, import));
  return import;
}

// The written text of each finding of kind, "?" for one without a place.
std::vector<std::string> placedTexts(const FindingsImport& import,
                                     FindingKind kind) {
  std::vector<std::string> texts;
  for (const Finding& finding : import.findings) {
    if (finding.kind != kind) continue;
    if (finding.offset == kNoOffset || finding.endOffset == kNoOffset ||
        finding.endOffset < finding.offset ||
        finding.endOffset > import.text.size()) {
      texts.push_back("?");
      continue;
    }
    texts.push_back(
        import.text.substr(finding.offset, finding.endOffset - finding.offset));
  }
  return texts;
}

// The last finding of kind, or null.
const Finding* lastFindingOf(const FindingsImport& import, FindingKind kind) {
  const Finding* last = nullptr;
  for (const Finding& finding : import.findings) {
    if (finding.kind == kind) last = &finding;
  }
  return last;
}

// The text between two offsets of a finding.
std::string_view spanText(const FindingsImport& import, size_t offset,
                          size_t end) {
  return std::string_view(import.text).substr(offset, end - offset);
}

struct MemberCase {
  const char* css;
  std::vector<std::string> made;      // the record-made members, as written
  std::vector<std::string> noRecord;  // the no-record members
};

TEST(FindingsImportTest, EveryMemberIsPlacedWhereItWasWritten) {
  const MemberCase cases[] = {
      {"h2 > em { color: red }", {"h2 > em"}, {}},
      {"p  q{color:red}", {"p  q"}, {}},
      {"a\n>\nb{color:red}", {"a\n>\nb"}, {}},
      {"h3, /* c */ h4 { color: blue }", {"h3", "h4"}, {}},
      {"/* banner */\n:root { color: red }", {":root"}, {}},
      {"/* banner */\n:root,\n  h1 >  p { color: red }",
       {":root", "h1 >  p"},
       {}},
      {"a /* x */ > b{color:red}", {"a /* x */ > b"}, {}},
      {"h1 {color:red}\nh1 , h2 >em{color:red} h2> em{color:red}",
       {"h1", "h2 >em"},
       {"h1", "h2> em"}},
      {"\t.a\t,\t#b\t{color:red}", {".a", "#b"}, {}},
      {"p.x \x01 , *{color:red}", {"p.x", "*"}, {}},
  };
  for (const MemberCase& row : cases) {
    SCOPED_TRACE(row.css);
    const FindingsImport import = importOf(row.css);
    EXPECT_EQ(row.made, placedTexts(import, FindingKind::RecordMade));
    EXPECT_EQ(row.noRecord, placedTexts(import, FindingKind::NoRecord));
  }
}

// In code page 932 a second byte may be '{', ',' or '>': the member ends
// after it all the same. 本文 is 96 7B 95 B6, ソ is 83 5C, 表 is 95 5C.
TEST(FindingsImportTest, MembersOfTwoByteCharactersArePlacedWhole) {
  const ScopedCodePage codePage(932);
  if (!codePage.isActive()) GTEST_SKIP() << "no code page 932 here";
  const FindingsImport import = importOf(
      ".\x96\x7B\x95\xB6 >  p, /* c */ \x83\x5C,\x95\x5C { color: red }");
  EXPECT_EQ((std::vector<std::string>{".\x96\x7B\x95\xB6 >  p", "\x83\x5C",
                                      "\x95\x5C"}),
            placedTexts(import, FindingKind::RecordMade));
}

TEST(FindingsImportTest, OverrideNamesTheSelectorOfItsRecord) {
  struct OverrideCase {
    const char* css;
    const char* selector;
    const char* value;    // where the winning declaration is placed
    const char* related;  // where the one it replaces is placed
  };
  const OverrideCase cases[] = {
      {"h2 >\n em { color: red }\nh2>em { color: blue }", "h2 >\n em", "blue",
       "red"},
      // Values with a comment inside are kept as copies, not as views of the
      // text: the override still finds where each was written.
      {"p { color: r/**/ed }\np { color: bl/**/ue }", "p", "color: bl/**/ue",
       "color: r/**/ed"},
  };
  for (const OverrideCase& row : cases) {
    SCOPED_TRACE(row.css);
    const FindingsImport import = importOf(row.css);
    const Finding* overridden =
        lastFindingOf(import, FindingKind::RuleOverridden);
    ASSERT_NE(nullptr, overridden);
    ASSERT_NE(kNoOffset, overridden->selectorOffset);
    ASSERT_NE(kNoOffset, overridden->offset);
    ASSERT_NE(kNoOffset, overridden->relatedOffset);
    EXPECT_EQ(row.selector, spanText(import, overridden->selectorOffset,
                                     overridden->selectorEndOffset));
    EXPECT_EQ(row.value,
              spanText(import, overridden->offset, overridden->endOffset));
    EXPECT_EQ(row.related, spanText(import, overridden->relatedOffset,
                                    overridden->relatedEndOffset));
  }
}

TEST(FindingsImportTest, DroppedPiecesEndAtTheirLastByte) {
  const FindingsImport import = importOf(
      "@media print { p { color: red } }\n"
      "h1 , /* c */ h2 {}\n"
      "p { colr: red ; color: blue }");
  EXPECT_EQ(std::vector<std::string>{"@media print"},
            placedTexts(import, FindingKind::AtRuleSkipped));
  EXPECT_EQ(std::vector<std::string>{"h1 , /* c */ h2"},
            placedTexts(import, FindingKind::SelectorDropped));
  EXPECT_EQ(std::vector<std::string>{"colr: red"},
            placedTexts(import, FindingKind::DeclarationDropped));
}

// The text without its comments, spaces and control characters: what a
// finding's text and the source it was read from share however the reader
// tidied it.
std::string solidBytes(std::string_view text) {
  std::string solid;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.substr(at, 2) == "/*") {
      const size_t close = text.find("*/", at + 2);
      if (close == std::string_view::npos) break;
      at = close + 1;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte <= 0x20 || byte == 0x7F) continue;
    solid.push_back(text[at]);
  }
  return solid;
}

// Whether the bytes of named appear in written in their order, from its
// first byte on: the reader drops a few bytes from a text it keeps (the '!'
// of a priority, a stray '*', what ends a name), never adds one. With
// wholeText written also ends with named's last byte.
bool isWrittenAs(std::string_view named, std::string_view written,
                 bool wholeText) {
  if (named.empty() || written.empty() || named.front() != written.front() ||
      (wholeText && named.back() != written.back())) {
    return false;
  }
  size_t at = 0;
  for (const char c : written) {
    if (at < named.size() && named[at] == c) ++at;
  }
  return at == named.size();
}

// The first word of a property name: "border" of "border-top-style".
std::string_view familyOf(std::string_view property) {
  return property.substr(0, property.find('-'));
}

// Whether the finding's place in text holds what the finding names: the
// selector, prelude, declaration or value it is about. A value the reader
// took from a shorthand, or copied, is placed at its whole declaration,
// which then names the property or its shorthand and holds the value.
bool holdsItsText(std::string_view text, const Finding& finding) {
  if (finding.offset == kNoOffset || finding.endOffset == kNoOffset ||
      finding.endOffset < finding.offset || finding.endOffset > text.size()) {
    return false;
  }
  const std::string written = solidBytes(
      text.substr(finding.offset, finding.endOffset - finding.offset));
  const std::string_view named = finding.text;
  // A declaration may end in bytes that its name and value leave out.
  const bool isDeclaration = finding.kind == FindingKind::DeclarationDropped ||
                             finding.kind == FindingKind::ValueChanged ||
                             finding.kind == FindingKind::RuleOverridden;
  if (isWrittenAs(solidBytes(named), written, !isDeclaration)) return true;
  // A declaration without a value, such as one a ';' cut out of a URL.
  if (finding.kind == FindingKind::DeclarationDropped &&
      named.ends_with(": ") &&
      isWrittenAs(solidBytes(named.substr(0, named.size() - 2)), written,
                  false)) {
    return true;
  }
  if (finding.kind != FindingKind::ValueChanged &&
      finding.kind != FindingKind::RuleOverridden) {
    return false;
  }
  const size_t colon = named.find(": ");
  const size_t writtenColon = written.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string value = solidBytes(named.substr(colon + 2));
  if (isWrittenAs(value, written, true)) return true;
  if (writtenColon == std::string::npos ||
      familyOf(written.substr(0, writtenColon)) !=
          familyOf(named.substr(0, colon))) {
    return false;
  }
  // The value's bytes in their order in the declaration's value.
  size_t at = 0;
  for (const char c : written.substr(writtenColon + 1)) {
    if (at < value.size() && value[at] == c) ++at;
  }
  return !value.empty() && at == value.size();
}

std::filesystem::path stylesheetDir() {
  if (const char* fromEnvironment = std::getenv("FILTER_STYLESHEET_DIR")) {
    return fromEnvironment;
  }
  return FILTER_STYLESHEET_DIR;
}

// The framework sheets as written (not minified): those whose rules carry
// banner comments, comments inside preludes and members across lines.
// The playground exports the records it reads from the result block, where
// the export command reads them back from the record dump: both must give
// the same records, byte for byte.
TEST(FindingsImportTest, TheDumpReadsBackAsTheRecordsOfTheBlock) {
  const char* const sheets[] = {
      "p { color: red; margin: 1pt 2pt; font: bold 12pt Georgia, serif }",
      "h1 { font-size: 1.5em; text-indent: 10%; white-space: pre }\n"
      "em { font-style: italic; opacity: 0.5; direction: rtl }",
      "td { border-left: thin solid #123456; padding: 2px 4px;"
      " background-color: #fe0; vertical-align: middle; width: 50% }",
      "ul.a { list-style: square inside } ol.b { list-style-type: "
      "lower-roman } .c { font-family: \"Noto Sans\"; height: 3pt }",
  };
  std::vector<std::string> texts(std::begin(sheets), std::end(sheets));
  for (const char* name : {"fomantic-ui-2.9.4.css", "bootstrap-5.3.9.css"}) {
    std::ifstream in(stylesheetDir() / name, std::ios::binary);
    if (in) {
      texts.emplace_back(std::istreambuf_iterator<char>(in),
                         std::istreambuf_iterator<char>());
    }
  }
  for (const std::string& sheet : texts) {
    SCOPED_TRACE(sheet.substr(0, 80));
    const FindingsImport import = importOf(sheet);
    std::vector<HostBlockStyle> fromBlock;
    std::string error;
    ASSERT_TRUE(readResultRecords(import.resultBlock, fromBlock, error))
        << error;
    std::string json;
    ASSERT_TRUE(dumpResultBlock(std::vector<uint8_t>(import.resultBlock.begin(),
                                                     import.resultBlock.end()),
                                json, error))
        << error;
    std::vector<HostBlockStyle> fromDump;
    ASSERT_TRUE(readRecordsJson(json, fromDump, error)) << error;
    ASSERT_EQ(fromDump.size(), fromBlock.size());
    ASSERT_FALSE(fromBlock.empty());
    for (size_t index = 0; index < fromBlock.size(); ++index) {
      SCOPED_TRACE(index);
      EXPECT_EQ(0, std::memcmp(&fromDump[index].record,
                               &fromBlock[index].record, sizeof(StyleRecord)));
      EXPECT_EQ(fromDump[index].name, fromBlock[index].name);
      EXPECT_EQ(fromDump[index].trailingBytes, fromBlock[index].trailingBytes);
    }
  }
}

// The finding of a cut font name tells the bytes the record keeps: a
// character that does not fit whole is left out, so the cut may be short of
// the field's 32 bytes.
TEST(FindingsImportTest, CutFontNameTellsTheBytesKept) {
  struct CutCase {
    unsigned codePage;
    std::string family;
    size_t kept;
  };
  const std::string letters31(31, 'a');
  const CutCase cases[] = {
      {1252, "abcdefghijklmnopqrstuvwxyz0123456789ABCD", 32},
      // 31 letters and ソ (83 5C): the character would end past the field.
      {932, letters31 + "\x83\x5C", 31},
      {932, letters31 + "b\x83\x5C", 32},
      // 30 letters and the three bytes of U+3042.
      {65001, std::string(30, 'a') + "\xE3\x81\x82", 30},
  };
  for (const CutCase& row : cases) {
    const std::string how = "cut to " + std::to_string(row.kept) + " bytes";
    SCOPED_TRACE(how + " in " + std::to_string(row.codePage));
    const ScopedCodePage codePage(row.codePage);
    if (!codePage.isActive()) continue;
    const FindingsImport import =
        importOf("p { font-family: \"" + row.family + "\" }");
    const Finding* cut = lastFindingOf(import, FindingKind::ValueChanged);
    ASSERT_NE(nullptr, cut);
    // The bytes kept, from the first.
    EXPECT_NE(std::string::npos,
              cut->message.find(how + " to " + row.family.substr(0, row.kept) +
                                " for "))
        << cut->message;
  }
}

TEST(FindingsImportTest, EveryFindingOfFrameworkSheetsHoldsItsText) {
  const char* const names[] = {"fomantic-ui-2.9.4.css", "semantic-ui-2.5.0.css",
                               "foundation-6.9.0.css", "bootstrap-5.3.9.css"};
  size_t found = 0;
  for (const char* name : names) {
    const std::filesystem::path file = stylesheetDir() / name;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    SCOPED_TRACE(name);
    ++found;
    const std::string css((std::istreambuf_iterator<char>(in)),
                          std::istreambuf_iterator<char>());
    const FindingsImport import = importOf(css);
    size_t wrong = 0;
    for (const Finding& finding : import.findings) {
      if (holdsItsText(import.text, finding)) continue;
      if (++wrong <= 10) {
        ADD_FAILURE() << findingKindName(finding.kind) << " at "
                      << (finding.offset == kNoOffset
                              ? std::string("no place")
                              : std::to_string(finding.offset))
                      << ": " << finding.text << " written as "
                      << (finding.endOffset > finding.offset &&
                                  finding.endOffset <= import.text.size()
                              ? import.text.substr(
                                    finding.offset,
                                    finding.endOffset - finding.offset)
                              : std::string("?"));
      }
    }
    EXPECT_EQ(0u, wrong) << "of " << import.findings.size() << " findings";
    std::cout << name << ": " << import.findings.size() << " findings, "
              << wrong << " without the place of their text\n";
  }
  if (found == 0) {
    GTEST_SKIP() << "no framework sheets in " << stylesheetDir()
                 << "; run bench/fetch_stylesheets.sh first";
  }
}

}  // namespace
