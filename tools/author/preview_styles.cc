// The preview documents of a style sheet and of a host block: each record
// shown as CSS beside the source rules it came from and the import's
// findings about it.
#include "author/preview_styles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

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

std::string countText(size_t count, std::string_view one,
                      std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string recordSummary(const PreviewDocument& document) {
  size_t counts[4] = {};
  for (const PreviewStyle& style : document.styles) {
    ++counts[static_cast<size_t>(style.group)];
  }
  std::string text =
      countText(document.styles.size(), "record", "records") + ": " +
      countText(counts[0], "paragraph style", "paragraph styles") + ", " +
      countText(counts[1], "character style", "character styles") + ", " +
      countText(counts[2], "table cell style", "table cell styles");
  if (counts[3] != 0) {
    text += ", " + countText(counts[3], "record that is no style",
                             "records that are no style");
  }
  return text;
}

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
    text.assign(input.text());
    return true;
  } catch (const RaisedResult&) {
    return false;
  }
}

}  // namespace

bool previewStyleSheet(std::string_view fileName, std::string_view cssBytes,
                       std::string_view resultBlock, PreviewDocument& document,
                       std::string& error) {
  std::vector<HostBlockStyle> records;
  if (!readResultRecords(resultBlock, records, error)) return false;
  std::string text;
  if (!prepareSourceText(cssBytes, text)) {
    error = "the text cannot be read as the import reads it";
    return false;
  }
  const SourceSheet sheet = splitSourceRules(text);

  // Every source rule under each of its names, in source order.
  struct NamedBlock {
    std::u16string name;
    std::string_view block;
    size_t ruleStart;  // offsets in text of the prelude and the block's end
    size_t ruleEnd;
  };
  std::vector<NamedBlock> blocks;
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
  std::unordered_map<std::u16string_view, std::vector<size_t>> blocksOfName;
  for (size_t at = 0; at < blocks.size(); ++at) {
    blocksOfName[blocks[at].name].push_back(at);
  }
  std::unordered_map<std::u16string_view, std::vector<size_t>> recordsOfName;
  for (size_t index = 0; index < records.size(); ++index) {
    recordsOfName[records[index].name].push_back(index);
  }
  const auto listOf =
      [](const std::unordered_map<std::u16string_view, std::vector<size_t>>&
             lists,
         std::u16string_view name) -> const std::vector<size_t>* {
    const auto found = lists.find(name);
    return found == lists.end() ? nullptr : &found->second;
  };

  document.fileName = std::string(fileName);
  document.summary.push_back(
      countText(sheet.rules.size(), "rule", "rules") + " and " +
      countText(sheet.atRuleCount, "at-rule", "at-rules") + " in the text");
  for (size_t index = 0; index < records.size(); ++index) {
    PreviewStyle preview = previewOf(records[index], index + 1);
    if (const std::vector<size_t>* named =
            listOf(blocksOfName, records[index].name)) {
      preview.hasSource = true;
      for (const size_t at : *named) {
        for (const std::string& declaration :
             declarationsOf(blocks[at].block)) {
          if (!preview.sourceCss.empty()) preview.sourceCss += "\n";
          preview.sourceCss += utf8FromAnsiText(declaration) + ";";
        }
      }
    }
    document.styles.push_back(std::move(preview));
  }
  document.summary.insert(document.summary.begin(), recordSummary(document));

  // The findings of the same import run here: those about a record go to
  // it, the others to the records named by the rule they lie in.
  FindingsImport found;
  importWithFindings(cssBytes, found);
  const PositionMap map =
      positionMapOfFile(cssBytes, found.text, found.converted);
  const bool sameText = found.text == text;
  size_t shown = 0;
  for (const Finding& finding : found.findings) {
    const SourcePosition position = map.positionOf(finding.offset);
    const std::string location = position.isKnown()
                                     ? std::to_string(position.line) + ":" +
                                           std::to_string(position.column)
                                     : std::string();
    // A record made is the style's own place in the source.
    if (finding.kind == FindingKind::RecordMade) {
      if (finding.recordIndex >= 1 &&
          finding.recordIndex <= document.styles.size()) {
        document.styles[finding.recordIndex - 1].location = location;
      }
      continue;
    }
    PreviewFinding item;
    item.location = location;
    item.message = utf8FromAnsiText(finding.message);
    item.kind.assign(findingKindName(finding.kind));
    bool placed = false;
    if (finding.recordIndex >= 1 &&
        finding.recordIndex <= document.styles.size()) {
      document.styles[finding.recordIndex - 1].findings.push_back(item);
      placed = true;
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
        const std::vector<size_t>* namedRecords =
            listOf(recordsOfName, named->name);
        if (namedRecords == nullptr) continue;
        for (const size_t index : *namedRecords) {
          // A rule that names a record twice gives it the finding once.
          std::vector<PreviewFinding>& list = document.styles[index].findings;
          if (!list.empty() && list.back().location == item.location &&
              list.back().message == item.message) {
            continue;
          }
          list.push_back(item);
          placed = true;
        }
      }
    }
    if (placed) ++shown;
  }
  document.summary.push_back(
      countText(shown, "finding", "findings") +
      " of the import listed under the styles they concern");
  return true;
}

bool previewHostBlock(std::string_view fileName, std::string_view blockBytes,
                      PreviewDocument& document, std::string& error) {
  if (blockBytes.empty()) {
    error = "the file is empty";
    return false;
  }
  OwnedGlobalBlock block(platform::globalAlloc(blockBytes.size()));
  {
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
    error = "the export refuses this block (result code " +
            std::to_string(raised.code()) + ")";
    return false;
  }
  document.fileName = std::string(fileName);
  for (const uint32_t index : table.exportOrder) {
    const HostStyle& style = table.styles[index];
    HostBlockStyle shown{style.record, style.name, {}};
    document.styles.push_back(previewOf(shown, index + 1));
  }
  document.summary.push_back(recordSummary(document));
  document.summary.push_back(
      "Host block of format version " + std::to_string(version) + ": " +
      countText(table.styles.size(), "record", "records") + " in its table");
  return true;
}
