// Small host style tables, a recording sink and a rule dump for the export
// tests; the records themselves come from export_records.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/result_code.h"
#include "css_filter.h"
#include "export/text_sink.h"
#include "export_records.h"
#include "record/host_style.h"

struct MappedRule;

// Builds tables in table order; every style added is exported unless
// skipped is true.
class TableBuilder {
 public:
  // Returns the style's 1-based position.
  int add(StyleRecord record, std::u16string name, bool skipped = false);
  HostStyleTable build() const { return table; }

 private:
  HostStyleTable table;
};

// Keeps every delivery as its own piece.
class RecordingSink : public TextSink {
 public:
  void deliver(const char* data, size_t sizeBytes) override;
  std::string joined() const;

  std::vector<std::string> pieces;
};

// Delivers nothing: raises code on every call.
class FailingSink : public TextSink {
 public:
  explicit FailingSink(ResultCode code) : code(code) {}
  void deliver(const char*, size_t) override { raiseResult(code); }

 private:
  ResultCode code;
};

// Runs job and returns the code it raised, or ResultOk.
ResultCode resultOf(const std::function<void()>& job);

// The rule as "selector{property:value;...}", or empty for null.
std::string dumpRule(const MappedRule* rule);

// The CSS text of a whole export run over table.
std::string exportText(HostStyleTable table);
