// The reader's main loop: scanner steps in, rules out.
#include "css/reader.h"

#include "css/declaration_parser.h"
#include "css/parse_texts.h"
#include "css/scanner.h"
#include "css/selector_parser.h"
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

  const ParseTexts texts(cssText, sheet);
  bool haveSelectors = false;
  do {
    // The block after a rule's selectors goes straight to the declaration
    // parser as the scanner finds it; a block without selectors (an
    // at-rule's, or one after an empty prelude) can make no rule, so it is
    // not parsed at all.
    DeclarationParser* blockParser = nullptr;
    if (haveSelectors && scanner.state() == ReaderState::RulePrelude) {
      blockParser = &declarationParser;
      declarationParser.beginBlock(texts);
    }
    scanner.nextToken(blockParser);
    switch (scanner.state()) {
      case ReaderState::RulePrelude:
        haveSelectors =
            selectorParser.parseSelectorGroup(scanner.token(), texts);
        break;
      case ReaderState::BlockDone:
        if (blockParser != nullptr && declarationParser.finishBlock()) {
          sheet.addRule(selectorParser.selectors(),
                        declarationParser.declarations());
        }
        haveSelectors = false;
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
