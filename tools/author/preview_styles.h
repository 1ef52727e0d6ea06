// The preview documents of a style sheet and of a host block.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "author/findings_import.h"
#include "author/position_map.h"
#include "author/preview_page.h"
#include "host/host_block_writer.h"

// The preview of a style sheet a few styles at a time: what every style
// shares (the records, the source rules of each name, which style each
// finding goes to) is worked out once, each style's texts only when a
// document holding it is asked for. Neither copied nor moved: it keeps views
// into its own text.
class PreviewSheet {
 public:
  PreviewSheet() = default;
  PreviewSheet(const PreviewSheet&) = delete;
  PreviewSheet& operator=(const PreviewSheet&) = delete;

  // Prepares the preview of cssBytes, the file as the host passes it
  // (followed by a 32-bit NUL), from what importWithFindings gave for those
  // bytes: import, its result block resultBlock, and map placing its
  // findings. import and map must outlive the sheet. False, with a reason,
  // when the block does not hold its records or the text cannot be read.
  bool build(std::string_view fileName, std::string_view cssBytes,
             std::string_view resultBlock, const FindingsImport& import,
             const PositionMap& map, std::string& error);

  size_t styleCount() const { return records.size(); }

  // The document of up to count styles from the 0-based style first on,
  // with the summary of the whole sheet; past the last style it has none.
  PreviewDocument document(size_t first, size_t count) const;

 private:
  // A source rule under one of its names.
  struct NamedBlock {
    std::u16string name;
    std::string_view block;
    size_t ruleStart;  // offsets in text of the prelude and the block's end
    size_t ruleEnd;
  };

  PreviewStyle styleAt(size_t index) const;
  std::string locationOf(size_t findingIndex) const;

  const FindingsImport* import = nullptr;
  const PositionMap* map = nullptr;
  std::string fileName;
  std::vector<std::string> summary;
  std::vector<HostBlockStyle> records;
  std::string text;
  std::vector<NamedBlock> blocks;
  std::unordered_map<std::u16string_view, std::vector<size_t>> blocksOfName;
  // Per style, the finding of its record made (kNoOffset when none), and
  // the findings listed under it: those of style i are placed from
  // placedStarts[i] up to placedStarts[i + 1], in the order made.
  std::vector<size_t> madeFindings;
  std::vector<size_t> placedStarts;
  std::vector<size_t> placed;
};

// The preview of a style sheet: cssBytes is the file as the host passes it
// (followed by a 32-bit NUL), resultBlock what the import returned for it.
bool previewStyleSheet(std::string_view fileName, std::string_view cssBytes,
                       std::string_view resultBlock, PreviewDocument& document,
                       std::string& error);

// The preview of a host block: the styles the export would write, in table
// order, each with its own fields (not reduced against its parent).
bool previewHostBlock(std::string_view fileName, std::string_view blockBytes,
                      PreviewDocument& document, std::string& error);
