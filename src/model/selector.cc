// The parts of dot and hash selectors.
#include "model/selector.h"

std::string_view Selector::name() const {
  if (selectorKind == SelectorKind::Dot || selectorKind == SelectorKind::Hash) {
    return selectorText.substr(0, elementSize);
  }
  return selectorText;
}

std::string_view Selector::secondPart(SelectorKind form) const {
  if (selectorKind != form) return {};
  // The + 1 skips the separator: "a.bc" with elementSize 1 gives "bc". substr throws unless
  // elementSize is below the text's size.
  return selectorText.substr(elementSize + 1);
}
