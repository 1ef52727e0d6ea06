// The import driver: reads the style sheet and builds one record per
// distinct selector text in rule order.
#include "import/css_importer.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "base/result_code.h"
#include "css/reader.h"
#include "keywords/keywords.h"

namespace {

// nameSize is 16 bits and counts whole UTF-16 units.
constexpr uint32_t kMaxNameBytes = 65534;
// No code page takes more than three bytes for one UTF-16 unit, so a longer
// 8-bit name cannot fit nameSize.
constexpr size_t kMaxNameAnsiBytes = size_t{3} * (kMaxNameBytes / 2);
// The bytes of the attribute entry that one declaration of a rule most often
// gives each of the rule's names: a head and a 32-bit payload.
constexpr uint64_t kEntryBytesPerDeclaration = sizeof(AttributeEntry) + 4;

// What the records of sheet are expected to take, so that the result block
// is allocated once: every distinct name's fixed part, its UTF-16 name (never
// more units than bytes) and display entry, and an entry for each
// declaration a selector carries, of which merging keeps fewer.
uint64_t expectedBlockBytes(const Stylesheet& sheet) {
  const uint64_t nameCount = sheet.nameCount();
  uint64_t bytes =
      sizeof(ImportResultHeader) +
      nameCount * (sizeof(StyleRecord) + 2 + sizeof(AttributeEntry)) +
      2 * sheet.nameTextBytes();
  for (const Rule& rule : sheet.rules()) {
    bytes += uint64_t{rule.selectors().size()} * rule.declarations().size() *
             kEntryBytesPerDeclaration;
  }
  return bytes;
}

bool isAsciiUnits(std::u16string_view units) {
  return std::all_of(units.begin(), units.end(),
                     [](char16_t unit) { return unit < 0x80; });
}

}  // namespace

CssImporter::CssImporter(std::string_view cssText) : cssText(cssText) {}

CssImporter::CssImporter(std::string_view cssText, FindingSink* sink)
    : cssText(cssText), sink(sink) {}

CssImporter::CssImporter(std::unique_ptr<Stylesheet> sheet)
    : stylesheet(std::move(sheet)), sheetGiven(true) {}

CssImporter::~CssImporter() = default;

OwnedGlobalBlock CssImporter::run() {
  assert(!hasRun && "an importer runs once");
  hasRun = true;

  if (!sheetGiven) {
    stylesheet = std::make_unique<Stylesheet>();
    if (readStyleSheet(cssText, *stylesheet, sink) != 0) {
      raiseResult(ResultUnexpected);
    }
  }
  if (!stylesheet || stylesheet->isEmpty()) raiseResult(ResultUnexpected);

  writer.expectBlockBytes(expectedBlockBytes(*stylesheet));
  // The text and name entry of a selector a few places on start loading
  // while this one is built: in a large sheet each would otherwise wait
  // for memory.
  constexpr size_t kPrefetchAhead = 4;
  size_t position = 0;
  for (const Rule& rule : stylesheet->rules()) {
    for (const Selector& selector : rule.selectors()) {
      stylesheet->prefetchName(position + kPrefetchAhead);
      selectorPosition = position++;
      buildRecord(selector);
    }
  }
  return writer.finish();
}

void CssImporter::buildRecord(const Selector& selector) {
  selectorText = selector.text();
  const uint32_t selectorEntry = stylesheet->nameOf(selector);
  // Most names are ASCII without a NUL: their bytes are their UTF-16 units
  // and go straight into the record.
  const bool plain = stylesheet->isPlainAsciiName(selectorEntry);
  bool cut = false;
  if (!plain) {
    // The name ends at its first NUL, as a C string would.
    const size_t nul = selectorText.find('\0');
    cut = nul != std::string_view::npos;
    if (cut) selectorText = selectorText.substr(0, nul);
  }
  if (selectorText.size() > kMaxNameAnsiBytes) {
    if (sink != nullptr) {
      reportSelector(FindingKind::NoRecord,
                     "no record: the name is too long for a record", 0);
    }
    return;
  }

  if (!plain) {
    ansiToWide(selectorText, selectorTextW);
    selectorTextW.push_back(u'\0');
  }
  const uint64_t nameUnits =
      plain ? selectorText.size() + 1 : selectorTextW.size();
  // A name whose UTF-16 form with its NUL cannot be counted in nameSize
  // would corrupt the record; such a selector makes no record.
  if (2 * nameUnits > kMaxNameBytes) {
    if (sink != nullptr) {
      reportSelector(FindingKind::NoRecord,
                     "no record: the name is too long for a record", 0);
    }
    return;
  }

  // A cut name is its own text, which no selector may carry.
  const uint32_t entry =
      cut ? stylesheet->nameEntryOf(selectorText) : selectorEntry;
  if (isDuplicateName(entry, plain)) {
    if (sink != nullptr) {
      reportSelector(FindingKind::NoRecord,
                     "no record: the name has one already, which takes in "
                     "this rule's declarations",
                     0);
    }
    return;
  }
  if (plain) {
    writer.startAsciiRecord(selectorText);
  } else {
    writer.startRecord(selectorTextW);
  }
  if (entry >= builtEntries.size()) {
    builtEntries.resize(std::max<size_t>(stylesheet->nameCount(), entry + 1));
  }
  builtEntries[entry] = true;
  if (!plain) {
    const std::u16string_view units = wideName();
    otherNames.add(NameSet::hashOf(units), selectorText);
    if (isAsciiUnits(units)) ++asciiFormOtherNames;
  }
  if (sink != nullptr) {
    mapping.reportTo(sink, cssText, writer.recordCount());
  }
  mapping.mapStyle(*stylesheet, selectorText, entry);
  writer.finishRecord();
  if (sink != nullptr) {
    const uint32_t index = writer.recordCount();
    reportSelector(FindingKind::RecordMade,
                   "record " + std::to_string(index) + " made", index);
    reportOverrides(index);
  }
}

