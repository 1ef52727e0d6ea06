// The import run: CSS text to a global block of host style records.
#pragma once

#include <string_view>

#include "platform/global_block.h"

class CssImporter {
 public:
  // cssText is 8-bit text in the active ANSI code page; it must outlive the
  // importer.
  explicit CssImporter(std::string_view cssText);
  ~CssImporter();
  CssImporter(const CssImporter&) = delete;
  CssImporter& operator=(const CssImporter&) = delete;

  // Returns the unlocked result block, which the caller then owns. Raises 9
  // when the reader declines the text or it holds no rule, 3 when the global
  // block cannot be allocated, resized or locked.
  OwnedGlobalBlock run();
};
