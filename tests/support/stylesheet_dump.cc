// Short text forms of a style sheet for tests.
#include "support/stylesheet_dump.h"

#include "css/reader.h"
#include "keywords/keywords.h"
#include "model/stylesheet.h"

// Each separator starts empty and is set after the first item, so no list begins or ends with a
// mark. A rule with neither selectors nor declarations gives "{}".
std::string dumpRule(const Rule& rule) {
  std::string text;
  const char* separator = "";
  for (const Selector& selector : rule.selectors()) {
    text += separator;
    text += selector.text();
    separator = ",";
  }
  text += '{';
  separator = "";
  for (const Declaration& declaration : rule.declarations()) {
    text += separator;
    std::string_view name = propertyNameOf(declaration.property());
    // A property without a name prints as "?", which keeps its declaration visible in the dump.
    text += name.empty() ? std::string("?") : std::string(name);
    text += ':';
    text += declaration.value();
    separator = ";";
  }
  text += '}';
  return text;
}

std::string dumpStylesheet(const Stylesheet& sheet) {
  std::string text;
  for (const Rule& rule : sheet.rules()) text += dumpRule(rule);
  return text;
}

std::string describeSelector(const Selector& selector) {
  switch (selector.kind()) {
    case SelectorKind::Simple:
      return "Simple(" + std::string(selector.name()) + ")";
    case SelectorKind::Wildcard:
      return "Wildcard";
    case SelectorKind::Dot:
      return "Dot(" + std::string(selector.name()) + "|" +
             std::string(selector.className()) + ")";
    case SelectorKind::Hash:
      return "Hash(" + std::string(selector.name()) + "|" +
             std::string(selector.idName()) + ")";
    case SelectorKind::None:
      break;
  }
  return "None";
}

// Rule boundaries are lost here: the rules p and h1 give "Simple(p) Simple(h1)", the same as one
// rule p,h1.
std::string describeSelectors(const Stylesheet& sheet) {
  std::string text;
  for (const Rule& rule : sheet.rules()) {
    for (const Selector& selector : rule.selectors()) {
      if (!text.empty()) text += ' ';
      text += describeSelector(selector);
    }
  }
  return text;
}

std::string readAndDump(std::string_view cssText) {
  Stylesheet sheet;
  // Every nonzero result counts as a refusal, and whatever the sheet holds by then is not dumped.
  // A sheet read without rules gives an empty string instead.
  if (readStyleSheet(cssText, sheet) != 0) return "<declined>";
  return dumpStylesheet(sheet);
}
