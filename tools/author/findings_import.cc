// The import job run directly on the core, with a sink.
#include "author/findings_import.h"

#include <cstring>
#include <new>

#include "base/result_code.h"
#include "css_filter.h"
#include "filter/input_text.h"
#include "import/css_importer.h"
#include "platform/global_block.h"
#include "platform/platform.h"

namespace {

// Runs the importer in this process and fills a FindingsImport with the text read, the findings,
// the counts and the bytes of the result block. importWithFindings first builds the core's tables,
// then gives the importer a CollectingSink that appends to the caller's own vector, and copies the
// returned global block while it is locked. A raised result or a failed allocation ends as a
// result code, and what was stored before it stays.
class CollectingSink : public FindingSink {
 public:
  explicit CollectingSink(std::vector<Finding>& findings)
      : findings(findings) {}
  void report(Finding finding) override {
    findings.push_back(std::move(finding));
  }

 private:
  std::vector<Finding>& findings;
};

// The tables the library builds when it is loaded; this process has its
// own copy of the core.
void buildTablesOnce() {
  static const bool built = [] {
    platform::onLibraryLoad();
    return true;
  }();
  (void)built;
}

}  // namespace

uint16_t importWithFindings(std::string_view bytes, FindingsImport& import) {
  buildTablesOnce();
  CollectingSink sink(import.findings);
  try {
    void* resultPointer = nullptr;
    const InputText input = prepareInput(bytes.data(), &resultPointer);
    import.text.assign(input.text());
    import.converted = input.isConverted();
    // Reads import.text and not bytes, so the text has to be in place first; the offsets of the
    // findings then fit the text the caller keeps.
    CssImporter importer(import.text, &sink);
    const OwnedGlobalBlock block = importer.run();
    import.rulesRead = importer.ruleCount();
    const LockedBlock locked(block.get());
    if (!locked.isLocked()) return ResultNoMemory;
    import.resultBlock.assign(static_cast<const char*>(locked.data()),
                              platform::globalSize(block.get()));
    ImportResultHeader header{};
    // Copying the header avoids reading it through a cast pointer, which would rely on the
    // alignment and type of the block's bytes.
    std::memcpy(&header, locked.data(), sizeof header);
    import.recordsMade = header.recordCount;
    return ResultOk;
  } catch (const RaisedResult& raised) {
    return raised.code();
  } catch (const std::bad_alloc&) {
    return ResultUnexpected;
  }
}
