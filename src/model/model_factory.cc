// The creating operations of the model. They keep no state, so any thread
// may call them.
#include "model/model_factory.h"

#include <string>
#include <utility>

#include "keywords/keyword_ids.h"

namespace {

// Removes one leading and one trailing quote, either kind on either side.
std::string unquote(std::string_view text) {
  auto isQuote = [](char c) { return c == '"' || c == '\''; };
  if (!text.empty() && isQuote(text.front()) && isQuote(text.back())) {
    // A lone quote is both the first and the last character.
    text.remove_prefix(1);
    if (!text.empty()) text.remove_suffix(1);
  }
  return std::string(text);
}

}  // namespace

std::unique_ptr<SimpleSelector> makeSimpleSelector(std::string_view name) {
  return std::make_unique<SimpleSelector>(name);
}

std::unique_ptr<WildcardSelector> makeWildcardSelector() {
  return std::make_unique<WildcardSelector>();
}

std::unique_ptr<DotSelector> makeDotSelector(std::string_view element,
                                             std::string_view className) {
  return std::make_unique<DotSelector>(element, className);
}

std::unique_ptr<HashSelector> makeHashSelector(std::string_view element,
                                               std::string_view idName) {
  return std::make_unique<HashSelector>(element, idName);
}

std::unique_ptr<Declaration> makeDeclaration(PropertyId property,
                                             std::string_view text) {
  // A view without data is a missing text; an unknown property could never
  // be written back out.
  if (text.data() == nullptr) return nullptr;
  if (property < 0 || property >= kPropertyCount) return nullptr;
  std::string value = unquote(text);
  switch (property) {
    case prop::kColor:
    case prop::kBackgroundColor:
      return std::make_unique<ColorDecl>(property, std::move(value));
    case prop::kDisplay:
      return std::make_unique<DisplayDecl>(property, std::move(value));
    default:
      return std::make_unique<Declaration>(property, std::move(value));
  }
}

std::unique_ptr<Rule> makeRule(SelectorList selectors,
                               DeclarationList declarations) {
  return std::make_unique<Rule>(std::move(selectors), std::move(declarations));
}
