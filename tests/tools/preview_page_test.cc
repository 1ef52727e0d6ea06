// The preview page: untrusted texts stay text, and the page's structure does
// not depend on them.
#include "author/preview_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct EscapeCase {
  const char* input;
  const char* expected;
};

// Each bad byte is replaced by its own U+FFFD, the bytes EF BF BD, so the cut-off E2 82 gives two.
// In "\xC3(" the bracket cannot continue the character and is kept. Tab and line feed pass, while
// the carriage return is replaced. The literal with \x01 is split because the "c" after it would
// be read as another hex digit.
TEST(PreviewPageTest, EscapesMarkupQuotesControlsAndBadUtf8) {
  const EscapeCase cases[] = {
      {"a&b", "a&amp;b"},
      {"<p>", "&lt;p&gt;"},
      {"\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
      {"tab\tline\n", "tab\tline\n"},
      {"nul\x01"
       "cr\r",
       "nul\xEF\xBF\xBD"
       "cr\xEF\xBF\xBD"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xC3(", "\xEF\xBF\xBD("},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong '/'
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
  };
  for (const EscapeCase& row : cases) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(row.expected, escapeHtml(row.input));
  }
}

TEST(PreviewPageTest, ConvertsUtf16AndReplacesLoneSurrogates) {
  EXPECT_EQ("h\xC3\xA9", utf8FromUtf16(u"h\u00E9"));
  EXPECT_EQ("\xE2\x82\xAC", utf8FromUtf16(u"\u20AC"));
  EXPECT_EQ("\xF0\x9F\x98\x80", utf8FromUtf16(u"\U0001F600"));
  // The x between the halves keeps them from forming a pair, so each is replaced alone. The final
  // 0 ends the text, as the array is passed without a length.
  const char16_t lone[] = {0xD83D, u'x', 0xDE00, 0};
  EXPECT_EQ("\xEF\xBF\xBDx\xEF\xBF\xBD", utf8FromUtf16(lone));
}

size_t countOf(const std::string& text, char c) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// Puts the same text into the file name, the summary and each style's name, CSS and findings, with
// one style for each listed group, so that a place without escaping shows up in whichever kind of
// sample it sits.
PreviewDocument documentWith(const std::string& text) {
  PreviewDocument document;
  document.fileName = text;
  document.summary = {text};
  for (const PreviewGroup group :
       {PreviewGroup::Paragraph, PreviewGroup::Character,
        PreviewGroup::TableCell, PreviewGroup::NoStyle}) {
    PreviewStyle style;
    // Taken before the push, so the records count from 1.
    style.recordIndex = document.styles.size() + 1;
    style.name = text;
    style.group = group;
    style.recordCss = "color: " + text + ";";
    style.hasSource = true;
    style.sourceCss = text;
    style.findings = {{text, text, text}};
    document.styles.push_back(style);
  }
  return document;
}

// Every text of a document is hostile: the page must have exactly the
// markup and quotes of the same page made of harmless texts.
TEST(PreviewPageTest, UntrustedTextsAddNoMarkupAndLeaveNoAttribute) {
  const std::string hostile[] = {
      "</style><script>alert(1)</script>",
      "\" onmouseover=\"alert(1)",
      "'><img src=x onerror=alert(1)>",
      "red\"><style>body{display:none}</style>",
      "</p></div></article><!--",
      "&quot;&#39;&lt;",
  };
  for (const std::string& text : hostile) {
    SCOPED_TRACE(text);
    const std::string page = renderPreviewPage(documentWith(text));
    // The harmless text has the same length, so a length shown or used in the page cannot make the
    // two differ.
    const std::string plain =
        renderPreviewPage(documentWith(std::string(text.size(), 'x')));
    // A raw "<p>" would add one "<" and one ">" to the count, whereas an escaped one adds neither.
    // The counts hold without knowing the page's own markup.
    EXPECT_EQ(countOf(plain, '<'), countOf(page, '<'));
    EXPECT_EQ(countOf(plain, '>'), countOf(page, '>'));
    EXPECT_EQ(countOf(plain, '"'), countOf(page, '"'));
    EXPECT_EQ(countOf(plain, '\''), countOf(page, '\''));
    EXPECT_EQ(std::string::npos, page.find("<script"));
  }
}

// The records come as cell 1, first 2, run 3, second 4. The page must show 2, 4, 3, 1: paragraphs,
// then characters, then table cells, with record order kept inside a group.
TEST(PreviewPageTest, ForbidsEveryFetchAndGroupsStylesInRecordOrder) {
  PreviewDocument document;
  document.fileName = "a.css";
  const std::pair<const char*, PreviewGroup> styles[] = {
      {"cell", PreviewGroup::TableCell},
      {"first", PreviewGroup::Paragraph},
      {"run", PreviewGroup::Character},
      {"second", PreviewGroup::Paragraph},
  };
  for (const auto& [name, group] : styles) {
    PreviewStyle style;
    style.recordIndex = document.styles.size() + 1;
    style.name = name;
    style.group = group;
    document.styles.push_back(style);
  }
  const std::string page = renderPreviewPage(document);
  // The policy blocks all loading by default and excepts inline styles only.
  EXPECT_NE(std::string::npos,
            page.find("Content-Security-Policy\" content=\"default-src "
                      "'none'; style-src 'unsafe-inline'\""));
  const size_t first = page.find("data-record=\"2\"");
  const size_t second = page.find("data-record=\"4\"");
  const size_t run = page.find("data-record=\"3\"");
  const size_t cell = page.find("data-record=\"1\"");
  // npos is the largest size_t, so once the cell is found, the chain of smaller-than checks below
  // also proves that the other three were found.
  ASSERT_NE(std::string::npos, cell);
  EXPECT_LT(first, second);
  EXPECT_LT(second, run);
  EXPECT_LT(run, cell);
  // The sample's element follows the group: td for a table cell, span for characters, div for a
  // paragraph.
  EXPECT_NE(std::string::npos,
            page.find("<td class=\"sample\" data-record=\"1\""));
  EXPECT_NE(std::string::npos,
            page.find("<span class=\"sample\" data-record=\"3\""));
  EXPECT_NE(std::string::npos,
            page.find("<div class=\"sample\" data-record=\"2\""));
}

TEST(PreviewPageTest, GreysDeclarationsThatChangeNothingOnScreen) {
  PreviewDocument document;
  PreviewStyle style;
  style.recordIndex = 1;
  style.group = PreviewGroup::Paragraph;
  // No display is set here, so the list-style-type has no list item to act on and is expected
  // grey, like the two declarations about page breaks.
  style.recordCss =
      "widows: 2;\npage-break-after: avoid;\nlist-style-type: disc;\n"
      "color: #FF0000;";
  style.hasSource = true;
  // With display: list-item beside it, the list-style-type does show on screen and must not be
  // grey.
  style.sourceCss = "list-style-type: square;\ndisplay: list-item;";
  document.styles.push_back(style);
  const std::string page = renderPreviewPage(document);
  for (const char* grey :
       {"widows: 2;", "page-break-after: avoid;", "list-style-type: disc;"}) {
    EXPECT_NE(std::string::npos,
              page.find("<span class=\"quiet\">" + std::string(grey)))
        << grey;
  }
  // The search begins inside the opening tag, so it finds a declaration only when that is the
  // first text in a grey span.
  EXPECT_EQ(std::string::npos, page.find("quiet\">color"));
  EXPECT_EQ(std::string::npos, page.find("quiet\">list-style-type: square"));
}

}  // namespace
