// Host blocks for tests, written by the same code as the harness's pack.
#include "support/host_block_builder.h"

#include <utility>

#include "host/host_block_writer.h"

HostBlockBuilder& HostBlockBuilder::formatVersion(uint16_t formatVersion) {
  version = formatVersion;
  return *this;
}

HostBlockBuilder& HostBlockBuilder::addStyle(const StyleRecord& record,
                                             std::u16string name) {
  styles.emplace_back(record, std::move(name));
  return *this;
}

// Copies the collected pairs in the order addStyle received them and leaves the builder as it was,
// so a test can add further styles and build again.
std::vector<uint8_t> HostBlockBuilder::build() const {
  std::vector<HostBlockStyle> blockStyles;
  blockStyles.reserve(styles.size());
  for (const auto& [record, name] : styles) {
    blockStyles.push_back(HostBlockStyle{record, name, {}});
  }
  return writeHostBlock(version, blockStyles);
}

// Does not depend on the styles added, so it can be asked for before or after build().
size_t HostBlockBuilder::firstRecordOffset() const {
  return hostBlockFirstRecordOffset();
}
