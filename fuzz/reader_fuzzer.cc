// The CSS reader alone on arbitrary bytes. Besides surviving, every rule it
// makes must hold real selectors and declarations, and every declaration
// must pass the reader's own validation again unchanged: what the gate let
// in once, it lets in as it is. The reader reads in 1252, or in the code
// page that FILTER_FUZZ_CODE_PAGE names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text_characters.h"
#include "css/reader.h"
#include "css/value_tests.h"
#include "fuzz_frame.h"
#include "keywords/keyword_types.h"
#include "keywords/keywords.h"
#include "model/stylesheet.h"

namespace {

constexpr size_t kMaxInputBytes = 8192;

bool isSpaceByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// True when the gate accepts value for property, as it stands or inside
// the quotes that the model removes again.
bool passesAgain(PropertyId property, std::string_view value) {
  std::string lowered(value);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return isValidValue(property, lowered) ||
         isValidValue(property, '"' + lowered + '"') ||
         isValidValue(property, '\'' + lowered + '\'');
}

void checkRule(const Rule& rule) {
  for (const Selector& selector : rule.selectors()) {
    if (selector.kind() == SelectorKind::None) {
      reportFault("a rule holds a selector of no kind");
    }
    // Members are tidied: only a single character may be a space. A member
    // of spaces alone is tidied away to the empty text, which stays.
    // A space that is the second byte of a character may end a member.
    const std::string_view text = selector.text();
    if (text.size() > 1 && (isSpaceByte(text.front()) ||
                            (isSpaceByte(text.back()) &&
                             !isSecondByteAt(text, 0, text.size() - 1)))) {
      reportFault("selector \"" + std::string(text) +
                  "\" keeps a leading or trailing space");
    }
  }
  for (const Declaration& declaration : rule.declarations()) {
    const PropertyId property = declaration.property();
    const std::string_view name = propertyNameOf(property);
    if (name.empty()) {
      reportFault("declaration of property id " + std::to_string(property));
    }
    const std::string_view value = declaration.value();
    if (!passesAgain(property, value)) {
      reportFault(std::string(name) + ": \"" + std::string(value) +
                  "\" does not pass validation again as it is");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* chosen = std::getenv("FILTER_FUZZ_CODE_PAGE");
  if (chosen != nullptr && *chosen != '\0') selectCodePage(fuzzCodePage());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Stylesheet sheet;
  const int result = readStyleSheet(text, sheet);
  if (result != 0 && result != -1) {
    reportFault("readStyleSheet returned " + std::to_string(result));
  }
  if (result == -1 && !sheet.isEmpty()) {
    reportFault("readStyleSheet declined the text but added rules");
  }
  for (const Rule& rule : sheet.rules()) checkRule(rule);
  return 0;
}
