// The creating operations of the model. They keep no state, so any thread
// may call them.
#include "model/model_factory.h"

#include "base/text_characters.h"

Selector makeSimpleSelector(std::string_view name) {
  return Selector(SelectorKind::Simple, name);
}

Selector makeWildcardSelector() {
  return Selector(SelectorKind::Wildcard, "*");
}

std::string_view unquote(std::string_view text) {
  auto isQuote = [](char c) { return c == '"' || c == '\''; };
  // A closing quote that is the second byte of a character closes nothing.
  if (!text.empty() && isQuote(text.front()) && isQuote(text.back()) &&
      (text.size() == 1 || !isSecondByteAt(text, 0, text.size() - 1))) {
    // A lone quote is both the first and the last character.
    text.remove_prefix(1);
    if (!text.empty()) text.remove_suffix(1);
  }
  return text;
}

std::optional<Declaration> makeDeclaration(PropertyId property,
                                           std::string_view text) {
  // A view without data is a missing text; an unknown property could never
  // be written back out.
  if (text.data() == nullptr) return std::nullopt;
  if (property < 0 || property >= kPropertyCount) return std::nullopt;
  return Declaration(property, unquote(text));
}
