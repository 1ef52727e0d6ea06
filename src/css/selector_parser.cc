// Selector groups and the tidying that decides which style names a rule
// reaches.
#include "css/selector_parser.h"

#include "model/model_factory.h"
#include "values/text.h"

std::optional<SelectorList> SelectorParser::parseSelectorGroup(
    std::string_view prelude) {
  if (prelude.empty()) return std::nullopt;
  SelectorList selectors;
  size_t position = 0;
  while (position <= prelude.size()) {
    size_t comma = prelude.find(',', position);
    if (comma == std::string_view::npos) comma = prelude.size();
    member.clear();
    for (size_t i = position; i < comma; ++i) {
      if (!isControlChar(prelude[i])) member.push_back(prelude[i]);
    }
    if (!member.empty()) {
      normalizeSelector(member);
      selectors.push_back(makeSelector(member));
    }
    position = comma + 1;
  }
  return selectors;
}

void normalizeSelector(std::string& member) {
  // A lone space stays a selector named by one space.
  if (member.size() <= 1) return;

  size_t first = 0;
  while (first < member.size() && isSpaceChar(member[first])) ++first;
  size_t last = member.size();
  while (last > first && isSpaceChar(member[last - 1])) --last;

  // One pass over [first, last): keep the first space of each run and drop
  // the single space on either side of a combinator. Working in place keeps
  // it linear for any length.
  size_t write = 0;
  bool afterSpace = false;
  bool afterCombinator = false;
  for (size_t read = first; read < last; ++read) {
    char c = member[read];
    if (isSpaceChar(c)) {
      bool keep = !afterSpace && !afterCombinator;
      afterSpace = true;
      afterCombinator = false;
      if (keep) member[write++] = c;
      continue;
    }
    afterSpace = false;
    afterCombinator = c == '>' || c == '+';
    if (afterCombinator && write > 0 && isSpaceChar(member[write - 1])) {
      --write;
    }
    member[write++] = c;
  }
  member.resize(write);
}

std::unique_ptr<Selector> makeSelector(std::string_view member) {
  if (member == "*") return makeWildcardSelector();
  size_t dot = member.find('.');
  if (dot != std::string_view::npos) {
    return makeDotSelector(member.substr(0, dot), member.substr(dot + 1));
  }
  size_t hash = member.find('#');
  if (hash != std::string_view::npos) {
    return makeHashSelector(member.substr(0, hash), member.substr(hash + 1));
  }
  return makeSimpleSelector(member);
}
