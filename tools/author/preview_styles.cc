// The preview documents of a style sheet and of a host block: each record
// shown as CSS beside the source rules it came from and the import's
// findings about it.
#include "author/preview_styles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "author/check_report.h"
#include "author/code_page_text.h"
#include "author/findings_import.h"
#include "author/position_map.h"
#include "author/record_css.h"
#include "author/source_rules.h"
#include "base/result_code.h"
#include "filter/input_text.h"
#include "host/result_block_reader.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "record/host_block.h"
#include "record/host_style.h"

namespace {

// The singular is used for exactly 1, so a count of 0 takes the plural.
std::string countText(size_t count, std::string_view one,
                      std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The line on the records and their groups; counts is indexed by
// PreviewGroup.
std::string recordSummary(const size_t (&counts)[4]) {
  const size_t total = counts[0] + counts[1] + counts[2] + counts[3];
  std::string text =
      countText(total, "record", "records") + ": " +
      countText(counts[0], "paragraph style", "paragraph styles") + ", " +
      countText(counts[1], "character style", "character styles") + ", " +
      countText(counts[2], "table cell style", "table cell styles");
  if (counts[3] != 0) {
    text += ", " + countText(counts[3], "record that is no style",
                             "records that are no style");
  }
  return text;
}

std::string recordSummary(const PreviewDocument& document) {
  size_t counts[4] = {};
  for (const PreviewStyle& style : document.styles) {
    ++counts[static_cast<size_t>(style.group)];
  }
  return recordSummary(counts);
}

// Fills in what the record itself supplies. The source text and the findings are left empty for
// previewStyleSheet to add. The index is the 1-based number shown on the page.
PreviewStyle previewOf(const HostBlockStyle& style, size_t index) {
  PreviewStyle preview;
  preview.recordIndex = index;
  preview.name = utf8FromUtf16(style.name);
  preview.group = previewGroupOf(style);
  if (preview.group != PreviewGroup::NoStyle) {
    preview.recordCss = recordCssOf(style);
  }
  return preview;
}

// The host's text made 8-bit as the import makes it; false when the import
// would refuse it.
bool prepareSourceText(std::string_view cssBytes, std::string& text) {
  try {
    void* resultBlock = nullptr;
    const InputText input = prepareInput(cssBytes.data(), &resultBlock);
    // Copies the text out, because input ends with this block while the caller keeps views into
    // the result.
    text.assign(input.text());
    return true;
  } catch (const RaisedResult&) {
    return false;
  }
}

}  // namespace

bool PreviewSheet::build(std::string_view fileName, std::string_view cssBytes,
                         std::string_view resultBlock,
                         const FindingsImport& import, const PositionMap& map,
                         std::string& error) {
  if (!readResultRecords(resultBlock, records, error)) return false;
  // The import's own text is the one read from the bytes; an empty one
  // may be an import that could not read them.
  if (!import.text.empty()) {
    text = import.text;
  } else if (!prepareSourceText(cssBytes, text)) {
    error = "the text cannot be read as the import reads it";
    return false;
  }
  this->import = &import;
  this->map = &map;
  this->fileName = std::string(fileName);
  const SourceSheet sheet = splitSourceRules(text);
  // Every source rule under each of its names, in source order.
  for (const SourceRule& rule : sheet.rules) {
    const size_t start = static_cast<size_t>(rule.prelude.data() - text.data());
    const size_t end = static_cast<size_t>(rule.block.data() - text.data()) +
                       rule.block.size();
    for (const std::string& name : selectorNamesOf(rule.prelude)) {
      blocks.push_back({unitsOfAnsiText(name), rule.block, start, end});
    }
  }
  // The blocks and the records of each name, each list in its own order,
  // so that a record finds its rules and a rule its records without a scan
  // of them all.
  blocksOfName.reserve(blocks.size());
  for (size_t at = 0; at < blocks.size(); ++at) {
    blocksOfName[blocks[at].name].push_back(at);
  }
  std::unordered_map<std::u16string_view, std::vector<size_t>> recordsOfName;
  recordsOfName.reserve(records.size());
  size_t groupCounts[4] = {};
  for (size_t index = 0; index < records.size(); ++index) {
    recordsOfName[records[index].name].push_back(index);
    ++groupCounts[static_cast<size_t>(previewGroupOf(records[index]))];
  }

  // The findings of the import: those about a record go to it, the others
  // to the records named by the rule they lie in. Each is listed once per
  // style and its texts made only when the style is shown; a rule that
  // names a record twice gives it the finding once.
  const std::vector<Finding>& findings = import.findings;
  // Places are looked up only for the findings a style already lists one
  // before, and messages compared only at the same place.
  const auto sameLocation = [&](size_t left, size_t right) {
    const SourcePosition a = map.positionOf(findings[left].offset);
    const SourcePosition b = map.positionOf(findings[right].offset);
    if (a.isKnown() != b.isKnown()) return false;
    return !a.isKnown() || (a.line == b.line && a.column == b.column);
  };
  const auto sameMessage = [&](size_t left, size_t right) {
    const std::string& a = findings[left].message;
    const std::string& b = findings[right].message;
    return a == b || utf8FromAnsiText(a) == utf8FromAnsiText(b);
  };
  constexpr size_t kNone = kNoOffset;
  madeFindings.assign(records.size(), kNone);
  std::vector<size_t> lastPlaced(records.size(), kNone);
  std::vector<std::pair<size_t, size_t>> pairs;  // style, finding
  const bool sameText = import.text == text;
  size_t shown = 0;
  for (size_t at = 0; at < findings.size(); ++at) {
    const Finding& finding = findings[at];
    const bool ofRecord =
        finding.recordIndex >= 1 && finding.recordIndex <= records.size();
    // A record made is the style's own place in the source.
    if (finding.kind == FindingKind::RecordMade) {
      if (ofRecord) madeFindings[finding.recordIndex - 1] = at;
      continue;
    }
    bool placedHere = false;
    const auto place = [&](size_t style) {
      pairs.emplace_back(style, at);
      lastPlaced[style] = at;
      placedHere = true;
    };
    if (ofRecord) {
      place(finding.recordIndex - 1);
    } else if (finding.offset != kNoOffset && sameText) {
      // Rules do not overlap and the blocks are in source order: those
      // whose rule holds the offset are the names of the last rule that
      // starts at or before it.
      const auto after =
          std::upper_bound(blocks.begin(), blocks.end(), finding.offset,
                           [](size_t offset, const NamedBlock& named) {
                             return offset < named.ruleStart;
                           });
      auto first = after;
      while (first != blocks.begin() &&
             std::prev(first)->ruleStart == std::prev(after)->ruleStart) {
        --first;
      }
      for (auto named = first; named != after; ++named) {
        if (finding.offset >= named->ruleEnd) continue;
        const auto found = recordsOfName.find(named->name);
        if (found == recordsOfName.end()) continue;
        for (const size_t index : found->second) {
          const size_t last = lastPlaced[index];
          if (last != kNone && sameLocation(last, at) &&
              sameMessage(last, at)) {
            continue;
          }
          place(index);
        }
      }
    }
    if (placedHere) ++shown;
  }
  // The pairs by style, each style's in the order made.
  placedStarts.assign(records.size() + 1, 0);
  for (const auto& pair : pairs) ++placedStarts[pair.first + 1];
  for (size_t index = 0; index < records.size(); ++index) {
    placedStarts[index + 1] += placedStarts[index];
  }
  placed.resize(pairs.size());
  std::vector<size_t> next(placedStarts.begin(), placedStarts.end() - 1);
  for (const auto& pair : pairs) placed[next[pair.first]++] = pair.second;

  summary.push_back(recordSummary(groupCounts));
  summary.push_back(countText(sheet.rules.size(), "rule", "rules") + " and " +
                    countText(sheet.atRuleCount, "at-rule", "at-rules") +
                    " in the text");
  summary.push_back(countText(shown, "finding", "findings") +
                    " of the import listed under the styles they concern");
  return true;
}

std::string PreviewSheet::locationOf(size_t findingIndex) const {
  const SourcePosition position =
      map->positionOf(import->findings[findingIndex].offset);
  if (!position.isKnown()) return {};
  return std::to_string(position.line) + ":" + std::to_string(position.column);
}

PreviewStyle PreviewSheet::styleAt(size_t index) const {
  PreviewStyle preview = previewOf(records[index], index + 1);
  const auto named = blocksOfName.find(records[index].name);
  if (named != blocksOfName.end()) {
    preview.hasSource = true;
    for (const size_t at : named->second) {
      for (const std::string& declaration : declarationsOf(blocks[at].block)) {
        if (!preview.sourceCss.empty()) preview.sourceCss += "\n";
        preview.sourceCss += utf8FromAnsiText(declaration) + ";";
      }
    }
  }
  if (madeFindings[index] != kNoOffset) {
    preview.location = locationOf(madeFindings[index]);
  }
  for (size_t at = placedStarts[index]; at < placedStarts[index + 1]; ++at) {
    const Finding& finding = import->findings[placed[at]];
    PreviewFinding item;
    item.location = locationOf(placed[at]);
    item.message = utf8FromAnsiText(finding.message);
    item.kind.assign(findingKindName(finding.kind));
    preview.findings.push_back(std::move(item));
  }
  return preview;
}

PreviewDocument PreviewSheet::document(size_t first, size_t count) const {
  PreviewDocument document;
  document.fileName = fileName;
  document.summary = summary;
  if (first >= records.size()) return document;
  const size_t end = first + std::min(count, records.size() - first);
  for (size_t index = first; index < end; ++index) {
    document.styles.push_back(styleAt(index));
  }
  return document;
}

bool previewStyleSheet(std::string_view fileName, std::string_view cssBytes,
                       std::string_view resultBlock, PreviewDocument& document,
                       std::string& error) {
  // The findings of the same import run here.
  FindingsImport found;
  importWithFindings(cssBytes, found);
  const PositionMap map =
      positionMapOfFile(cssBytes, found.text, found.converted);
  PreviewSheet sheet;
  if (!sheet.build(fileName, cssBytes, resultBlock, found, map, error)) {
    return false;
  }
  document = sheet.document(0, sheet.styleCount());
  return true;
}

// Runs the export's own reader over the bytes, so the page shows the records the export would
// write. No source text is involved here, so the styles have neither source rules nor findings.
bool previewHostBlock(std::string_view fileName, std::string_view blockBytes,
                      PreviewDocument& document, std::string& error) {
  if (blockBytes.empty()) {
    error = "the file is empty";
    return false;
  }
  OwnedGlobalBlock block(platform::globalAlloc(blockBytes.size()));
  {
    // The inner scope ends the lock before the block is opened for reading below.
    const LockedBlock locked(block.get());
    if (!locked.isLocked()) {
      error = "cannot allocate the host block";
      return false;
    }
    std::memcpy(locked.data(), blockBytes.data(), blockBytes.size());
  }
  HostStyleTable table;
  uint32_t version = 0;
  try {
    const HostBlock hostBlock = openHostBlock(block.get());
    version = hostBlock.version();
    table = readStyleTable(hostBlock);
  } catch (const RaisedResult& raised) {
    // A refusal becomes an error message carrying the result code, and the document is still
    // untouched at this point.
    error = "the export refuses this block (result code " +
            std::to_string(raised.code()) + ")";
    return false;
  }
  document.fileName = std::string(fileName);
  // Articles follow the export order, but the number shown is the position in the table. An
  // exportOrder of 2, 0 gives the numbers 3 and 1.
  for (const uint32_t index : table.exportOrder) {
    const HostStyle& style = table.styles[index];
    // No trailing bytes are passed on, so no attribute entries are found and a paragraph style
    // shows as a paragraph here, not as a table cell.
    HostBlockStyle shown{style.record, style.name, {}};
    document.styles.push_back(previewOf(shown, index + 1));
  }
  document.summary.push_back(recordSummary(document));
  // Counts the whole table, while the line before counts only the records in exportOrder, so the
  // two numbers can differ.
  document.summary.push_back(
      "Host block of format version " + std::to_string(version) + ": " +
      countText(table.styles.size(), "record", "records") + " in its table");
  return true;
}
