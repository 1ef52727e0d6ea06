// The preview documents of a style sheet and of a host block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "author/preview_page.h"
#include "host/host_block_writer.h"

// The preview of a style sheet: cssBytes is the file as the host passes it
// (followed by a 32-bit NUL), resultBlock what the import returned for it.
bool previewStyleSheet(std::string_view fileName, std::string_view cssBytes,
                       std::string_view resultBlock, PreviewDocument& document,
                       std::string& error);

// The preview of a host block: the styles the export would write, in table
// order, each with its own fields (not reduced against its parent).
bool previewHostBlock(std::string_view fileName, std::string_view blockBytes,
                      PreviewDocument& document, std::string& error);
