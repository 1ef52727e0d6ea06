// The export run: host styles to rules (reduced against their parents), then
// rules to CSS text delivered to a sink in chunks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "export/css_text_writer.h"
#include "export/style_mapping.h"
#include "export/text_sink.h"
#include "record/host_style.h"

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
  // Converts the name of every style to export into its selector text;
  // raises before a byte is written.
  void convertNames();
  // Reduces, maps and writes each style in table order. Only one rule is
  // held at a time, so the run needs little beyond the working copy.
  void exportStyles();

  HostStyleTable table;
  // Selector texts of the styles to export, back to back; selectorEnds[k]
  // is where the k-th one ends.
  std::string selectorTexts;
  std::vector<size_t> selectorEnds;
  // The rule of the style being written; its room serves every style.
  MappedRule rule;
  CssTextWriter writer;
};
