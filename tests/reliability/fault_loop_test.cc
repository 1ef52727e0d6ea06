// Every heap allocation, every global block call and every conversion of the
// input text or of a style name of a job made to fail in turn, over every
// fixture: each failing run must return its code and leave
// nothing behind, and the run that no longer fails must give exactly what a
// run without faults gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "css_filter.h"
#include "host/host_file.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"
#include "reliability_fixtures.h"
#include "support/counting_new.h"
#include "support/output_checks.h"
#include "support/result_matchers.h"

namespace {

// Stand in the out-parameters so that a run shows whether it wrote them.
void* const kUntouchedHandle = reinterpret_cast<void*>(0x5A5A5A50);
constexpr uint32_t kUntouchedCount = 0xA5A5A5A5;
// The conversions of the input text and of style names on export; those of
// imported names to UTF-16 are not counted.
constexpr unsigned kCountedConversions =
    platform::hooks::kUtf8ToWide | platform::hooks::kWideToAnsi;
// A broken job would otherwise report the same fault at every point.
constexpr int kMaxReportedFaults = 5;
// Runs after the first good one that must be good as well, so that a
// failure swallowed on the way shows up as a later point that still fails.
constexpr unsigned kConfirmingRuns = 3;

enum class FaultKind { None, Heap, GlobalBlock, Conversion };

struct Fault {
  FaultKind kind = FaultKind::None;
  unsigned number = 0;
};

// What one run returned and left behind.
struct Outcome {
  uint16_t code = ResultOk;
  bool outParametersUntouched = true;
  // The result block, the memory output block or the file's text.
  Bytes output;
  uint32_t bytesWritten = kUntouchedCount;
  bool heapFailureFired = false;
  // Heap allocations the run made: all, and those still live after it.
  uint64_t allocationsMade = 0;
  int64_t allocationsLeft = 0;
  // Global blocks still live once the handed-over block is freed.
  int64_t blocksLeft = 0;
  size_t locksLeft = 0;
  bool cursorRestored = true;
};

// Arms a fault for exactly one entry point call: nothing the test does
// around the call is counted or failed.
class FaultWindow {
 public:
  explicit FaultWindow(Fault fault)
      : liveBefore(counting_new::liveAllocations()),
        madeBefore(counting_new::allocationCount()) {
    // No cursor at all is a cursor to come back to.
    platform::restoreCursor(nullptr);
    if (fault.kind == FaultKind::Heap) {
      counting_new::failAllocation(fault.number);
    } else if (fault.kind == FaultKind::GlobalBlock) {
      platform::hooks::failGlobalCall(fault.number);
    } else if (fault.kind == FaultKind::Conversion) {
      platform::hooks::failConversion(fault.number, kCountedConversions);
    }
  }

  void close(Outcome& outcome) const {
    outcome.heapFailureFired = counting_new::failureFired();
    counting_new::failAllocation(0);
    platform::hooks::failGlobalCall(0);
    platform::hooks::failConversion(0);
    outcome.allocationsMade = counting_new::allocationCount() - madeBefore;
    outcome.allocationsLeft = counting_new::liveAllocations() - liveBefore;
    outcome.locksLeft = platform::hooks::outstandingLocks();
    outcome.cursorRestored = platform::hooks::currentCursor() == nullptr;
  }

