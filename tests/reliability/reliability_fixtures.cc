/*
 * Supplies the inputs the reliability tests loop over, as labelled byte buffers: CSS texts for the
 * import and host style blocks for the export. Helpers encode literals, read style sheets below
 * FILTER_SOURCE_DIR or generate long inputs, and the two functions at the end gather their
 * results. Export blocks are either put together with HostBlockBuilder or taken from a QP_Import
 * run whose records are packed again, so exportFixtures() depends on a working import. A file that
 * cannot be read or an import that fails adds a test failure, yet the list keeps its length.
 */
#include "reliability_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "css_filter.h"
#include "host/host_block_writer.h"
#include "host/result_block_reader.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "support/host_block_builder.h"

namespace {

// Copies the bytes unchanged and adds the NUL, which has to mark the end because QP_Import
// receives a pointer without a length.
Bytes eightBit(std::string_view text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// A byte-order mark, the units in the chosen order and a 16-bit NUL.
Bytes utf16(std::u16string_view text, bool bigEndian) {
  Bytes bytes;
  const auto append = [&](char16_t unit) {
    // U+20AC gives low 0xAC and high 0x20, so it is stored as AC 20 in little-endian and 20 AC in
    // big-endian order.
    const auto low = static_cast<uint8_t>(unit & 0xFF);
    const auto high = static_cast<uint8_t>(unit >> 8);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  };
  // The mark takes the same path as the text, so it comes out as FF FE or FE FF and always agrees
  // with the units after it.
  append(0xFEFF);
  for (char16_t unit : text) append(unit);
  append(0);
  return bytes;
}

std::string readSourceFile(const std::string& relativePath) {
  const std::string path = std::string(FILTER_SOURCE_DIR) + "/" + relativePath;
  // Binary mode keeps line ends as they are in the file, also on Windows.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

// Most properties the import maps, shorthands, a table cell, a list, a
// character style, merged and grouped selectors, and what the reader drops.
constexpr std::string_view kManyProperties =
    "@import url(other.css);\n"
    "body { font: italic bold 12pt/14pt Georgia, serif; color: #336699;"
    " background: #FFFFE0 }\n"
    "p, li { margin: 1pt 2pt 3pt 4pt; padding: 0.1in; text-indent: -12pt;"
    " line-height: 150%; text-align: justify; widows: 3; orphans: 1 }\n"
    "h1 { border: 2pt solid red; border-top-color: blue;"
    " page-break-before: always; page-break-after: avoid;"
    " text-transform: uppercase; letter-spacing: 1pt }\n"
    "td { display: table-cell; vertical-align: bottom; padding: 2pt 4pt;"
    " border-left: 1px dotted gray; background-color: #DDE4EE }\n"
    "ul { list-style: square inside; margin-left: 0.5in }\n"
    "ol { list-style-type: lower-roman; list-style-position: outside }\n"
    ".em { display: inline; font-style: italic; text-decoration: underline"
    " line-through; font-variant: small-caps; font-size: larger }\n"
    "pre { white-space: pre; font-family: 'Courier New', monospace;"
    " float: left; width: 50%; height: 2em; opacity: 0.5 }\n"
    "p { color: green !important; margin-top: 0 }\n"
    "p { color: red; unknown-property: 1; margin-bottom: bogus }\n"
    "@media print { body { font-size: 10pt } }\n"
    "/* a comment */ a:hover, h2 > b { color: navy }\n"
    "blockquote { border-width: thin medium thick 3px;"
    " border-style: dashed double groove ridge; border-color: #123 #456 }\n";

// Long names, so that few rules make records that pass the 64000-byte
// staging buffer more than once (every rule costs the loops many runs).
std::string longName(int index) {
  // 60 fixed characters, 40 times x and the index make 101 to 103 characters here; the index keeps
  // the names distinct.
  return "section-heading-with-a-rather-long-name-for-the-style-sheet-" +
         std::string(40, 'x') + std::to_string(index);
}

std::string manyRules() {
  std::string text;
  for (int index = 0; index < 150; ++index) {
    const std::string name = longName(index);
    // Adding to 100000 keeps six digits, from #100000 to #100149, so each is a complete colour.
    text += name + " { color: #" + std::to_string(100000 + index) +
            "; margin-left: " + std::to_string(index % 40) +
            "pt; font-weight: bold }\n";
    // A repeated name merges into the record already made.
    if (index % 40 == 0) text += name + " { font-style: italic }\n";
  }
  return text;
}

StyleRecord paragraphStyle() {
  StyleRecord record = defaultHostRecord(1);
  // Copies the 15 characters without the literal's NUL; the rest of the field stays as
  // defaultHostRecord left it.
  std::memcpy(record.fontName, "Times New Roman", 15);
  for (size_t at = 0; at < 15; ++at) {
    // Widening byte by byte gives the right UTF-16 units only because the name is ASCII.
    record.fontNameW[at] = static_cast<uint16_t>(record.fontName[at]);
  }
  record.fontSize = -240;
  record.charMask = 0x1 | 0x2;
  record.leftIndent = 720;
  record.spaceAfter = 120;
  record.paraFlags = 0x4000;
  record.borderFlags = 0x200 | 0xF;
  record.borderWidth = 20;
  record.borderDistance = 40;
  record.borderColor = 0x00FF0000;
  record.paraMask = 0x1 | 0x2 | 0x20 | 0x80 | 0x100 | 0x200 | 0x200000;
  return record;
}

Bytes builtStyles() {
  HostBlockBuilder builder;
  // The first record named [NORMAL] gives no rule.
  builder.addStyle(paragraphStyle(), u"[NORMAL]");
  builder.addStyle(paragraphStyle(), u"Body Text");
  StyleRecord heading = paragraphStyle();
  // Counted from one in the order of the addStyle calls, 2 is Body Text and 4, used further down,
  // is Emphasis; a style inserted before them would shift both.
  heading.parentIndex = 2;
  heading.fontWeight = 700;
  heading.textColor = 0x00336699;
  heading.fontSize = -400;
  // Adds to the bits paragraphStyle() set: 0x3 becomes 0x87.
  heading.charMask |= 0x4 | 0x80;
  builder.addStyle(heading, u"Heading 1");
  StyleRecord emphasis = defaultHostRecord(2);
  emphasis.italic = 1;
  emphasis.underline = 1;
  emphasis.backColor = 0x0000FFFF;
  emphasis.charMask = 0x8 | 0x10 | 0x100;
  builder.addStyle(emphasis, u"Emphasis");
  // Neither paragraph nor character style, and no name: both skipped.
  builder.addStyle(defaultHostRecord(3), u"other kind");
  builder.addStyle(paragraphStyle(), u"");
  // Copied once emphasis is complete, so its mask 0x118 comes along and grows to 0x138 below.
  StyleRecord cafe = emphasis;
  cafe.parentIndex = 4;
  cafe.strikeout = 1;
  cafe.charMask |= 0x20;
  builder.addStyle(cafe, u"Caf\u00E9 \u20AC");
  return builder.build();
}

// Enough text that the output is delivered in three pieces.
Bytes manyStyles() {
  HostBlockBuilder builder;
  for (int index = 0; index < 60; ++index) {
    StyleRecord record = paragraphStyle();
    // Each colour byte is a multiple of index without a carry: the last index, 59, gives 0x3B76B1,
    // so all 60 colours differ.
    record.textColor = static_cast<uint32_t>(index * 0x010203);
    record.charMask |= 0x80;
    const std::string name = longName(index);
    builder.addStyle(record, std::u16string(name.begin(), name.end()));
  }
  return builder.build();
}

// The records of an import result as a host would keep them: each with its
// attribute entries after the name.
Bytes packedImport(const Bytes& cssText) {
  void* resultBlock = nullptr;
  const uint16_t code = QP_Import(nullptr, nullptr, cssText.data(),
                                  &resultBlock, nullptr, nullptr);
  EXPECT_EQ(ResultOk, code);
  // EXPECT_EQ lets the function run on, so a failed import has to leave here before its block is
  // used.
  if (code != ResultOk) return {};
  const OwnedGlobalBlock owned(resultBlock);
  Bytes block(platform::globalSize(owned.get()));
  {
    // The lock lasts only for the copy; the records are read from the local bytes afterwards.
    const LockedBlock locked(owned.get());
    if (!locked.isLocked()) return {};
    std::memcpy(block.data(), locked.data(), block.size());
  }
  std::vector<HostBlockStyle> styles;
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(block.data()),
                               block.size());
  EXPECT_TRUE(readResultRecords(bytes, styles, error)) << error;
  // 1800 is also the version HostBlockBuilder starts with, so both kinds of export fixture carry
  // the same one.
  return writeHostBlock(1800, styles);
}

}  // namespace

std::vector<ImportFixture> importFixtures() {
  const std::u16string accented =
      u"p { font-family: 'Caf\u00E9 \u20AC'; color: red }\n"
      u"h1, h2 { margin: 1pt; border-bottom: thin solid }";
  // The same text as accented, with U+00E9 as C3 A9 and U+20AC as E2 82 AC. A hex escape swallows
  // every hex digit after it, so a letter from a to f must not directly follow one.
  const std::string utf8 =
      "p { font-family: 'Caf\xC3\xA9 \xE2\x82\xAC'; color: red }\n"
      "h1, h2 { margin: 1pt; border-bottom: thin solid }";
  return {
      {"two rules", eightBit("h1 { color: red } h2 { margin: 1pt }")},
      {"many properties", eightBit(kManyProperties)},
      {"styles.css", eightBit(readSourceFile("tests/filter/data/styles.css"))},
      {"sample.css", eightBit(readSourceFile("examples/sample.css"))},
      {"UTF-16LE", utf16(accented, false)},
      {"UTF-16BE", utf16(accented, true)},
      {"UTF-8 with mark", eightBit("\xEF\xBB\xBF" + utf8)},
      {"UTF-8 @charset", eightBit("@charset \"utf-8\";" + utf8)},
      {"staging overflow", eightBit(manyRules())},
  };
}

std::vector<ExportFixture> exportFixtures() {
  return {
      {"built styles", builtStyles()},
      {"empty table", HostBlockBuilder().build()},
      {"many styles", manyStyles()},
      {"styles.css records",
       packedImport(eightBit(readSourceFile("tests/filter/data/styles.css")))},
      {"sample.css records",
       packedImport(eightBit(readSourceFile("examples/sample.css")))},
  };
}
