// The import run: CSS text to a global block of host style records, one
// record per distinct selector text in rule order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  // The same, reporting to sink what the reader and the import drop,
  // change and make (a null sink reports nothing); sink must outlive run.
  CssImporter(std::string_view cssText, FindingSink* sink);
  // Converts a style sheet that is already read instead of reading text.
  explicit CssImporter(std::unique_ptr<Stylesheet> sheet);
  ~CssImporter();
  CssImporter(const CssImporter&) = delete;
  CssImporter& operator=(const CssImporter&) = delete;

  // Returns the unlocked result block, which the caller then owns. Raises 9
  // when the reader declines the text or it holds no rule, 3 when the global
  // block cannot be allocated, resized or locked.
  OwnedGlobalBlock run();
  // The rules the reader made, once run has read them.
  size_t ruleCount() const {
    return stylesheet ? stylesheet->rules().size() : 0;
  }

 private:
  // One record for selector's text, unless the name is too long for the
  // record or already has one.
  void buildRecord(const Selector& selector);
  // Whether a record of the name being built exists already; nameEntry is
  // its entry in the sheet, and plain tells that it is ASCII without a NUL.
  bool isDuplicateName(uint32_t nameEntry, bool plain) const;
  // selectorTextW without its NUL.
  std::u16string_view wideName() const;
  // Findings about the selector being built.
  void reportSelector(FindingKind kind, std::string message,
                      uint32_t recordIndex) const;
  // Every later declaration of a property for the record's name, placed
  // beside the earlier one it replaces.
  void reportOverrides(uint32_t recordIndex) const;
  // Where the member of the selector being built was written.
  SourceSpan selectorPlace() const;

  std::string_view cssText;
  FindingSink* sink = nullptr;
  std::unique_ptr<Stylesheet> stylesheet;
  bool sheetGiven = false;
  bool hasRun = false;
  // The selector being built, counted over the sheet's rules in order.
  size_t selectorPosition = 0;

  RecordWriter writer;
  RecordMapping mapping{writer};

  // Name of the record being built: the selector text and its UTF-16 form,
  // whose last unit is the terminating NUL.
  std::string_view selectorText;
  std::u16string selectorTextW;
  // Which name entries of the sheet have a record. Equal 8-bit texts are
  // equal names; different ones can give equal UTF-16 names only where a
  // text holds a NUL or a byte from 0x80 up, so those names alone are kept
  // in a set of UTF-16 names as well.
  std::vector<bool> builtEntries;
  NameSet otherNames;
  // How many of otherNames have UTF-16 units below 0x80 alone: only those
  // can equal a plain name.
  size_t asciiFormOtherNames = 0;
};
