// The import driver: reads the style sheet and builds one record per
// distinct selector text in rule order.
#include "import/css_importer.h"

#include <cassert>
#include <utility>

#include "base/result_code.h"
#include "css/reader.h"

namespace {

// nameSize is 16 bits and counts whole UTF-16 units.
constexpr uint32_t kMaxNameBytes = 65534;
// No code page takes more than three bytes for one UTF-16 unit, so a longer
// 8-bit name cannot fit nameSize.
constexpr size_t kMaxNameAnsiBytes = size_t{3} * (kMaxNameBytes / 2);

}  // namespace

CssImporter::CssImporter(std::string_view cssText) : cssText(cssText) {}

CssImporter::CssImporter(std::unique_ptr<Stylesheet> sheet)
    : stylesheet(std::move(sheet)), sheetGiven(true) {}

CssImporter::~CssImporter() = default;

OwnedGlobalBlock CssImporter::run() {
  assert(!hasRun && "an importer runs once");
  hasRun = true;

  if (!sheetGiven) {
    stylesheet = std::make_unique<Stylesheet>();
    if (readStyleSheet(cssText, *stylesheet) != 0) {
      raiseResult(ResultUnexpected);
    }
  }
  if (!stylesheet || stylesheet->isEmpty()) raiseResult(ResultUnexpected);

  const size_t ruleCount = stylesheet->rules().size();
  size_t rulesStarted = 0;
  for (const Rule& rule : stylesheet->rules()) {
    writer.setProgress(++rulesStarted, ruleCount);
    for (const Selector& selector : rule.selectors()) buildRecord(selector);
  }
  return writer.finish();
}

void CssImporter::buildRecord(const Selector& selector) {
  selectorText = selector.text();
  // The name ends at its first NUL, as a C string would.
  const size_t nul = selectorText.find('\0');
  if (nul != std::string_view::npos) selectorText = selectorText.substr(0, nul);
  if (selectorText.size() > kMaxNameAnsiBytes) return;

  ansiToWide(selectorText, selectorTextW);
  nameHash = NameSet::hashOf(selectorTextW);
  selectorTextW.push_back(u'\0');
  // A name whose UTF-16 form with its NUL cannot be counted in nameSize
  // would corrupt the record; such a selector makes no record.
  if (2 * uint64_t{selectorTextW.size()} > kMaxNameBytes) return;

  if (isDuplicateName()) return;
  writer.startRecord(selectorTextW);
  builtNames.add(nameHash, selectorText);
  mapping.mapStyle(*stylesheet, selectorText);
  writer.finishRecord();
}

bool CssImporter::isDuplicateName() const {
  if (writer.recordCount() == 0) return false;
  const std::u16string_view units(selectorTextW.data(),
                                  selectorTextW.size() - 1);
  return builtNames.contains(nameHash, units, selectorText);
}
