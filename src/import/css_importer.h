// The import run: CSS text to a global block of host style records, one
// record per distinct selector text in rule order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "import/name_set.h"
#include "import/record_mapping.h"
#include "model/stylesheet.h"
#include "platform/global_block.h"
#include "record/record_writer.h"

class CssImporter {
 public:
  // cssText is 8-bit text in the active ANSI code page; it must outlive the
  // importer.
  explicit CssImporter(std::string_view cssText);
  // Converts a style sheet that is already read instead of reading text.
  explicit CssImporter(std::unique_ptr<Stylesheet> sheet);
  ~CssImporter();
  CssImporter(const CssImporter&) = delete;
  CssImporter& operator=(const CssImporter&) = delete;

  // Returns the unlocked result block, which the caller then owns. Raises 9
  // when the reader declines the text or it holds no rule, 3 when the global
  // block cannot be allocated, resized or locked.
  OwnedGlobalBlock run();

 private:
  // One record for selector's text, unless the name is too long for the
  // record or already has one.
  void buildRecord(const Selector& selector);
  bool isDuplicateName() const;

  std::string_view cssText;
  std::unique_ptr<Stylesheet> stylesheet;
  bool sheetGiven = false;
  bool hasRun = false;

  RecordWriter writer;
  RecordMapping mapping{writer};

  // Name of the record being built: the selector text and its UTF-16 form,
  // whose last unit is the terminating NUL.
  std::string_view selectorText;
  std::u16string selectorTextW;
  uint64_t nameHash = 0;
  // The names of all records built so far.
  NameSet builtNames;
};
