// Writes the preview page. The page's own look lives in one style element;
// samples are styled only through their style attributes, inside boxes that
// reset everything the page would pass on to them.
#include "author/preview_page.h"

#include <array>
#include <cstdint>

#include "json/utf8.h"

namespace {

// Builds one self-contained HTML page from a PreviewDocument. PageWriter appends to a single
// string from top to bottom: head, header with links, then one section per group that has styles,
// each style being an article with two samples, their declarations and its findings. The group
// table drives both links and sections. Text from the document enters the page through escapeHtml,
// which also repairs broken UTF-8, while numbers and the constants here are written as they are.
// utf8FromUtf16 stands apart and gives UTF-8 that is not yet escaped.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

constexpr std::string_view kParagraphText =
    "The quick brown fox jumps over the lazy dog. Pack my box with five "
    "dozen liquor jugs. How vexingly quick daft zebras jump, and how the "
    "second line of a paragraph shows its spacing.";
constexpr std::string_view kRunText = "a styled run of text";
constexpr std::string_view kCellText = "Cell text";

// The page's look. Sample boxes start from the initial values of every
// property, so nothing of the page reaches a sample; their base font is the
// one a host document starts from.
constexpr std::string_view kPageStyle = R"(
body { margin: 0; background: #eef1f5; color: #1c2430;
  font: 14px/1.45 "DejaVu Sans", Verdana, sans-serif; }
header { background: #1f3a5f; color: #fff; padding: 18px 28px 14px; }
header h1 { margin: 0; font-size: 21px; font-weight: 600; }
header h1 .file { font-family: "DejaVu Sans Mono", monospace; }
header ul { list-style: none; margin: 6px 0 0; padding: 0; color: #d5e0ef; }
header nav { margin-top: 8px; }
header nav a { color: #fff; margin-right: 18px; }
main { padding: 6px 28px 28px; max-width: 1280px; }
section > h2 { font-size: 17px; margin: 22px 0 8px; padding-bottom: 4px;
  border-bottom: 2px solid #b9c4d4; }
section > h2 .count { color: #5d6878; font-weight: normal; }
article { background: #fff; border: 1px solid #d3d9e2; border-radius: 6px;
  margin: 10px 0; padding: 10px 14px 12px; }
.head { display: flex; gap: 10px; align-items: baseline; }
.index { color: #5d6878; min-width: 2.5em; }
.name { font: 600 15px "DejaVu Sans Mono", monospace; overflow-wrap: anywhere; }
.head .where { font: 12px "DejaVu Sans Mono", monospace; color: #5d6878; }
.kind { font-size: 12px; background: #e3eaf4; color: #23406a;
  border-radius: 9px; padding: 0 8px; }
.pair { display: grid; grid-template-columns: 1fr 1fr; gap: 14px;
  margin-top: 8px; }
.column > h3 { margin: 0 0 4px; font-size: 11px; font-weight: 600;
  letter-spacing: 0.06em; text-transform: uppercase; color: #5d6878; }
.box { all: initial; display: block; contain: layout paint; overflow: hidden;
  min-height: 24px; padding: 10px 12px; background: #fff; color: #000;
  border: 1px dashed #b9c4d4; font-family: "DejaVu Serif", serif;
  font-size: 12pt; }
.box table { border-collapse: separate; }
.box td.neighbour { border: 1px dotted #b9c4d4; padding: 2px 6px; }
.none { color: #5d6878; font-style: italic; margin: 0; }
pre .quiet { color: #a3abb6; }
pre { margin: 6px 0 0; padding: 5px 8px; background: #f5f7fa;
  font: 12px/1.4 "DejaVu Sans Mono", monospace; color: #39424f;
  white-space: pre-wrap; overflow-wrap: anywhere; }
ul.findings { margin: 8px 0 0; padding: 6px 10px 6px 28px;
  background: #fff7e0; border-left: 3px solid #e0a800; }
ul.findings .where { font-family: "DejaVu Sans Mono", monospace;
  color: #5d6878; }
ul.findings .finding-kind { color: #8a5a00; }
)";

struct GroupText {
  PreviewGroup group;
  std::string_view id;
  std::string_view title;
  std::string_view kind;
};

// The order here is the order of links and sections. A style whose group has no entry appears
// nowhere on the page. The id serves as both link target and section id, so it has to be unique
// and fit an attribute unescaped, as do the other texts in markup.
constexpr std::array<GroupText, 4> kGroups = {{
    {PreviewGroup::Paragraph, "paragraph", "Paragraph styles", "paragraph"},
    {PreviewGroup::Character, "character", "Character styles", "character"},
    {PreviewGroup::TableCell, "table-cell", "Table cell styles", "table cell"},
    {PreviewGroup::NoStyle, "no-style", "Records that are no style",
     "no style"},
}};

// The length of the UTF-8 sequence at text[at], or 0 when the bytes there
// are no valid sequence (overlong forms and surrogates included).
size_t utf8SequenceLength(std::string_view text, size_t at) {
  // Zero tells escapeHtml to replace one byte and go on with the next, so a valid sequence must
  // never give zero.
  const Utf8Sequence read = decodeUtf8(text, at);
  if (!read.valid || isHighSurrogate(read.code) || isLowSurrogate(read.code)) {
    return 0;
  }
  return read.length;
}

// Page breaks, widows and orphans, and list markers of what is no list
// item.
bool hasNoVisibleEffect(std::string_view declaration, bool listItem) {
  // The name is taken from the very start of the line up to the colon and compared exactly, so a
  // declaration with leading blanks or capitals counts as visible. Without a colon the whole line
  // is the name.
  const std::string_view property =
      declaration.substr(0, declaration.find(':'));
  constexpr std::string_view kPrintOnly[] = {
      "widows", "orphans", "page-break-before", "page-break-after",
      "page-break-inside"};
  for (const std::string_view name : kPrintOnly) {
    if (property == name) return true;
  }
  // A prefix test of ten characters, so "list-style-type" and "list-style-position" match as well
  // as "list-style" itself.
  return !listItem && property.substr(0, 10) == "list-style";
}

// Made for one page: the writer keeps only a reference to the document, which must outlive it, and
// collects all output in out.
class PageWriter {
 public:
  explicit PageWriter(const PreviewDocument& document) : document(document) {}

  std::string write() {
    out +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
        "<meta charset=\"utf-8\">\n"
        // Styles inline only: no fetch of any kind, no script.
        "<meta http-equiv=\"Content-Security-Policy\" "
        "content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>Style preview: ";
    out += escapeHtml(document.fileName);
    out += "</title>\n<style>";
    // Goes in unescaped, since entities are not decoded inside a style element. The text must
    // therefore never contain a closing style tag.
    out += kPageStyle;
    out += "</style>\n</head>\n<body>\n";
    writeHeader();
    out += "<main>\n";
    for (const GroupText& group : kGroups) writeGroup(group);
    out += "</main>\n</body>\n</html>\n";
    // A member is not moved on return by itself, so the move saves copying the whole page. It
    // leaves out without a definite content, so write is called once per writer.
    return std::move(out);
  }

 private:
  // Both the links and the sections ask this, so they leave out the same empty groups and each
  // link has its target.
  size_t countOf(PreviewGroup group) const {
    size_t count = 0;
    for (const PreviewStyle& style : document.styles) {
      if (style.group == group) ++count;
    }
    return count;
  }

  void writeHeader() {
    out += "<header>\n<h1>Style preview of <span class=\"file\">";
    out += escapeHtml(document.fileName);
    out += "</span></h1>\n<ul class=\"summary\">\n";
    for (const std::string& line : document.summary) {
      out += "<li>" + escapeHtml(line) + "</li>\n";
    }
    out +=
        "<li>Grey declarations change nothing on screen: page breaks, "
        "widows and orphans, list markers outside lists.</li>\n";
    out += "</ul>\n<nav>";
    for (const GroupText& group : kGroups) {
      const size_t count = countOf(group.group);
      if (count == 0) continue;
      out += "<a href=\"#";
      out += group.id;
      out += "\">";
      out += group.title;
      out += " (" + std::to_string(count) + ")</a>";
    }
    out += "</nav>\n</header>\n";
  }

  void writeGroup(const GroupText& group) {
    const size_t count = countOf(group.group);
    // An empty group gets no section at all, matching the link left out in writeHeader.
    if (count == 0) return;
    out += "<section id=\"";
    out += group.id;
    out += "\">\n<h2>";
    out += group.title;
    out += " <span class=\"count\">" + std::to_string(count) + "</span></h2>\n";
    // Goes through all styles again for each group, which keeps the document's order within a
    // group.
    for (const PreviewStyle& style : document.styles) {
      if (style.group == group.group) writeStyle(style, group);
    }
    out += "</section>\n";
  }

  void writeStyle(const PreviewStyle& style, const GroupText& group) {
    // The record number makes the article's id and the samples' data attributes, so record 7 gets
    // "record-7" and can be linked to. Two styles with one number would share an id. Being digits,
    // it needs no escaping.
    const std::string index = std::to_string(style.recordIndex);
    out += "<article id=\"record-" + index + "\">\n<div class=\"head\">";
    out += "<span class=\"index\">#" + index + "</span>";
    out += "<span class=\"name\">" + escapeHtml(style.name) + "</span>";
    if (!style.location.empty()) {
      out += "<span class=\"where\">" + escapeHtml(style.location) + "</span>";
    }
    out += "<span class=\"kind\">";
    out += group.kind;
    out += "</span></div>\n<div class=\"pair\">\n";
    out += "<div class=\"column\"><h3>From the record</h3>\n";
    // The record side shows neither sample nor declarations for such a record, even if recordCss
    // is filled; the source side below is still written when there is a source.
    if (style.group == PreviewGroup::NoStyle) {
      out +=
          "<div class=\"box\"><p class=\"none\">The host makes no style "
          "of this record.</p></div>\n";
    } else {
      writeSample(style.group, "sample", "data-record=\"" + index + "\"",
                  style.recordCss);
      writeCss(style.recordCss);
    }
    out += "</div>\n<div class=\"column\"><h3>From the source rules</h3>\n";
    // Decided by the flag and not by empty text: a source rule without declarations still gets a
    // sample and the line "(no declarations)".
    if (style.hasSource) {
      // Samples of records that are no style show as paragraphs.
      const PreviewGroup shape = style.group == PreviewGroup::NoStyle
                                     ? PreviewGroup::Paragraph
                                     : style.group;
      writeSample(shape, "source-sample",
                  "data-source-record=\"" + index + "\"", style.sourceCss);
      writeCss(style.sourceCss);
    } else {
      out +=
          "<div class=\"box\"><p class=\"none\">No source rule.</p>"
          "</div>\n";
    }
    out += "</div>\n</div>\n";
    writeFindings(style.findings);
    out += "</article>\n";
  }

  // The sample element carries the class and data attribute given; css
  // goes into its style attribute, escaped, so it cannot leave it.
  void writeSample(PreviewGroup shape, std::string_view className,
                   const std::string& dataAttribute, const std::string& css) {
    // className and dataAttribute go into the tag as they are, so callers must pass only text that
    // is valid there, as writeStyle does with fixed names and a number. Only css is escaped. The
    // quotes of a font name become &quot; in the markup, and the browser turns them back before it
    // reads the style.
    std::string attributes = "class=\"";
    attributes += className;
    attributes += "\" " + dataAttribute + " style=\"" + escapeHtml(css) + "\"";
    out += "<div class=\"box\">";
    switch (shape) {
      case PreviewGroup::Character:
        // The unstyled words on both sides give the run something to be compared with, and show
        // how it sits in the line.
        out += "<p>Plain text with <span " + attributes + ">";
        out += kRunText;
        out += "</span> inside it.</p>";
        break;
      case PreviewGroup::TableCell:
        // The neighbour's three lines make the row taller than the one-line sample usually is, so
        // the vertical alignment of the styled cell can be seen.
        out += "<table><tr><td " + attributes + ">";
        out += kCellText;
        out +=
            "</td><td class=\"neighbour\">A neighbouring cell<br>three "
            "lines<br>high</td></tr></table>";
        break;
      case PreviewGroup::Paragraph:
      // writeStyle never passes NoStyle, having mapped it to Paragraph; the label keeps the switch
      // complete.
      case PreviewGroup::NoStyle:
        // A div, not a p: a browser's own margins for p would differ from
        // the record's where the source sets none.
        out += "<div " + attributes + ">";
        out += kParagraphText;
        out += "</div>";
        break;
    }
    out += "</div>\n";
  }

  void writeCss(const std::string& css) {
    // An empty pre element would look like a fault of the page, so the absence is spelled out.
    if (css.empty()) {
      out += "<pre>(no declarations)</pre>\n";
      return;
    }
    // Declarations that change nothing on screen are shown grey.
    const bool listItem = css.find("display: list-item") != std::string::npos;
    out += "<pre>";
    size_t start = 0;
    // Handles one declaration per line. For "widows: 2\ncolor: red" the first end is 9 and the
    // next start 10; the second end is 20, the size, and start 21 ends the loop.
    while (start < css.size()) {
      size_t end = css.find('\n', start);
      if (end == std::string::npos) end = css.size();
      const std::string_view line =
          std::string_view(css).substr(start, end - start);
      if (hasNoVisibleEffect(line, listItem)) {
        out += "<span class=\"quiet\">" + escapeHtml(line) + "</span>";
      } else {
        out += escapeHtml(line);
      }
      // The break is written outside the grey span and only where css has one, so the last line
      // gets none added.
      if (end < css.size()) out += "\n";
      start = end + 1;
    }
    out += "</pre>\n";
  }

  void writeFindings(const std::vector<PreviewFinding>& findings) {
    if (findings.empty()) return;
    out += "<ul class=\"findings\">\n";
    for (const PreviewFinding& finding : findings) {
      out += "<li>";
      // Location and kind are optional and leave no empty element behind; the message is always
      // written.
      if (!finding.location.empty()) {
        out += "<span class=\"where\">" + escapeHtml(finding.location) +
               "</span> ";
      }
      out += escapeHtml(finding.message);
      if (!finding.kind.empty()) {
        out += " <span class=\"finding-kind\">[" + escapeHtml(finding.kind) +
               "]</span>";
      }
      out += "</li>\n";
    }
    out += "</ul>\n";
  }

  // A reference, not a copy. In renderPreviewPage the writer is a temporary that is gone before
  // the caller's document can be.
  const PreviewDocument& document;
  std::string out;
};

}  // namespace

std::string renderPreviewPage(const PreviewDocument& document) {
  // The page is moved out of the temporary writer, so the result does not depend on it or on the
  // document.
  return PageWriter(document).write();
}

// Fits element text and quoted attribute values alike, as both kinds of quotes are replaced. Text
// must pass through once only: a second pass would turn &lt; into &amp;lt;.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = utf8SequenceLength(text, at);
    // Only one byte is skipped, so reading resumes at the earliest possible place. "a", the byte
    // FF and "b" give "a", U+FFFD and "b"; a three-byte sequence cut off after two bytes gives two
    // marks.
    if (length == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    // Longer sequences are copied whole, since every character that markup treats specially is
    // ASCII.
    if (length > 1) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    const char c = text[at++];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
      case '\n':
        out.push_back(c);
        break;
      default:
        // Controls other than tab and line feed become U+FFFD, the carriage return included, so a
        // CR LF shows as a mark and then a line break.
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
          out += kReplacement;
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

// The result is well-formed UTF-8 whatever the units are, but it is not escaped for HTML.
std::string utf8FromUtf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t at = 0; at < units.size(); ++at) {
    const char32_t unit = units[at];
    if (isHighSurrogate(unit) && at + 1 < units.size() &&
        isLowSurrogate(units[at + 1])) {
      // Steps over the low half, which the loop would otherwise meet again as a lone surrogate.
      // unit is a copy, so the order in which the arguments are evaluated does not matter. D83D
      // DE00 becomes U+1F600, four bytes.
      appendUtf8(out, combineSurrogates(unit, units[++at]));
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      // A half without its partner is no character and has no valid UTF-8 form, so each one gives
      // its own mark.
      out += kReplacement;
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}
