// The mapping of one name's resolved style onto a host record: the fixed
// fields and the attribute entries. It knows CSS and the record's fields;
// the writer it appends to knows the block.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"
#include "css_filter.h"
#include "import/borders.h"
#include "keywords/box_sides.h"
#include "keywords/keyword_types.h"
#include "keywords/property_set.h"
#include "model/stylesheet.h"
#include "record/record_writer.h"
#include "values/length.h"

class RecordMapping {
 public:
  // Fills writer's record being built; writer must outlive the mapping.
  explicit RecordMapping(RecordWriter& writer)
      : writer(writer), record(writer.fields()) {}
  RecordMapping(const RecordMapping&) = delete;
  RecordMapping& operator=(const RecordMapping&) = delete;

  // Maps the merge of name, whose entry in sheet is nameEntry, onto the
  // record writer has started. Both must stay alive until the next call.
  void mapStyle(Stylesheet& sheet, std::string_view name, uint32_t nameEntry);
  // Reports the values the mapping changes (mapped, rounded, cut, clamped)
  // to sink, placed in source, the text the sheet was read from; null
  // reports nothing. recordIndex names the record being mapped.
  void reportTo(FindingSink* findingSink, std::string_view source,
                uint32_t recordIndex) {
    sink = findingSink;
    sourceText = source;
    findingRecord = recordIndex;
  }

 private:
  void appendBytes(const void* bytes, uint32_t count) {
    writer.append(bytes, count);
  }

  // Style fields.
  // Sets styleKind and writes the display entry; false stops the conversion.
  bool mapDisplay();
  bool hasCellProperty() const;
  // Whether any of properties has a text for the current name.
  bool hasAnyText(const PropertySet& properties) const {
    return presentProperties.intersects(properties);
  }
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

  // A value of property that the record holds in another form: now for
  // the message, keptValue the same as a CSS value.
  void noteChange(PropertyId property, std::string_view how,
                  std::string_view now, std::string_view keptValue) const;
  // The same for a declaration's own value text.
  void noteChange(PropertyId property, std::string_view text,
                  std::string_view how, std::string_view now,
                  std::string_view keptValue) const;
  // A length whose twips lose a fraction: reported as rounded.
  void noteRounding(PropertyId property, std::string_view text,
                    const LengthValue& length, int32_t twips) const;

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
  std::string_view textOf(PropertyId property) const {
    assert(property >= 0 && property < kPropertyCount && "a property keyword");
    return propertyTexts[static_cast<size_t>(property)];
  }
  // The lower-case value keyword of textOf(property), or kNoValue.
  ValueId keywordOf(PropertyId property) const;
  // Every declaration that applies to the current name, collected once per
  // record.
  const DeclarationRefs& nameDeclarations();
  // Calls read(side, property, text) for the texts that set the sides of
  // family (left, top, right, bottom) for the current name, so that the
  // last call for a side gives its winner: the winning longhands alone, or,
  // when the name declares shorthand (only a sheet built by hand holds one
  // after expansion), every declaration of the family in order, the
  // shorthand's for each side.
  template <typename Read>
  void forEachSideText(SideFamily family, PropertyId shorthand, Read read) {
    if (!declaredProperties.contains(shorthand)) {
      for (int side = 0; side < 4; ++side) {
        const PropertyId property = kSideLonghands[side].*family;
        if (declaredProperties.contains(property)) {
          read(side, property, textOf(property));
        }
      }
      return;
    }
    for (const Declaration* declaration : nameDeclarations()) {
      const PropertyId property = declaration->property();
      if (property == shorthand) {
        for (int side = 0; side < 4; ++side) {
          read(side, property, declaration->value());
        }
        continue;
      }
      const int side = sideOf(family, property);
      if (side >= 0) read(side, property, declaration->value());
    }
  }

  RecordWriter& writer;
  StyleRecord& record;
  Stylesheet* stylesheet = nullptr;
  std::string_view selectorText;
  uint32_t selectorEntry = Stylesheet::kNoName;

  // The resolved text of every property, empty when absent, so that each
  // lookup is an index.
  std::array<std::string_view, kPropertyCount> propertyTexts;
  // The properties the current name declares, whose slots are set, and
  // those of them whose text is not empty.
  PropertySet declaredProperties;
  PropertySet presentProperties;
  DeclarationRefs declarations;
  bool haveDeclarations = false;
  // Working copy of the face name in UTF-16, kept for its capacity.
  std::u16string wideFaceName;
  bool isCellStyle = false;

  FindingSink* sink = nullptr;
  std::string_view sourceText;
  uint32_t findingRecord = 0;
};
