// The export run over the working copy of a host style table.
#include "export/css_exporter.h"

#include <memory>
#include <string_view>
#include <utility>

#include "export/parent_reduction.h"
#include "export/style_mapping.h"
#include "model/stylesheet.h"

CssExporter::CssExporter(HostStyleTable table, TextSink& sink)
    : table(std::move(table)), writer(sink) {}

CssExporter::~CssExporter() = default;

void CssExporter::run() {
  // Every name is checked before the first byte is written, so a bad name
  // stops the job with nothing delivered.
  convertNames();
  exportStyles();
  writer.deliverPending();
}

void CssExporter::convertNames() {
  selectorEnds.reserve(table.exportOrder.size());
  for (uint32_t index : table.exportOrder) {
    if (index < table.styles.size()) {
      selectorTexts += selectorNameOf(table.styles[index].name);
    }
    selectorEnds.push_back(selectorTexts.size());
  }
}

void CssExporter::exportStyles() {
  std::string_view selectors = selectorTexts;
  size_t start = 0;
  for (size_t k = 0; k < table.exportOrder.size(); ++k) {
    const uint32_t index = table.exportOrder[k];
    const size_t end = selectorEnds[k];
    const std::string_view selectorName = selectors.substr(start, end - start);
    start = end;
    if (index >= table.styles.size()) continue;
    reduceAgainstParent(table, index);
    if (mapStyleRecordInto(table.styles[index], selectorName, rule)) {
      writer.writeRule(rule.selectors(), rule.declarations());
    }
  }
}
