// The export run: host styles to rules (reduced against their parents), then
// rules to CSS text delivered to a sink in chunks.
#pragma once

#include <memory>

#include "export/css_text_writer.h"
#include "export/host_style.h"
#include "export/text_sink.h"

class Stylesheet;

class CssExporter {
 public:
  // table is the working copy the run reduces in place; sink must outlive
  // the exporter.
  CssExporter(HostStyleTable table, TextSink& sink);
  ~CssExporter();
  CssExporter(const CssExporter&) = delete;
  CssExporter& operator=(const CssExporter&) = delete;

  // Converts every style, then writes and delivers all text, the last
  // partial buffer included. Raises 11 for a bad style name before any text
  // is delivered; passes on the sink's 3 and 5.
  void run();

 private:
  // The conversion pass: every style of the export order, reduced and
  // mapped, in table order.
  void exportStyles();

  HostStyleTable table;
  TextSink& sink;
  std::unique_ptr<Stylesheet> stylesheet;
  CssTextWriter writer;
};