 private:
  int64_t liveBefore;
  uint64_t madeBefore;
};

Bytes takeGlobalBlock(void* handle) {
  const OwnedGlobalBlock owned(handle);
  Bytes bytes(platform::globalSize(owned.get()));
  const LockedBlock locked(owned.get());
  if (locked.isLocked() && !bytes.empty()) {
    std::memcpy(bytes.data(), locked.data(), bytes.size());
  }
  return bytes;
}

int64_t liveBlocks() {
  return static_cast<int64_t>(platform::hooks::liveGlobalBlocks());
}

// One entry point call on one fixture, repeatable.
class Job {
 public:
  virtual ~Job() = default;
  virtual Outcome run(Fault fault) = 0;
  // The code a run gives when the number-th global block call fails.
  virtual uint16_t globalFailureCode(unsigned number) const = 0;
  // The code a run gives when a conversion fails.
  virtual uint16_t conversionFailureCode() const { return ResultUnexpected; }
  // The job that a run amounts to when a conversion fails and the job reads
  // its input in another way instead, or null.
  virtual Job* conversionFallback() { return nullptr; }
  // A fault of what a failed run left as output, or empty text: by
  // default it hands over nothing.
  virtual std::string failedOutputFault(const Outcome& outcome,
                                        const Outcome&) const {
    return outcome.output.empty() ? "" : "output handed over; ";
  }
  // A fault of the good run's output, or empty text when it is sound.
  virtual std::string outputFault(const Outcome& outcome) const = 0;
  std::string label;
};

class ImportJob : public Job {
 public:
  explicit ImportJob(const ImportFixture& fixture) : text(fixture.text) {
    label = "import " + fixture.label;
    // UTF-8 that cannot be converted is read as 8-bit text, without its
    // mark and with its @charset line, which a blank in front of it keeps
    // from being taken as a mark.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    const std::string_view start(reinterpret_cast<const char*>(text.data()),
                                 std::min<size_t>(text.size(), 9));
    Bytes fallbackText;
    if (start.starts_with(kUtf8Mark)) {
      fallbackText.assign(text.begin() + kUtf8Mark.size(), text.end());
    } else if (start.starts_with("@charset ")) {
      fallbackText.push_back(' ');
      fallbackText.insert(fallbackText.end(), text.begin(), text.end());
    }
    if (!fallbackText.empty()) {
      fallback = std::make_unique<ImportJob>(
          ImportFixture{fixture.label + " as 8-bit text", fallbackText});
    }
  }

  Outcome run(Fault fault) override {
    Outcome outcome;
    const int64_t blocksBefore = liveBlocks();
    void* resultBlock = kUntouchedHandle;
    const FaultWindow window(fault);
    outcome.code = QP_Import(nullptr, nullptr, text.data(), &resultBlock,
                             nullptr, nullptr);
    window.close(outcome);
    outcome.outParametersUntouched = resultBlock == kUntouchedHandle;
    if (!outcome.outParametersUntouched) {
      outcome.output = takeGlobalBlock(resultBlock);
    }
    outcome.blocksLeft = liveBlocks() - blocksBefore;
    return outcome;
  }

  // Every global block of an import is its result block.
  uint16_t globalFailureCode(unsigned) const override { return ResultNoMemory; }

  uint16_t conversionFailureCode() const override { return ResultBadData; }

  Job* conversionFallback() override { return fallback.get(); }

  std::string outputFault(const Outcome& outcome) const override {
    return importBlockFault(outcome.output);
  }

 private:
  Bytes text;
  std::unique_ptr<ImportJob> fallback;
};

// An export of one host block, which every run reads.
class ExportJob : public Job {
 public:
  explicit ExportJob(const ExportFixture& fixture)
      : hostBlock(platform::globalAlloc(fixture.hostBlock.size())) {
    const LockedBlock locked(hostBlock.get());
    if (locked.isLocked()) {
      std::memcpy(locked.data(), fixture.hostBlock.data(),
                  fixture.hostBlock.size());
    }
  }

  // The host block's lock is an export's first global block call; its
  // failure is bad data, every later one is the output's.
  uint16_t globalFailureCode(unsigned number) const override {
    return number == 1 ? ResultBadData : ResultNoMemory;
  }

 protected:
  OwnedGlobalBlock hostBlock;
};

class MemoryExportJob : public ExportJob {
 public:
  explicit MemoryExportJob(const ExportFixture& fixture) : ExportJob(fixture) {
    label = "export to memory " + fixture.label;
  }

  Outcome run(Fault fault) override {
    Outcome outcome;
    const int64_t blocksBefore = liveBlocks();
    void* outputBlock = kUntouchedHandle;
    const FaultWindow window(fault);
    outcome.code = QP_Export(hostBlock.get(), platform::kInvalidFileHandle,
                             &outputBlock, nullptr, &outcome.bytesWritten);
    window.close(outcome);
    outcome.outParametersUntouched = outputBlock == kUntouchedHandle &&
                                     outcome.bytesWritten == kUntouchedCount;
    if (outputBlock != kUntouchedHandle) {
      outcome.output = takeGlobalBlock(outputBlock);
    }
    outcome.blocksLeft = liveBlocks() - blocksBefore;
    return outcome;
  }

  std::string outputFault(const Outcome& outcome) const override {
    if (outcome.output.empty() || outcome.output.back() != 0) {
      return "the block does not end in a NUL byte";
    }
    if (outcome.bytesWritten + 1 != outcome.output.size()) {
      return "the byte count is not the text's length";
    }
    return cssTextFault(
        std::string_view(reinterpret_cast<const char*>(outcome.output.data()),
                         outcome.output.size() - 1));
  }
};

