// QP_Export on host blocks made by a small program that the input encodes:
// a few settings, the styles of a well-formed block (kinds, fields, names),
// then edits of the built bytes (header, section and table fields, record
// counts, offsets, sizes and names, raw bytes, cuts and insertions). With
// the raw setting the input is a host block as it stands, so that blocks
// of the tests and of real style sheets seed the corpus; the settings byte
// is then the input's last byte, as FuzzedDataProvider takes it. Each
// block is exported to memory and to a file; both must agree, the text must
// have the writer's layout and length, a failure must leave the
// out-parameters and (before the output is opened) the file as they were,
// and the platform must be left as it was found.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "css_filter.h"
#include "fuzz_frame.h"
#include "host_file.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"
#include "record/record_format.h"
#include "support/host_block_builder.h"
#include "support/output_checks.h"

namespace {

constexpr size_t kMaxInputBytes = 4096;
constexpr size_t kMaxStyles = 8;
constexpr size_t kMaxEdits = 32;
constexpr size_t kOptionsSize = 514;
constexpr uint8_t kRawBlockSetting = 0x80;

void* const kUntouchedHandle = reinterpret_cast<void*>(0x5A5A5A50);
constexpr uint32_t kUntouchedCount = 0xA5A5A5A5;

// A place in a block and its width in bytes.
struct Field {
  uint16_t offset;
  uint8_t width;
};

// The builder's layout: the header at 0, the one section after it, named
// "styles" (six units and a NUL), then the table.
constexpr size_t kSectionAt = sizeof(HostBlockHeader);
constexpr size_t kSectionDataSizeAt = kSectionAt + sizeof(SectionHead) + 14;
constexpr size_t kTableAt = kSectionDataSizeAt + 4;

constexpr Field recordField(size_t offset, size_t width) {
  return {static_cast<uint16_t>(offset), static_cast<uint8_t>(width)};
}

constexpr std::array<Field, 13> kBlockFields = {{
    recordField(offsetof(HostBlockHeader, formatVersion), 2),
    recordField(offsetof(HostBlockHeader, sectionCount), 2),
    recordField(offsetof(HostBlockHeader, firstSectionOffset), 4),
    recordField(offsetof(HostBlockHeader, itemCount), 2),
    recordField(offsetof(HostBlockHeader, firstItemOffset), 4),
    recordField(kSectionAt + offsetof(SectionHead, sectionNameLength), 2),
    recordField(kSectionAt + offsetof(SectionHead, sectionTag), 2),
    recordField(kSectionDataSizeAt, 4),
    recordField(kTableAt + offsetof(StyleTableHead, tableSize), 4),
    recordField(kTableAt + offsetof(StyleTableHead, tableHeadSize), 2),
    recordField(kTableAt + offsetof(StyleTableHead, tableBlobASize), 2),
    recordField(kTableAt + offsetof(StyleTableHead, tableBlobBSize), 2),
    recordField(kTableAt + offsetof(StyleTableHead, styleCount), 2),
}};

// Fields of a style record, by offset within it.
constexpr std::array<Field, 34> kRecordFields = {{
    recordField(offsetof(StyleRecord, entrySize),
                sizeof(StyleRecord::entrySize)),
    recordField(offsetof(StyleRecord, styleKind),
                sizeof(StyleRecord::styleKind)),
    recordField(offsetof(StyleRecord, parentIndex),
                sizeof(StyleRecord::parentIndex)),
    recordField(offsetof(StyleRecord, fontSize), sizeof(StyleRecord::fontSize)),
    recordField(offsetof(StyleRecord, fontWeight),
                sizeof(StyleRecord::fontWeight)),
    recordField(offsetof(StyleRecord, italic), sizeof(StyleRecord::italic)),
    recordField(offsetof(StyleRecord, underline),
                sizeof(StyleRecord::underline)),
    recordField(offsetof(StyleRecord, strikeout),
                sizeof(StyleRecord::strikeout)),
    recordField(offsetof(StyleRecord, textColor),
                sizeof(StyleRecord::textColor)),
    recordField(offsetof(StyleRecord, backColor),
                sizeof(StyleRecord::backColor)),
    recordField(offsetof(StyleRecord, paraFlags),
                sizeof(StyleRecord::paraFlags)),
    recordField(offsetof(StyleRecord, leftIndent),
                sizeof(StyleRecord::leftIndent)),
    recordField(offsetof(StyleRecord, rightIndent),
                sizeof(StyleRecord::rightIndent)),
    recordField(offsetof(StyleRecord, firstLineIndent),
                sizeof(StyleRecord::firstLineIndent)),
    recordField(offsetof(StyleRecord, spaceBefore),
                sizeof(StyleRecord::spaceBefore)),
    recordField(offsetof(StyleRecord, spaceAfter),
                sizeof(StyleRecord::spaceAfter)),
    recordField(offsetof(StyleRecord, lineSpacing),
                sizeof(StyleRecord::lineSpacing)),
    recordField(offsetof(StyleRecord, borderFlags),
                sizeof(StyleRecord::borderFlags)),
    recordField(offsetof(StyleRecord, borderWidth),
                sizeof(StyleRecord::borderWidth)),
    recordField(offsetof(StyleRecord, borderDistance),
                sizeof(StyleRecord::borderDistance)),
    recordField(offsetof(StyleRecord, listType), sizeof(StyleRecord::listType)),
    recordField(offsetof(StyleRecord, listParamA),
                sizeof(StyleRecord::listParamA)),
    recordField(offsetof(StyleRecord, listParamB),
                sizeof(StyleRecord::listParamB)),
    recordField(offsetof(StyleRecord, listParamC),
                sizeof(StyleRecord::listParamC)),
    recordField(offsetof(StyleRecord, listParamD),
                sizeof(StyleRecord::listParamD)),
    recordField(offsetof(StyleRecord, listParamE),
                sizeof(StyleRecord::listParamE)),
    recordField(offsetof(StyleRecord, listParamF),
                sizeof(StyleRecord::listParamF)),
    recordField(offsetof(StyleRecord, listParamG),
                sizeof(StyleRecord::listParamG)),
    recordField(offsetof(StyleRecord, bulletChar),
                sizeof(StyleRecord::bulletChar)),
    recordField(offsetof(StyleRecord, borderColor),
                sizeof(StyleRecord::borderColor)),
    recordField(offsetof(StyleRecord, shadingColor),
                sizeof(StyleRecord::shadingColor)),
    recordField(offsetof(StyleRecord, nameSize), sizeof(StyleRecord::nameSize)),
    recordField(offsetof(StyleRecord, charMask), sizeof(StyleRecord::charMask)),
    recordField(offsetof(StyleRecord, paraMask), sizeof(StyleRecord::paraMask)),
}};

// Values that sit on the edges of the checks and mappings.
constexpr std::array<uint32_t, 24> kEdgeValues = {
    0,
    1,
    2,
    3,
    13,
    14,
    48,
    49,
    274,
    899,
    900,
    1800,
    1801,
    0x7FFF,
    kExactLineSpacing,
    0xFFFF,
    bullets::kSquare,
    kNoTextColor,
    kNoShading,
    kNoBackColor,
    0x7FFFFFFF,
    0xFFFFFFFE,
    0xFFFFFFFF,
    0x10000,
};

const char16_t* const kNames[] = {
    u"p",        u"Heading 1", u"[NORMAL]", u"[normal]", u"body",
    u"BODY",     u"a#b",       u"x{y",      u"s/t",      u"q@r",
    u"back\\sl", u"Caf\u00E9", u"\u20AC",   u"\xD800",   u"p.note",
    u"td",       u" ",         u"li",
};

uint32_t consumeValue(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return input.PickValueInArray(kEdgeValues);
  return input.ConsumeIntegral<uint32_t>();
}

void putField(std::vector<uint8_t>& bytes, size_t offset, uint8_t width,
              uint32_t value) {
  for (size_t at = 0; at < width && offset + at < bytes.size(); ++at) {
    bytes[offset + at] = static_cast<uint8_t>(value >> (8 * at));
  }
}

std::u16string consumeName(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return input.PickValueInArray(kNames);
  std::u16string name;
  const size_t units = input.ConsumeIntegralInRange<size_t>(0, 24);
  for (size_t unit = 0; unit < units; ++unit) {
    name.push_back(input.ConsumeIntegral<char16_t>());
  }
  return name;
}

StyleRecord consumeRecord(FuzzedDataProvider& input) {
  const uint16_t kinds[] = {1, 2, 1, 0};
  StyleRecord record = defaultHostRecord(input.PickValueInArray(kinds));
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  const size_t fieldCount = input.ConsumeIntegralInRange<size_t>(0, 8);
  for (size_t index = 0; index < fieldCount; ++index) {
    const Field field = input.PickValueInArray(kRecordFields);
    putField(bytes, field.offset, field.width, consumeValue(input));
  }
  if (input.ConsumeBool()) {
    // A font name of up to 40 bytes: longer than the field fills it whole.
    const std::string font = input.ConsumeRandomLengthString(40);
    std::memset(bytes.data() + offsetof(StyleRecord, fontName), 0,
                sizeof(StyleRecord::fontName));
    std::memcpy(bytes.data() + offsetof(StyleRecord, fontName), font.data(),
                std::min(font.size(), sizeof(StyleRecord::fontName)));
  }
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

struct Program {
  bool utf8CodePage = false;
  int optionsKind = 0;  // 0 none, 1 readable, 2 unreadable
  std::vector<uint8_t> block;
};

Program decode(FuzzedDataProvider& input) {
  Program program;
  const uint8_t settings = input.ConsumeIntegral<uint8_t>();
  program.utf8CodePage = (settings & 1) != 0;
  program.optionsKind = (settings >> 1) % 3;
  if ((settings & kRawBlockSetting) != 0) {
    program.block = input.ConsumeRemainingBytes<uint8_t>();
    return program;
  }
  const uint16_t versions[] = {1800, 900, 1200, 1801};
  HostBlockBuilder builder;
  builder.formatVersion(input.PickValueInArray(versions));
  const size_t styleCount = input.ConsumeIntegralInRange<size_t>(0, kMaxStyles);
  for (size_t index = 0; index < styleCount; ++index) {
    const StyleRecord record = consumeRecord(input);
    builder.addStyle(record, consumeName(input));
  }
  program.block = builder.build();

  // Where the records start, for edits that aim at one of them.
  std::vector<size_t> recordOffsets;
  size_t offset = builder.firstRecordOffset();
  for (size_t index = 0; index < styleCount && offset < program.block.size();
       ++index) {
    recordOffsets.push_back(offset);
    uint32_t entrySize = 0;
    std::memcpy(&entrySize, program.block.data() + offset, 4);
    offset += entrySize;
  }

  std::vector<uint8_t>& bytes = program.block;
  for (size_t edit = 0; edit < kMaxEdits && input.remaining_bytes() > 0;
       ++edit) {
    switch (input.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: {
        const Field field = input.PickValueInArray(kBlockFields);
        putField(bytes, field.offset, field.width, consumeValue(input));
        break;
      }
      case 1: {
        if (recordOffsets.empty()) break;
        const size_t record =
            recordOffsets[input.ConsumeIntegralInRange<size_t>(
                0, recordOffsets.size() - 1)];
        const Field field = input.PickValueInArray(kRecordFields);
        putField(bytes, record + field.offset, field.width,
                 consumeValue(input));
        break;
      }
      case 2: {
        if (bytes.empty()) break;
        const size_t at =
            input.ConsumeIntegralInRange<size_t>(0, bytes.size() - 1);
        const uint8_t widths[] = {1, 2, 4};
        putField(bytes, at, input.PickValueInArray(widths),
                 consumeValue(input));
        break;
      }
      case 3:
        bytes.resize(input.ConsumeIntegralInRange<size_t>(0, bytes.size()));
        break;
      case 4:
      case 5: {
        // Inserted or appended bytes from the input.
        const size_t at = input.ConsumeIntegralInRange<size_t>(0, bytes.size());
        const std::vector<uint8_t> inserted = input.ConsumeBytes<uint8_t>(
            input.ConsumeIntegralInRange<size_t>(1, 64));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     inserted.begin(), inserted.end());
        break;
      }
    }
  }
  return program;
}

struct ExportOutcome {
  uint16_t code = 0;
  std::string text;
};

bool isExportCode(uint16_t code) {
  return code == ResultOk || code == ResultBadData ||
         code == ResultVersionTooNew || code == ResultBadStyleName;
}

const void* optionsFor(const Program& program) {
  static const std::array<uint8_t, kOptionsSize> kReadableOptions{};
  if (program.optionsKind == 1) return kReadableOptions.data();
  if (program.optionsKind == 2) return reinterpret_cast<const void*>(0x1000);
  return nullptr;
}

ExportOutcome exportToMemory(platform::GlobalHandle hostBlock,
                             const void* options) {
  const FrameSnapshot frame;
  void* outputBlock = kUntouchedHandle;
  uint32_t bytesWritten = kUntouchedCount;
  ExportOutcome outcome;
  outcome.code = QP_Export(hostBlock, platform::kInvalidFileHandle,
                           &outputBlock, options, &bytesWritten);
  if (!isExportCode(outcome.code)) {
    reportFault("QP_Export returned " + std::to_string(outcome.code));
  }
  if (outcome.code != ResultOk) {
    if (outputBlock != kUntouchedHandle || bytesWritten != kUntouchedCount) {
      reportFault("QP_Export to memory failed and wrote an out-parameter");
    }
    frame.check("QP_Export to memory", 0);
    return outcome;
  }
  frame.check("QP_Export to memory", 1);
  const OwnedGlobalBlock output(outputBlock);
  const size_t size = platform::globalSize(output.get());
  if (size != uint64_t{bytesWritten} + 1) {
    reportFault("memory output of " + std::to_string(size) +
                " bytes for a count of " + std::to_string(bytesWritten));
  }
  LockedBlock locked(output.get());
  if (!locked.isLocked()) reportFault("the output block cannot be locked");
  const char* bytes = static_cast<const char*>(locked.data());
  if (bytes[bytesWritten] != '\0')
    reportFault("the text is not followed by NUL");
  outcome.text.assign(bytes, bytesWritten);
  return outcome;
}

// The file holds kStale before each export and is cut at kStaleKept.
constexpr std::string_view kStale = "stale bytes";
constexpr size_t kStaleKept = 3;

ExportOutcome exportToFile(HostFile& file, platform::GlobalHandle hostBlock,
                           const void* options) {
  file.seek(0);
  uint32_t staleWritten = 0;
  if (!platform::truncateFileAtPosition(file.handle()) ||
      !platform::writeFile(file.handle(), kStale.data(),
                           static_cast<uint32_t>(kStale.size()),
                           &staleWritten) ||
      !file.seek(kStaleKept)) {
    reportFault("the scratch file cannot be prepared");
  }
  const FrameSnapshot frame;
  uint32_t bytesWritten = kUntouchedCount;
  ExportOutcome outcome;
  outcome.code =
      QP_Export(hostBlock, file.handle(), nullptr, options, &bytesWritten);
  frame.check("QP_Export to a file", 0);
  std::string contents;
  if (!file.readAll(contents)) reportFault("the scratch file cannot be read");
  if (outcome.code != ResultOk) {
    if (bytesWritten != kUntouchedCount) {
      reportFault("QP_Export to a file failed and wrote its byte count");
    }
    // A block that fails its checks never reaches the file; a bad name
    // stops the job after the file was cut and before any text.
    const std::string_view expected = outcome.code == ResultBadStyleName
                                          ? kStale.substr(0, kStaleKept)
                                          : kStale;
    if (contents != expected) {
      reportFault("QP_Export returned " + std::to_string(outcome.code) +
                  " and left the file as \"" + contents + "\"");
    }
    return outcome;
  }
  if (contents.compare(0, kStaleKept, kStale.substr(0, kStaleKept)) != 0) {
    reportFault("QP_Export changed the file before its position");
  }
  outcome.text = contents.substr(kStaleKept);
  if (bytesWritten != outcome.text.size()) {
    reportFault("file output of " + std::to_string(outcome.text.size()) +
                " bytes for a count of " + std::to_string(bytesWritten));
  }
  return outcome;
}

// The text with its control and high bytes as \xHH, for a report.
std::string escaped(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
      if (c == '\n') out.push_back('\n');
      continue;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
    if (c == '\n') out.push_back('\n');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  static HostFile* const file = [] {
    static HostFile scratch;
    if (!scratch.openTemporary()) reportFault("no scratch file");
    return &scratch;
  }();

  FuzzedDataProvider input(data, size);
  const Program program = decode(input);
  platform::hooks::setActiveCodePage(program.utf8CodePage ? 65001 : 1252);

  OwnedGlobalBlock hostBlock(platform::globalAlloc(program.block.size()));
  if (!hostBlock) reportFault("no host block");
  if (!program.block.empty()) {
    LockedBlock locked(hostBlock.get());
    std::memcpy(locked.data(), program.block.data(), program.block.size());
  }
  const void* options = optionsFor(program);
  const ExportOutcome memory = exportToMemory(hostBlock.get(), options);
  const ExportOutcome fileOutcome =
      exportToFile(*file, hostBlock.get(), options);
  if (memory.code != fileOutcome.code) {
    reportFault("memory output gave " + std::to_string(memory.code) +
                ", file output " + std::to_string(fileOutcome.code));
  }
  if (memory.text != fileOutcome.text) {
    reportFault("memory and file output differ");
  }
  if (memory.code == ResultOk) {
    const std::string fault = cssTextFault(memory.text);
    if (!fault.empty()) {
      reportFault("export text " + fault + " in\n" + escaped(memory.text));
    }
  }
  platform::hooks::resetHooks();
  return 0;
}
