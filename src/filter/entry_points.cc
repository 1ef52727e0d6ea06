// The three exports. Each job runs in one frame: wait cursor, job object,
// the result code, teardown. These are the only places that catch.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/result_code.h"
#include "css_filter.h"
#include "export/css_exporter.h"
#include "filter/input_text.h"
#include "filter/job_gate.h"
#include "filter/output_channel.h"
#include "import/css_importer.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "record/host_block.h"

namespace {

// Shows the wait cursor and puts the previous one back on every path.
class WaitCursor {
 public:
  WaitCursor() : previous(platform::showWaitCursor()) {}
  ~WaitCursor() { platform::restoreCursor(previous); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  platform::CursorHandle previous;
};

// Everything an import allocates; its destructor is the teardown.
class ImportJob {
 public:
  ImportJob(const void* cssText, void** resultBlockPtr)
      : cssText(cssText), resultBlockPtr(resultBlockPtr) {}

  void run() {
    input = prepareInput(cssText, resultBlockPtr);
    importer = std::make_unique<CssImporter>(input.text());
    OwnedGlobalBlock result = importer->run();
    // The block becomes the host's only now, at the very end.
    const platform::GlobalHandle handle = result.release();
    std::memcpy(resultBlockPtr, &handle, sizeof handle);
  }

 private:
  const void* cssText;
  void** resultBlockPtr;
  InputText input;
  std::unique_ptr<CssImporter> importer;
};

// A guess of an export's text length: the rules of real sheets' styles take
// about a third of the bytes of their records, so half the host block is
// room for most exports at once.
uint64_t expectedTextBytes(const HostBlock& block) { return block.size() / 2; }

// Everything an export holds. Members are destroyed in reverse order: the
// exporter before the sink it writes to, the host block unlocked last.
class ExportJob {
 public:
  ExportJob(void* hostBlock, void* outputFile, void** outputBlockPtr,
            const void* options, uint32_t* bytesWrittenPtr)
      : hostBlock(hostBlock),
        options(options),
        output(outputFile, outputBlockPtr, bytesWrittenPtr) {}

  void run() {
    block = openHostBlock(hostBlock);
    output.openOutput(options, expectedTextBytes(block));
    exporter = std::make_unique<CssExporter>(readStyleTable(block), output);
    exporter->run();
    output.finishOutput();
  }

 private:
  platform::GlobalHandle hostBlock;
  const void* options;
  HostBlock block;
  OutputChannel output;
  std::unique_ptr<CssExporter> exporter;
};

// Runs a job built by makeJob inside the frame and returns its code. The
// previous cursor is back before the job is torn down; the code page stays
// as it is until then.
template <typename MakeJob>
uint16_t runJob(MakeJob makeJob) {
  const RunningJob running;
  decltype(makeJob()) job;
  ResultCode code = ResultOk;
  {
    const WaitCursor cursor;
    try {
      job = makeJob();
      job->run();
    } catch (const RaisedResult& raised) {
      code = raised.code();
    } catch (...) {
      code = ResultUnexpected;
    }
  }
  job.reset();
  return code;
}

}  // namespace

extern "C" {

CSS_FILTER_EXPORT uint16_t QP_Import(void* hostArg1, void* hostArg2,
                                     const void* cssText, void** resultBlockPtr,
                                     void* hostArg5, void* hostArg6) {
  // The host's own arguments are passed through untouched and never read.
  static_cast<void>(hostArg1);
  static_cast<void>(hostArg2);
  static_cast<void>(hostArg5);
  static_cast<void>(hostArg6);
  return runJob(
      [&] { return std::make_unique<ImportJob>(cssText, resultBlockPtr); });
}

CSS_FILTER_EXPORT uint16_t QP_Export(void* hostBlock, void* outputFile,
                                     void** outputBlockPtr, const void* options,
                                     uint32_t* bytesWrittenPtr) {
  return runJob([&] {
    return std::make_unique<ExportJob>(hostBlock, outputFile, outputBlockPtr,
                                       options, bytesWrittenPtr);
  });
}

CSS_FILTER_EXPORT void GetFilterInfo(FilterInfo* info) {
  constexpr uint32_t kMinInfoSize = 4;
  constexpr uint32_t kInfoSize = sizeof(FilterInfo);
  try {
    if (info == nullptr || !platform::isReadable(info, kMinInfoSize)) return;
    uint32_t declaredSize = 0;
    std::memcpy(&declaredSize, info, sizeof declaredSize);
    const uint32_t size = std::min(declaredSize, kInfoSize);
    if (size < kMinInfoSize || !platform::isWritable(info, size)) return;

    FilterInfo filled{};
    filled.size = size;
    filled.firstVersion = kFirstFormatVersion;
    filled.lastVersion = kLastFormatVersion;
    filled.infoKind = 1;
    filled.infoCode = 47;
    // A caller that declares fewer bytes receives a prefix of the record.
    std::memcpy(info, &filled, size);
  } catch (...) {
    // Nothing is reported; the caller's record stays as it was.
  }
}

}  // extern "C"
