// The reader's main loop: scanner steps in, rules out.
#include "css/reader.h"

#include <optional>
#include <utility>

#include "css/declaration_parser.h"
#include "css/scanner.h"
#include "css/selector_parser.h"
#include "model/model_factory.h"
#include "model/stylesheet.h"

namespace {

// The working state of one parse. Each call has its own, so parses may run
// at the same time on several threads.
class CssReader {
 public:
  int read(std::string_view cssText, Stylesheet& sheet);

 private:
  Scanner scanner;
  SelectorParser selectorParser;
  DeclarationParser declarationParser;
};

int CssReader::read(std::string_view cssText, Stylesheet& sheet) {
  if (!scanner.loadText(cssText)) return -1;
  if (scanner.isHtmlDocument()) return -1;

  std::optional<SelectorList> selectors;
  do {
    scanner.nextToken();
    switch (scanner.state()) {
      case ReaderState::RulePrelude:
        selectors = selectorParser.parseSelectorGroup(scanner.token());
        break;
      case ReaderState::BlockDone:
        // A block without selectors (an at-rule's, or one after an empty
        // prelude) can make no rule, so it is not parsed at all.
        if (selectors) {
          std::optional<DeclarationList> declarations =
              declarationParser.parseDeclarationBlock(scanner.token());
          if (declarations) {
            sheet.addRule(
                makeRule(std::move(*selectors), std::move(*declarations)));
          }
        }
        selectors.reset();
        scanner.setState(ReaderState::Prelude);
        break;
      case ReaderState::Prelude:
      case ReaderState::AtRulePrelude:
        break;
    }
  } while (!scanner.atEnd());
  // A selector list still pending here (the text ended right after a '{')
  // goes without a rule.
  return 0;
}

}  // namespace

int readStyleSheet(std::string_view cssText, Stylesheet& sheet) {
  CssReader reader;
  return reader.read(cssText, sheet);
}
