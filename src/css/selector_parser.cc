// Selector groups and the tidying that decides which style names a rule
// reaches.
#include "css/selector_parser.h"

#include <algorithm>
#include <cstring>

#include "css/byte_class.h"
#include "model/model_factory.h"
#include "values/text.h"

namespace {

bool isCombinator(char c) { return c == '>' || c == '+'; }

// The bytes the tidying looks at: the space and the control characters.
constexpr ByteClass kSpaceOrControl = makeByteClass({{0x00, 0x20}}, "\x7F");

// The bytes the tidying of a member's inner part handles one by one: the
// space characters and the combinators.
constexpr ByteClass kTidyStops = makeByteClass({{0x09, 0x0D}}, " >+");

// The member as normalizeSelector leaves it, when that is a part of the
// written member: no control characters, and inside the leading and
// trailing spaces only single spaces away from combinators. False when the
// member needs the tidying copy.
bool tidiedInPlace(std::string_view written, std::string_view& tidied) {
  if (written.size() <= 1) {
    tidied = written;
    return written.empty() || !isControlChar(written[0]);
  }
  size_t first = 0;
  size_t last = written.size();
  while (first < last && written[first] == ' ') ++first;
  while (last > first && written[last - 1] == ' ') --last;
  tidied = written.substr(first, last - first);
  // The inner part starts and ends with a byte that is no space, so every
  // space in it has a byte on either side. Only spaces and control
  // characters need a look, and they are found sixteen bytes at a time.
  for (size_t i = findMember<kSpaceOrControl>(tidied, 0); i < tidied.size();
       i = findMember<kSpaceOrControl>(tidied, i + 1)) {
    if (tidied[i] != ' ') return false;
    if (tidied[i + 1] == ' ' || isCombinator(tidied[i + 1]) ||
        isCombinator(tidied[i - 1])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool SelectorParser::parseSelectorGroup(std::string_view prelude,
                                        const ParseTexts& texts) {
  pending.clear();
  if (prelude.empty()) return false;
  size_t position = 0;
  while (position <= prelude.size()) {
    size_t comma = prelude.find(',', position);
    if (comma == std::string_view::npos) comma = prelude.size();
    const std::string_view written = prelude.substr(position, comma - position);
    position = comma + 1;
    // Most members are made straight from the prelude; the others are
    // tidied in a copy. The scanner has removed control characters already;
    // other callers may not have.
    std::string_view tidied;
    if (tidiedInPlace(written, tidied)) {
      if (!written.empty()) pending.push_back(makeSelector(texts.keep(tidied)));
      continue;
    }
    member.assign(written);
    std::erase_if(member, [](char c) { return isControlChar(c); });
    if (member.empty()) continue;
    normalizeSelector(member);
    pending.push_back(makeSelector(texts.keep(member)));
  }
  return true;
}

void normalizeSelector(std::string& member) {
  // A lone space stays a selector named by one space.
  if (member.size() <= 1) return;

  size_t last = member.size();
  while (last > 0 && isSpaceChar(member[last - 1])) --last;
  size_t lead = 0;
  while (lead < last && isSpaceChar(member[lead])) ++lead;
  member.resize(last);
  member.erase(0, lead);

  // Bytes before the first inner space stay where they are; without one
  // there is nothing more to tidy, as in most members.
  auto firstSpace = std::find_if(member.begin(), member.end(),
                                 [](char c) { return isSpaceChar(c); });
  if (firstSpace == member.end()) return;
  const size_t first = static_cast<size_t>(firstSpace - member.begin());
  size_t write = first;

  // One pass over the rest: keep the first space of each run and drop the
  // single space on either side of a combinator. Working in place keeps it
  // linear for any length.
  bool afterSpace = false;
  bool afterCombinator =
      write > 0 && (member[write - 1] == '>' || member[write - 1] == '+');
  for (size_t read = first; read < member.size(); ++read) {
    char c = member[read];
    if (!inTable(kTidyStops.table, c)) {
      // A run of bytes that are neither spaces nor combinators moves as one.
      const size_t runEnd = findMember<kTidyStops>(member, read + 1);
      if (write != read) {
        std::memmove(member.data() + write, member.data() + read,
                     runEnd - read);
      }
      write += runEnd - read;
      read = runEnd - 1;
      afterSpace = false;
      afterCombinator = false;
      continue;
    }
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

Selector makeSelector(std::string_view member) {
  if (member == "*") return makeWildcardSelector();
  size_t dot = member.find('.');
  if (dot != std::string_view::npos) {
    return Selector(SelectorKind::Dot, member, dot);
  }
  size_t hash = member.find('#');
  if (hash != std::string_view::npos) {
    return Selector(SelectorKind::Hash, member, hash);
  }
  return makeSimpleSelector(member);
}
