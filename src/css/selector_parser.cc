// Selector groups and the tidying that decides which style names a rule
// reaches.
#include "css/selector_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "css/byte_class.h"
#include "model/model_factory.h"
#include "values/text.h"

namespace {

constexpr size_t kNone = std::string_view::npos;

bool isCombinator(char c) { return c == '>' || c == '+'; }

// The classes a prelude's bytes are told by, sixteen at a time.
constexpr ByteClass kComma = makeByteClass({}, ",");
constexpr ByteClass kDot = makeByteClass({}, ".");
constexpr ByteClass kHash = makeByteClass({}, "#");
constexpr ByteClass kSpace = makeByteClass({}, " ");
constexpr ByteClass kControl = makeByteClass({{0x00, 0x1F}}, "\x7F");
constexpr ByteClass kCombinator = makeByteClass({}, ">+");

// The bytes the tidying of a member's inner part handles one by one: the
// space characters and the combinators.
constexpr ByteClass kTidyStops = makeByteClass({{0x09, 0x0D}}, " >+");

// The part of written inside its leading and trailing spaces; a one-byte
// member stays as it is, a lone space too.
std::string_view trimmedMember(std::string_view written) {
  if (written.size() <= 1) return written;
  size_t first = 0;
  size_t last = written.size();
  while (first < last && written[first] == ' ') ++first;
  while (last > first && written[last - 1] == ' ') --last;
  return written.substr(first, last - first);
}

// The member as normalizeSelector leaves it, when that is a part of the
// written member: no control characters, and inside the leading and
// trailing spaces only single spaces away from combinators. False when the
// member needs the tidying copy.
bool tidiedInPlace(std::string_view written, std::string_view& tidied) {
  tidied = trimmedMember(written);
  if (written.size() <= 1) return written.empty() || !isControlChar(written[0]);
  // The inner part starts and ends with a byte that is no space, so every
  // space in it has a byte on either side.
  for (size_t i = 0; i < tidied.size(); ++i) {
    const char c = tidied[i];
    if (isControlChar(c)) return false;
    if (c == ' ' && (tidied[i + 1] == ' ' || isCombinator(tidied[i + 1]) ||
                     isCombinator(tidied[i - 1]))) {
      return false;
    }
  }
  return true;
}

// The selector of member, whose first '.' and first '#' are at dot and
// hash (kNone for none).
Selector selectorOf(std::string_view member, size_t dot, size_t hash) {
  if (member == "*") return makeWildcardSelector();
  if (dot != kNone) return Selector(SelectorKind::Dot, member, dot);
  if (hash != kNone) return Selector(SelectorKind::Hash, member, hash);
  return makeSimpleSelector(member);
}

// The offset of mark in tidied, a part of prelude that holds every mark
// that is no space.
size_t offsetIn(std::string_view prelude, std::string_view tidied,
                size_t mark) {
  return mark == kNone
             ? kNone
             : mark - static_cast<size_t>(tidied.data() - prelude.data());
}

}  // namespace

// What the pass over a prelude learns of one member.
struct SelectorParser::MemberMarks {
  size_t begin = 0;
  // The first '.' and the first '#', kNone for none.
  size_t dot = kNone;
  size_t hash = kNone;
  // A control character, or a space with a space or a combinator beside
  // it: then only a closer look tells whether it can be made in place.
  bool mayNeedTidying = false;
};

// One pass over the prelude classes its bytes sixteen at a time and finds
// the commas, each member's first '.' and '#', and whether a member can be
// made straight from the prelude, as most are, or must be tidied in a copy.
bool SelectorParser::parseSelectorGroup(std::string_view prelude,
                                        const ParseTexts& texts) {
  pending.clear();
  if (prelude.empty()) return false;
  MemberMarks marks;
  // Whether the byte before the sixteen being classed is a combinator.
  unsigned combinatorBefore = 0;
  for (size_t step = 0; step < prelude.size(); step += 16) {
    const auto [commas, dots, hashes, spaces, controls, combinators] =
        classMasks<kFastestScan, kComma, kDot, kHash, kSpace, kControl,
                   kCombinator>(prelude, step);
    const size_t after = step + 16;
    const unsigned crowdedAfter =
        after < prelude.size() &&
                (prelude[after] == ' ' || isCombinator(prelude[after]))
            ? 1u << 15
            : 0;
    // A comma stands between two members, so no space is crowded by a byte
    // of the next member.
    const unsigned crowded =
        spaces & (((spaces | combinators) >> 1) | crowdedAfter |
                  (combinators << 1) | combinatorBefore);
    const unsigned doubtful = crowded | controls;
    combinatorBefore = (combinators >> 15) & 1;
    // The bits of this step that belong to the member being read.
    unsigned rest = 0xFFFF;
    unsigned commasLeft = commas;
    for (;;) {
      const unsigned comma =
          commasLeft != 0 ? static_cast<unsigned>(std::countr_zero(commasLeft))
                          : 16;
      const unsigned member = rest & ((1u << comma) - 1);
      if (marks.dot == kNone && (dots & member) != 0) {
        marks.dot = step + static_cast<size_t>(std::countr_zero(dots & member));
      }
      if (marks.hash == kNone && (hashes & member) != 0) {
        marks.hash =
            step + static_cast<size_t>(std::countr_zero(hashes & member));
      }
      if ((doubtful & member) != 0) marks.mayNeedTidying = true;
      if (comma == 16) break;
      addMember(prelude, marks, step + comma, texts);
      marks = MemberMarks();
      marks.begin = step + comma + 1;
      rest &= ~((2u << comma) - 1);
      commasLeft &= commasLeft - 1;
    }
  }
  addMember(prelude, marks, prelude.size(), texts);
  return true;
}

void SelectorParser::addMember(std::string_view prelude,
                               const MemberMarks& marks, size_t end,
                               const ParseTexts& texts) {
  if (end == marks.begin) return;
  const std::string_view written =
      prelude.substr(marks.begin, end - marks.begin);
  std::string_view tidied;
  if (marks.mayNeedTidying ? tidiedInPlace(written, tidied)
                           : (tidied = trimmedMember(written), true)) {
    pending.push_back(selectorOf(texts.keep(tidied),
                                 offsetIn(prelude, tidied, marks.dot),
                                 offsetIn(prelude, tidied, marks.hash)));
    return;
  }
  // The scanner has removed control characters already; other callers may
  // not have.
  member.assign(written);
  std::erase_if(member, [](char c) { return isControlChar(c); });
  if (member.empty()) return;
  normalizeSelector(member);
  pending.push_back(makeSelector(texts.keep(member)));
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
  return selectorOf(member, member.find('.'), member.find('#'));
}
