// The export run over the working copy of a host style table.
#include "export/css_exporter.h"

#include <utility>

#include "export/parent_reduction.h"
#include "export/style_mapping.h"
#include "model/stylesheet.h"

CssExporter::CssExporter(HostStyleTable table, TextSink& sink)
    : table(std::move(table)),
      sink(sink),
      stylesheet(std::make_unique<Stylesheet>()),
      writer(sink) {}

CssExporter::~CssExporter() = default;

void CssExporter::run() {
  exportStyles();
  // Every style is converted before the first byte is written, so a bad
  // name stops the job with nothing delivered.
  writer.writeRules(*stylesheet);
  writer.deliverPending();
}

void CssExporter::exportStyles() {
  for (uint32_t index : table.exportOrder) {
    if (index >= table.styles.size()) continue;
    reduceAgainstParent(table, index);
    mapStyleRecord(table.styles[index], *stylesheet);
  }
}
