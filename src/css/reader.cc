// The reader's main loop: scanner steps in, rules out.
#include "css/reader.h"

#include "base/findings.h"
#include "css/byte_class.h"
#include "css/declaration_parser.h"
#include "css/parse_texts.h"
#include "css/scanner.h"
#include "css/selector_parser.h"
#include "model/stylesheet.h"

namespace {

bool holdsOnlyControls(std::string_view token) {
  return !token.empty() &&
         memberRunEnd<kControlChars>(token, 0) == token.size();
}

// The working state of one parse. Each call has its own, so parses may run
// at the same time on several threads.
class CssReader {
 public:
  int read(std::string_view cssText, Stylesheet& sheet, FindingSink* sink);

 private:
  Scanner scanner;
  SelectorParser selectorParser;
  DeclarationParser declarationParser;
};

int CssReader::read(std::string_view cssText, Stylesheet& sheet,
                    FindingSink* sink) {
  if (!scanner.loadText(cssText)) return -1;
  if (scanner.isHtmlDocument()) return -1;
  sheet.reserveForText(cssText.size());
  scanner.reportTo(sink);
  declarationParser.reportTo(sink, cssText);
  // The prelude of the rule whose block comes next, for the findings.
  Finding prelude;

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
        // A prelude of control characters alone is as empty as one that
        // the scanner left empty by dropping them.
        haveSelectors =
            !holdsOnlyControls(scanner.token()) &&
            selectorParser.parseSelectorGroup(scanner.token(), texts);
        if (sink != nullptr) {
          prelude =
              scanner.tokenFinding(FindingKind::SelectorDropped,
                                   "selector dropped: its block is empty");
          if (haveSelectors && selectorParser.selectors().empty()) {
            Finding empty = prelude;
            empty.message =
                "selector dropped: the prelude holds no selector: " +
                prelude.text;
            sink->report(std::move(empty));
          }
        }
        break;
      case ReaderState::BlockDone:
        if (blockParser != nullptr && declarationParser.finishBlock()) {
          sheet.addRule(selectorParser.selectors(),
                        declarationParser.declarations());
        } else if (haveSelectors && sink != nullptr) {
          sink->report(std::move(prelude));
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
  if (haveSelectors && sink != nullptr) {
    prelude.message =
        "selector dropped: the text ends after its '{': " + prelude.text;
    sink->report(std::move(prelude));
  }
  return 0;
}

}  // namespace

int readStyleSheet(std::string_view cssText, Stylesheet& sheet,
                   FindingSink* sink) {
  CssReader reader;
  return reader.read(cssText, sheet, sink);
}
