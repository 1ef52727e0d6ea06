/*
 * Exports one record as CSS by running the exporter over a table of all the records, gathering its
 * output in a string and turning a raised result or exhausted memory into a failure text.
 */
#include "author/record_export.h"

#include <cstdint>
#include <new>
#include <utility>

#include "base/result_code.h"
#include "export/css_exporter.h"
#include "export/text_sink.h"
#include "record/host_style.h"

namespace {

class StringSink : public TextSink {
 public:
  explicit StringSink(std::string& out) : out(out) {}
  void deliver(const char* data, size_t sizeBytes) override {
    out.append(data, sizeBytes);
  }

 private:
  std::string& out;
};

}  // namespace

bool exportRecordCss(const std::vector<HostBlockStyle>& records, size_t index,
                     std::string& css, std::string& failure) {
  HostStyleTable table;
  for (const HostBlockStyle& style : records) {
    table.styles.push_back(HostStyle{style.record, style.name});
  }
  // Entries are 0-based positions in table.styles, so index 2 selects the third record alone;
  // index must be below records.size().
  table.exportOrder.push_back(static_cast<uint32_t>(index));
  // The sink only appends, so earlier text would otherwise stay in front; after a failure css may
  // hold partial output.
  css.clear();
  StringSink sink(css);
  // The tools run the core in process, so they catch as an entry point
  // does.
  try {
    CssExporter exporter(std::move(table), sink);
    exporter.run();
  } catch (const RaisedResult& raised) {
    failure = "refuses this record (result code " +
              std::to_string(raised.code()) + ")";
    return false;
  } catch (const std::bad_alloc&) {
    failure = "ran out of memory";
    return false;
  }
  return true;
}