class FileExportJob : public ExportJob {
  // What the file holds where the export begins, as a host left it.
  static constexpr std::string_view kHostText = "text of the host\r\n";

 public:
  explicit FileExportJob(const ExportFixture& fixture) : ExportJob(fixture) {
    label = "export to file " + fixture.label;
    if (!file.openTemporary()) ADD_FAILURE() << "no temporary file";
  }

  Outcome run(Fault fault) override {
    Outcome outcome;
    const int64_t blocksBefore = liveBlocks();
    // The export is to cut this text at the file's position, its start.
    uint32_t written = 0;
    if (!file.seek(0) || !platform::truncateFileAtPosition(file.handle()) ||
        !platform::writeFile(file.handle(), kHostText.data(),
                             static_cast<uint32_t>(kHostText.size()),
                             &written) ||
        !file.seek(0)) {
      ADD_FAILURE() << "cannot prepare the output file";
    }
    void* outputBlock = kUntouchedHandle;
    const FaultWindow window(fault);
    outcome.code = QP_Export(hostBlock.get(), file.handle(), &outputBlock,
                             nullptr, &outcome.bytesWritten);
    window.close(outcome);
    outcome.outParametersUntouched = outputBlock == kUntouchedHandle &&
                                     outcome.bytesWritten == kUntouchedCount;
    std::string text;
    if (!file.readAll(text)) ADD_FAILURE() << "cannot read the output file";
    outcome.output.assign(text.begin(), text.end());
    outcome.blocksLeft = liveBlocks() - blocksBefore;
    return outcome;
  }

  // The file is as the host left it, when the job failed before it opened
  // the output, or holds the first pieces of the good run's text.
  std::string failedOutputFault(const Outcome& outcome,
                                const Outcome& good) const override {
    const Bytes& kept = outcome.output;
    if (kept == Bytes(kHostText.begin(), kHostText.end())) return "";
    if (kept.size() <= good.output.size() &&
        std::equal(kept.begin(), kept.end(), good.output.begin())) {
      return "";
    }
    return "the file holds text that the good run does not begin with; ";
  }

  std::string outputFault(const Outcome& outcome) const override {
    if (outcome.bytesWritten != outcome.output.size()) {
      return "the byte count is not the file's length";
    }
    return cssTextFault(
        std::string_view(reinterpret_cast<const char*>(outcome.output.data()),
                         outcome.output.size()));
  }

 private:
  HostFile file;
};

std::vector<std::unique_ptr<Job>> allJobs() {
  std::vector<std::unique_ptr<Job>> jobs;
  for (const ImportFixture& fixture : importFixtures()) {
    jobs.push_back(std::make_unique<ImportJob>(fixture));
  }
  for (const ExportFixture& fixture : exportFixtures()) {
    jobs.push_back(std::make_unique<MemoryExportJob>(fixture));
    jobs.push_back(std::make_unique<FileExportJob>(fixture));
  }
  return jobs;
}

// What is wrong with what a run left behind, or empty text.
std::string leftoverFault(const Outcome& outcome) {
  std::ostringstream fault;
  if (outcome.allocationsLeft != 0) {
    fault << outcome.allocationsLeft << " heap allocations left; ";
  }
  if (outcome.blocksLeft != 0) {
    fault << outcome.blocksLeft << " global blocks left; ";
  }
  if (outcome.locksLeft != 0) fault << outcome.locksLeft << " locks left; ";
  if (!outcome.cursorRestored) fault << "the cursor is not restored; ";
  return fault.str();
}

std::string failedRunFault(const Job& job, const Outcome& outcome,
                           uint16_t expectedCode, const Outcome& good) {
  std::string fault = leftoverFault(outcome);
  if (outcome.code != expectedCode) {
    fault += "returned " + resultName(outcome.code) + ", not " +
             resultName(expectedCode) + "; ";
  }
  if (!outcome.outParametersUntouched) fault += "out-parameters written; ";
  return fault + job.failedOutputFault(outcome, good);
}

std::string goodRunFault(const Outcome& outcome, const Outcome& good) {
  std::string fault = leftoverFault(outcome);
  if (outcome.code != good.code) {
    fault += "returned " + resultName(outcome.code) + "; ";
  }
  if (outcome.output != good.output ||
      outcome.bytesWritten != good.bytesWritten) {
    fault += "output differs from the run without faults; ";
  }
  return fault;
}

// A run without faults, checked for soundness; the loops compare with it.
Outcome goodRun(Job& job) {
  // The first run may build what lives as long as the program.
  job.run({});
  const Outcome good = job.run({});
  EXPECT_RESULT(ResultOk, good.code);
  EXPECT_EQ("", leftoverFault(good));
  EXPECT_EQ("", job.outputFault(good));
  return good;
}

class FaultLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { jobs = allJobs(); }
  void TearDown() override {
    jobs.clear();
    platform::hooks::resetHooks();
  }

  std::vector<std::unique_ptr<Job>> jobs;
};

TEST_F(FaultLoopTest, EveryHeapAllocationFailsCleanly) {
  for (const std::unique_ptr<Job>& job : jobs) {
    SCOPED_TRACE(job->label);
    const Outcome good = goodRun(*job);
    int faults = 0;
    unsigned points = 0;
    for (unsigned number = 1;; ++number) {
      const Outcome outcome = job->run({FaultKind::Heap, number});
      if (!outcome.heapFailureFired) {
        const std::string fault = goodRunFault(outcome, good);
        if (!fault.empty()) ADD_FAILURE() << "no failure: " << fault;
        break;
      }
      ++points;
      const std::string fault =
          failedRunFault(*job, outcome, ResultUnexpected, good);
      if (!fault.empty()) {
        ADD_FAILURE() << "allocation " << number << " failed: " << fault;
        if (++faults == kMaxReportedFaults) break;
      }
      if (number > good.allocationsMade) {
        ADD_FAILURE() << "more failing allocations than the good run makes";
        break;
      }
    }
    // Every allocation of the good run was made to fail once.
    EXPECT_EQ(good.allocationsMade, points);
    std::printf("heap allocation points, %s: %u\n", job->label.c_str(), points);
  }
}

TEST_F(FaultLoopTest, EveryGlobalBlockCallFailsCleanly) {
  // More calls than any fixture makes.
  constexpr unsigned kMaxCalls = 1000;
  for (const std::unique_ptr<Job>& job : jobs) {
    SCOPED_TRACE(job->label);
    const Outcome good = goodRun(*job);
    int faults = 0;
    unsigned number = 1;
    for (; number < kMaxCalls; ++number) {
      const Outcome outcome = job->run({FaultKind::GlobalBlock, number});
      if (outcome.code == good.code && outcome.output == good.output) break;
      const std::string fault =
          failedRunFault(*job, outcome, job->globalFailureCode(number), good);
      if (!fault.empty()) {
        ADD_FAILURE() << "global block call " << number << " failed: " << fault;
        if (++faults == kMaxReportedFaults) break;
      }
    }
    ASSERT_LT(number, kMaxCalls);
    for (unsigned later = number; later <= number + kConfirmingRuns; ++later) {
      const Outcome outcome = job->run({FaultKind::GlobalBlock, later});
      const std::string fault = goodRunFault(outcome, good);
      if (!fault.empty()) {
        ADD_FAILURE() << "global block call " << later
                      << " set to fail: " << fault;
      }
    }
    std::printf("global block call points, %s: %u\n", job->label.c_str(),
                number - 1);
  }
}

TEST_F(FaultLoopTest, EveryConversionFailsCleanly) {
  // More calls than any fixture makes.
  constexpr unsigned kMaxCalls = 1000;
  for (const std::unique_ptr<Job>& job : jobs) {
    SCOPED_TRACE(job->label);
    const Outcome good = goodRun(*job);
    Job* fallback = job->conversionFallback();
    const Outcome fallbackGood =
        fallback != nullptr ? goodRun(*fallback) : good;
    int faults = 0;
    unsigned number = 1;
    for (; number < kMaxCalls; ++number) {
      const Outcome outcome = job->run({FaultKind::Conversion, number});
      if (outcome.code == good.code && outcome.output == good.output) break;
      const std::string fault =
          fallback != nullptr
              ? goodRunFault(outcome, fallbackGood)
              : failedRunFault(*job, outcome, job->conversionFailureCode(),
                               good);
      if (!fault.empty()) {
        ADD_FAILURE() << "conversion " << number << " failed: " << fault;
        if (++faults == kMaxReportedFaults) break;
      }
    }
    ASSERT_LT(number, kMaxCalls);
    for (unsigned later = number; later <= number + kConfirmingRuns; ++later) {
      const Outcome outcome = job->run({FaultKind::Conversion, later});
      const std::string fault = goodRunFault(outcome, good);
      if (!fault.empty()) {
        ADD_FAILURE() << "conversion " << later << " set to fail: " << fault;
      }
    }
    std::printf("conversion points, %s: %u\n", job->label.c_str(), number - 1);
  }
}

}  // namespace
