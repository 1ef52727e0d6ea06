// Host style records seen as CSS for display: how the preview groups a
// record and what it shows as in a browser.
#pragma once

#include <string>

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
