// The preview page: one self-contained HTML document that shows every style
// of an import (or of a host block) as a styled sample, beside the same
// sample styled by the rules it came from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How a record is shown: as a paragraph, as a run inside a paragraph, as a
// table cell, or not at all (records that are no host style).
enum class PreviewGroup { Paragraph, Character, TableCell, NoStyle };

// What the import noticed about a style. All texts are UTF-8.
struct PreviewFinding {
  std::string location;  // "LINE:COL", or empty
  std::string message;
  std::string kind;
};

// One record of the result, in result order. All texts are UTF-8; none of
// them needs to be trusted.
struct PreviewStyle {
  size_t recordIndex = 0;  // 1-based position in the result or table
  std::string name;
  // "LINE:COL" of the selector that made the record, or empty.
  std::string location;
  PreviewGroup group = PreviewGroup::NoStyle;
  // Declarations translated from the record's fields ("property: value;"
  // each), which the sample is styled with.
  std::string recordCss;
  // The declaration blocks of the source rules for this name, joined in
  // source order; shown only when hasSource is set.
  bool hasSource = false;
  std::string sourceCss;
  std::vector<PreviewFinding> findings;
};

struct PreviewDocument {
  std::string fileName;  // UTF-8, shown in the title and header
  // Lines under the title, such as the number of rules read.
  std::vector<std::string> summary;
  std::vector<PreviewStyle> styles;
};

// The page: styles grouped by PreviewGroup (each group in record order),
// every sample at its real size. Each styled sample carries the class
// "sample" and data-record="N" (the record index); a source sample carries
// "source-sample" instead. The page needs no script and loads nothing: a
// content security policy forbids every fetch, and every text from the
// document is escaped, so no input can add markup or leave its attribute.
std::string renderPreviewPage(const PreviewDocument& document);

// Text for HTML content and for quoted attribute values: & < > " ' become
// character references; control characters other than tab and line feed
// and bytes that are not UTF-8 become U+FFFD.
std::string escapeHtml(std::string_view text);

// UTF-16 units as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view units);