void CssImporter::reportSelector(FindingKind kind, std::string message,
                                 uint32_t recordIndex) const {
  Finding finding;
  finding.kind = kind;
  const SourceSpan place = selectorPlace();
  finding.offset = place.offset;
  finding.endOffset = place.end;
  finding.text.assign(selectorText);
  finding.message = std::move(message) + ": " + finding.text;
  finding.recordIndex = recordIndex;
  if (recordIndex != 0) finding.recordName.assign(selectorText);
  sink->report(std::move(finding));
}

SourceSpan CssImporter::selectorPlace() const {
  const SourceSpan place = sink->placeOfSelector(selectorPosition);
  if (place.offset != kNoOffset) return place;
  // A sheet given already read has no places but its views of the text.
  const size_t offset = offsetInSource(cssText, selectorText);
  if (offset == kNoOffset) return {};
  return {offset, offset + selectorText.size()};
}

void CssImporter::reportOverrides(uint32_t recordIndex) const {
  const DeclarationRefs declarations =
      stylesheet->collectDeclarations(selectorText);
  for (size_t later = 0; later < declarations.size(); ++later) {
    const Declaration& replacing = *declarations[later];
    // The latest earlier declaration of the same property.
    for (size_t earlier = later; earlier-- > 0;) {
      const Declaration& replaced = *declarations[earlier];
      if (replaced.property() != replacing.property()) continue;
      Finding finding;
      finding.kind = FindingKind::RuleOverridden;
      const SourceSpan place = sink->placeOfValue(cssText, replacing.value());
      const SourceSpan related = sink->placeOfValue(cssText, replaced.value());
      finding.offset = place.offset;
      finding.endOffset = place.end;
      finding.relatedOffset = related.offset;
      finding.relatedEndOffset = related.end;
      const SourceSpan selector = selectorPlace();
      finding.selectorOffset = selector.offset;
      finding.selectorEndOffset = selector.end;
      const std::string property(propertyNameOf(replacing.property()));
      finding.text = property + ": " + std::string(replacing.value());
      finding.message = "rule overridden: " + finding.text + " replaces " +
                        std::string(replaced.value()) + " for " +
                        std::string(selectorText);
      finding.recordIndex = recordIndex;
      finding.recordName.assign(selectorText);
      sink->report(std::move(finding));
      break;
    }
  }
}

std::u16string_view CssImporter::wideName() const {
  return std::u16string_view(selectorTextW.data(), selectorTextW.size() - 1);
}

bool CssImporter::isDuplicateName(uint32_t nameEntry, bool plain) const {
  if (nameEntry < builtEntries.size() && builtEntries[nameEntry]) return true;
  if (plain) {
    // Only a name of ASCII units can equal a plain one.
    return asciiFormOtherNames != 0 &&
           otherNames.containsAscii(NameSet::hashOfAscii(selectorText),
                                    selectorText);
  }
  const std::u16string_view units = wideName();
  if (!otherNames.isEmpty() &&
      otherNames.contains(NameSet::hashOf(units), units, selectorText)) {
    return true;
  }
  // A text with a NUL or a high byte whose UTF-16 form is ASCII names what
  // the plain text of those units names.
  if (!isAsciiUnits(units)) return false;
  const std::string narrow(units.begin(), units.end());
  const uint32_t plainEntry = stylesheet->findName(narrow);
  return plainEntry != Stylesheet::kNoName &&
         plainEntry < builtEntries.size() && builtEntries[plainEntry];
}
