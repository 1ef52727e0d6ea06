// Helpers of the export tests.
#include "export_fixture.h"

#include "export/css_exporter.h"
#include "export/style_mapping.h"
#include "keywords/keywords.h"
#include "model/stylesheet.h"

int TableBuilder::add(StyleRecord record, std::u16string name, bool skipped) {
  // Counts bytes including a closing NUL: 9 UTF-16 units give 20. The 16 bits hold names of up to
  // 32,766 units.
  record.nameSize = static_cast<uint16_t>(2 * (name.size() + 1));
  record.entrySize = sizeof(StyleRecord) + record.nameSize;
  if (!skipped) {
    // exportOrder takes 0-based indices, so this must run before the style is appended. The value
    // returned below is 1-based, as parentIndex expects.
    table.exportOrder.push_back(static_cast<uint32_t>(table.styles.size()));
  }
  table.styles.push_back({record, std::move(name)});
  return static_cast<int>(table.styles.size());
}

void RecordingSink::deliver(const char* data, size_t sizeBytes) {
  // Copies the bytes, so the sender may reuse its buffer afterwards.
  pieces.emplace_back(data, sizeBytes);
}

std::string RecordingSink::joined() const {
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  return text;
}

// Exceptions of other types pass through to the calling test.
ResultCode resultOf(const std::function<void()>& job) {
  try {
    job();
  } catch (const RaisedResult& raised) {
    return raised.code();
  }
  return ResultOk;
}

std::string dumpRule(const MappedRule* rule) {
  if (rule == nullptr) return std::string();
  std::string dump;
  for (const Selector& selector : rule->selectors()) dump += selector.text();
  dump += "{";
  for (const Declaration& declaration : rule->declarations()) {
    dump += propertyNameOf(declaration.property());
    dump += ":";
    dump += declaration.value();
    dump += ";";
  }
  dump += "}";
  return dump;
}

std::string exportText(HostStyleTable table) {
  // Declared before the exporter that delivers to it, so it is destroyed after it.
  RecordingSink sink;
  CssExporter exporter(std::move(table), sink);
  exporter.run();
  return sink.joined();
}
