// The import run: CSS text to a global block of host style records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "css_filter.h"
#include "import/borders.h"
#include "import/name_set.h"
#include "keywords/keyword_types.h"
#include "model/stylesheet.h"
#include "platform/global_block.h"
#include "values/length.h"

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
  // Record assembly. Records are staged in a buffer of our own and moved
  // into the result block in large pieces.
  void buildRecord(const Selector& selector);
  void startRecord();
  void finishRecord();
  // Appends to the record being built and counts the bytes in its entrySize.
  void appendBytes(const void* bytes, uint32_t count);
  // Makes the staging buffer hold at least sizeBytes, keeping its content.
  void growStaging(uint32_t sizeBytes);
  // Allocates resultBlock, or resizes it, to sizeBytes; ResultNoMemory on
  // failure, the old block staying owned.
  void resizeResultBlock(uint64_t sizeBytes);
  // Moves the finished records (all staged bytes when final) to the result
  // block. Raises 3 when the block cannot be resized or locked.
  void flushStaged(bool final);
  bool isDuplicateName() const;

  // Style fields.
  void convertStyle();
  // Sets styleKind and writes the display entry; false stops the conversion.
  bool mapDisplay();
  bool hasCellProperty() const;
  bool hasAnyText(std::span<const PropertyId> properties) const;
  // collectBorders over the current name's declarations.
  BorderSet nameBorders();
  void mapParagraphFields();
  void mapLineHeight();
  void mapParagraphBorders();
  void mapMargins();
  void mapListFields();
  void mapCharacterFields();
  void mapFontName(std::string_view family);
  void mapFontSize();

  // Attribute entries.
  void appendValueEntry(uint32_t attrId, uint32_t valueCode);
  // The display entry, sized for the cell record when isCellStyle.
  void appendDisplayEntry(uint32_t displayCode);
  void appendIntegerEntry(uint32_t attrId, uint32_t unit, int32_t value);
  void appendByteEntry(uint32_t attrId, uint8_t value);
  void appendRelativeEntry(uint32_t attrId, const LengthValue& length);
  void mapLengthEntry(uint32_t attrId, PropertyId property);
  void mapBoxEntries();
  void mapFloat();
  void mapWhiteSpace();
  void mapBackgroundAlpha(std::string_view alphaText);
  void mapPageBreaks();
  void mapTrailing();
  void mapTableCell();

  // The resolved text of property for the current name; empty when absent.
  std::string_view textOf(PropertyId property) const;
  // The lower-case value keyword of textOf(property), or kNoValue.
  ValueId keywordOf(PropertyId property) const;
  // Every declaration that applies to the current name, collected once per
  // record.
  const DeclarationRefs& nameDeclarations();

  std::string_view cssText;
  std::unique_ptr<Stylesheet> stylesheet;
  bool sheetGiven = false;
  bool hasRun = false;

  OwnedGlobalBlock resultBlock;
  // Bytes allocated for resultBlock; at least blockSize.
  uint64_t resultCapacity = 0;
  // Bytes of resultBlock in use, the 12-byte header included.
  uint32_t blockSize = sizeof(ImportResultHeader);
  uint32_t recordCount = 0;
  // Rules in the sheet and rules whose records have been started, to
  // project the size of the whole result.
  size_t ruleCount = 0;
  size_t rulesStarted = 0;

  // Working copy of the fixed part of the record being built.
  StyleRecord record{};

  // Records are moved to the result block when stagingCapacity would be
  // exceeded; the buffer itself grows towards it as records arrive, so a
  // small import holds only what its records need.
  std::unique_ptr<uint8_t[]> staging;
  uint32_t stagingCapacity = 0;
  uint32_t stagingAllocated = 0;
  uint32_t stagingUsed = 0;
  // Offset in staging of the record being built, and its bytes so far.
  uint32_t currentRecord = 0;
  uint32_t currentSize = 0;

  // Name of the record being built: the selector text and its UTF-16 form,
  // whose last unit is the terminating NUL; nameBytes counts that NUL.
  std::string_view selectorText;
  std::u16string selectorTextW;
  uint32_t nameBytes = 0;
  uint64_t nameHash = 0;
  // The names of all records built so far.
  NameSet builtNames;

  const ResolvedStyle* resolved = nullptr;
  // The resolved text of every property, empty when absent, so that each
  // lookup is an index.
  std::array<std::string_view, kPropertyCount> propertyTexts;
  DeclarationRefs declarations;
  bool haveDeclarations = false;
  bool isCellStyle = false;
};
