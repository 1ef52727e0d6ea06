// The host's style block: opening, structure checks and the walk of its
// style table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "css_filter.h"
#include "platform/global_block.h"
#include "record/host_style.h"
#include "record/record_format.h"

// The versions of the host block format that export accepts.
constexpr uint32_t kFirstFormatVersion = 900;
constexpr uint32_t kLastFormatVersion = 1800;

// A host block locked for the life of this object, whose structure has been
// checked against its size. The host keeps ownership; nothing is written.
class HostBlock {
 public:
  HostBlock() = default;

  const HostBlockHeader& header() const { return blockHeader; }
  uint32_t version() const { return blockHeader.formatVersion; }
  const uint8_t* base() const { return blockBase; }
  uint64_t size() const { return blockSize; }
  // Records of the style table; 0 when the table is too small to be used.
  uint32_t styleCount() const { return recordCount; }
  uint64_t firstRecordOffset() const { return recordOffset; }

 private:
  friend HostBlock openHostBlock(platform::GlobalHandle hostBlock);

  LockedBlock lock;
  const uint8_t* blockBase = nullptr;
  uint64_t blockSize = 0;
  HostBlockHeader blockHeader{};
  uint32_t recordCount = 0;
  uint64_t recordOffset = 0;
};

// Locks and checks hostBlock before any output is prepared. Raises
// ResultVersionTooNew for a version above 1800 (ahead of every other check),
// and ResultBadData for a null, unlockable or 14-byte-or-smaller block, a
// version below 900, no sections, a first section below offset 14, a section
// tag other than 2, or any section, item, table head or style record that
// runs past the block's end.
HostBlock openHostBlock(platform::GlobalHandle hostBlock);

// Copies every record of the table (fixed part and name) and lists the ones
// to export. The block must be open.
HostStyleTable readStyleTable(const HostBlock& block);

// Calls visit(index) for each style to export, in table order: records with
// an empty name or a kind other than paragraph (1) or character (2) are left
// out, and so is the first of the others named "[NORMAL]" in any case.
template <typename Visit>
void forEachStyle(const std::vector<HostStyle>& styles, Visit&& visit);

// True when name is "[NORMAL]" with a-z taken as upper case.
bool isNormalStyleName(const std::u16string& name);

template <typename Visit>
void forEachStyle(const std::vector<HostStyle>& styles, Visit&& visit) {
  // "[NORMAL]" and its NUL need more bytes; this only spares the compare.
  constexpr uint16_t kNormalTestMinNameSize = 9;
  bool normalSeen = false;
  for (size_t index = 0; index < styles.size(); ++index) {
    const HostStyle& style = styles[index];
    if (style.record.nameSize <= 2 || style.name.empty()) continue;
    const uint16_t kind = style.record.styleKind;
    if (kind != kParagraphStyle && kind != kCharacterStyle) continue;
    if (!normalSeen && style.record.nameSize >= kNormalTestMinNameSize &&
        isNormalStyleName(style.name)) {
      normalSeen = true;
      continue;
    }
    visit(static_cast<uint32_t>(index));
  }
}
