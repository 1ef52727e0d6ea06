// Host style records seen as CSS for the preview: what a record shows as in
// a browser, and the preview documents of a style sheet and of a host block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "author/preview_page.h"
#include "host/host_block_writer.h"

// How the preview shows a record: styleKind 2 as a run of text, styleKind 1
// as a paragraph, or as a table cell when its display entry carries a cell
// record; anything else is no style.
PreviewGroup previewGroupOf(const HostBlockStyle& style);

// The declarations ("property: value;" one a line) that style a sample of
// the record: the ones the export writes for it, with the face name quoted
// as a CSS string, and what a browser needs to show the rest of the record:
// the margins and first-line indent of every paragraph style, a list
// item's display, the relative font size and indent, width, height,
// white-space, direction and opacity entries, and the padding, borders,
// shading and vertical alignment of a cell record.
std::string recordCssOf(const HostBlockStyle& style);

// The preview of a style sheet: cssBytes is the file as the host passes it
// (followed by a 32-bit NUL), resultBlock what the import returned for it.
bool previewStyleSheet(std::string_view fileName, std::string_view cssBytes,
                       std::string_view resultBlock, PreviewDocument& document,
                       std::string& error);

// The preview of a host block: the styles the export would write, in table
// order, each with its own fields (not reduced against its parent).
bool previewHostBlock(std::string_view fileName, std::string_view blockBytes,
                      PreviewDocument& document, std::string& error);
