// QP_Import on arbitrary bytes. The first input byte picks the setting: bit 0
// the run's other code page instead of 1252 (UTF-8, or the one
// FILTER_FUZZ_CODE_PAGE names), bit 1 an odd address for the text.
// The rest is the host's text, followed by three zero bytes so that 8-bit
// text and UTF-16 text of either length parity both end. Besides surviving, a
// call must leave the platform as it found it, hand over a consistent block or
// touch nothing, and, in code page 1252, give the same outcome for 8-bit text
// as for its UTF-16 form (bit 2 picks big-endian for that form).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "css_filter.h"
#include "fuzz_frame.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"
#include "support/output_checks.h"

namespace {

// Larger texts take longer without reaching new code.
constexpr size_t kMaxInputBytes = 8192;
constexpr uint8_t kOtherCodePageBit = 1;
constexpr uint8_t kOddAddressBit = 2;
constexpr uint8_t kBigEndianCopyBit = 4;

// Stands in the out-parameter, so that a write to it shows.
void* const kUntouchedHandle = reinterpret_cast<void*>(0x5A5A5A50);
// The host's own arguments, which the import must not read.
void* const kHostArgument = reinterpret_cast<void*>(0x10);

struct ImportOutcome {
  uint16_t code = 0;
  std::vector<uint8_t> block;
};

std::vector<uint8_t> blockBytes(platform::GlobalHandle handle) {
  std::vector<uint8_t> bytes(platform::globalSize(handle));
  LockedBlock locked(handle);
  if (!locked.isLocked()) reportFault("QP_Import: result block cannot lock");
  if (!bytes.empty()) std::memcpy(bytes.data(), locked.data(), bytes.size());
  return bytes;
}

ImportOutcome importOnce(const void* text) {
  const FrameSnapshot frame;
  void* handle = kUntouchedHandle;
  ImportOutcome outcome;
  outcome.code = QP_Import(kHostArgument, kHostArgument, text, &handle,
                           kHostArgument, kHostArgument);
  if (outcome.code != ResultOk) {
    if (outcome.code != ResultBadData && outcome.code != ResultUnexpected) {
      reportFault("QP_Import returned " + std::to_string(outcome.code));
    }
    if (handle != kUntouchedHandle) {
      reportFault("QP_Import wrote its out-parameter and failed");
    }
    frame.check("QP_Import", 0);
    return outcome;
  }
  if (handle == kUntouchedHandle || handle == nullptr) {
    reportFault("QP_Import succeeded without a block");
  }
  frame.check("QP_Import", 1);
  outcome.block = blockBytes(handle);
  platform::globalFree(handle);
  const std::string fault = importBlockFault(outcome.block);
  if (!fault.empty()) reportFault("QP_Import result block: " + fault);
  return outcome;
}

bool startsWithFolded(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (size_t at = 0; at < lowerPrefix.size(); ++at) {
    char c = text[at];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerPrefix[at]) return false;
  }
  return true;
}

// 8-bit text that is read as it stands: no UTF-16 or UTF-8 mark and no
// leading @charset, which would be converted.
bool isPlainAnsiText(std::string_view text) {
  return !text.empty() && !text.starts_with("\xFF\xFE") &&
         !text.starts_with("\xFE\xFF") && !text.starts_with("\xEF\xBB\xBF") &&
         !startsWithFolded(text, "@charset");
}

// The text in UTF-16 after its byte-order mark, ending in a 16-bit NUL.
std::vector<uint8_t> utf16Form(std::string_view text, bool bigEndian) {
  const int units = platform::multiByteToWide(
      platform::CodePage::ActiveAnsi, false, text.data(),
      static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(units), u'\0');
  platform::multiByteToWide(platform::CodePage::ActiveAnsi, false, text.data(),
                            static_cast<int>(text.size()), wide.data(), units);
  wide.insert(wide.begin(), u'\xFEFF');
  wide.push_back(u'\0');
  std::vector<uint8_t> bytes;
  for (char16_t unit : wide) {
    const uint8_t low = static_cast<uint8_t>(unit & 0xFF);
    const uint8_t high = static_cast<uint8_t>(unit >> 8);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInputBytes) return 0;
  const uint8_t mode = data[0];
  const bool otherCodePage = (mode & kOtherCodePageBit) != 0;
  const size_t shift = (mode & kOddAddressBit) != 0 ? 1 : 0;

  // The text and its zero bytes, at an even or an odd address.
  std::vector<uint8_t> buffer(shift + size - 1 + 3, 0);
  if (size > 1) std::memcpy(buffer.data() + shift, data + 1, size - 1);
  const uint8_t* text = buffer.data() + shift;

  selectCodePage(otherCodePage ? fuzzCodePage() : 1252);
  const ImportOutcome outcome = importOnce(text);

  const std::string_view ansiText(reinterpret_cast<const char*>(text));
  if (!otherCodePage && isPlainAnsiText(ansiText)) {
    const std::vector<uint8_t> wide =
        utf16Form(ansiText, (mode & kBigEndianCopyBit) != 0);
    const ImportOutcome wideOutcome = importOnce(wide.data());
    if (wideOutcome.code != outcome.code) {
      reportFault("UTF-16 text gave " + std::to_string(wideOutcome.code) +
                  ", its 8-bit form " + std::to_string(outcome.code));
    }
    if (wideOutcome.block != outcome.block) {
      reportFault("UTF-16 text and its 8-bit form gave different blocks");
    }
  }
  platform::hooks::resetHooks();
  return 0;
}
