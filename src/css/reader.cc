// The reader's main loop: scanner steps in, rules out.
#include "css/reader.h"

#include <vector>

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
  // The spans of the members, offsets into the scanner's token, as offsets
  // into the text.
  void placeMembers(const std::vector<SourceSpan>& memberSpans,
                    std::vector<SourceSpan>& places) const;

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
  // The prelude of the rule whose block comes next, for the findings, and
  // where its selectors were written.
  Finding prelude;
  std::vector<SourceSpan> selectorPlaces;
  if (sink != nullptr) selectorParser.keepMemberSpans();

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
          placeMembers(selectorParser.memberSpans(), selectorPlaces);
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
          if (sink != nullptr) {
            for (const SourceSpan& place : selectorPlaces) {
              sink->placeSelector(place);
            }
          }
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

void CssReader::placeMembers(const std::vector<SourceSpan>& memberSpans,
                             std::vector<SourceSpan>& places) const {
  places.clear();
  for (const SourceSpan& span : memberSpans) {
    // The end follows the member's last byte, not what the scanner dropped
    // after it.
    const size_t offset = scanner.sourceOffsetOf(span.offset);
    const size_t end = span.end > span.offset
                           ? scanner.sourceOffsetOf(span.end - 1) + 1
                           : offset;
    places.push_back(offset == kNoOffset ? SourceSpan()
                                         : SourceSpan{offset, end});
  }
}

}  // namespace

int readStyleSheet(std::string_view cssText, Stylesheet& sheet,
                   FindingSink* sink) {
  CssReader reader;
  return reader.read(cssText, sheet, sink);
}
