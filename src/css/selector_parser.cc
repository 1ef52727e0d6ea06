// Selector groups and the tidying that decides which style names a rule
// reaches.
#include "css/selector_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/text_characters.h"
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
constexpr ByteClass kCombinator = makeByteClass({}, ">+");
// The class of no byte, which stands for the bytes from 0x80 up where no
// byte opens a character.
constexpr ByteClass kNoBytes = makeByteClass({}, "");

// The bytes the tidying of a member's inner part handles one by one: the
// space characters and the combinators.
constexpr ByteClass kTidyStops = makeByteClass({{0x09, 0x0D}}, " >+");

// The selector of member, whose first '.' and first '#' are at dot and
// hash (kNone for none).
Selector selectorOf(std::string_view member, size_t dot, size_t hash) {
  if (member == "*") return makeWildcardSelector();
  if (dot != kNone) return Selector(SelectorKind::Dot, member, dot);
  if (hash != kNone) return Selector(SelectorKind::Hash, member, hash);
  return makeSimpleSelector(member);
}

// The second bytes of two-byte characters among the count bytes of text
// from step, in a code page with lead bytes: bit i is set when the byte at
// step + i is one. secondNext tells, on entry, whether the byte at step is
// one and, on return, whether the byte after the count is.
unsigned secondBytesIn(std::string_view text, size_t step, size_t count,
                       bool& secondNext) {
  unsigned seconds = 0;
  for (size_t i = 0; i < count; ++i) {
    if (secondNext) {
      seconds |= 1u << i;
      secondNext = false;
    } else {
      secondNext = characterBytesAt(text, step + i) == 2;
    }
  }
  return seconds;
}

// Drops the control characters of text, never the second byte of a
// character.
void eraseControlChars(std::string& text) {
  if (!codePageHasLeadBytes()) {
    std::erase_if(text, [](char c) { return isControlChar(c); });
    return;
  }
  size_t write = 0;
  for (size_t read = 0; read < text.size();) {
    const size_t bytes = characterBytesAt(text, read);
    if (bytes == 1 && isControlChar(text[read])) {
      ++read;
      continue;
    }
    for (size_t i = 0; i < bytes; ++i) text[write++] = text[read++];
  }
  text.resize(write);
}

// The first c in text at a character's start, or kNone.
size_t findOrNone(std::string_view text, char c) {
  const size_t found = findCharacter(text, c);
  return found == text.size() ? kNone : found;
}

size_t highestBit(unsigned mask) {
  return static_cast<size_t>(31 - std::countl_zero(mask));
}
size_t lowestBit(unsigned mask) {
  return static_cast<size_t>(std::countr_zero(mask));
}

}  // namespace

// What the pass over a prelude learns of one member. Its solid bytes are
// those that are neither spaces nor control characters; the member's inner
// part runs from the first to the last of them, and the spaces and control
// characters around it are its edges.
struct SelectorParser::MemberMarks {
  size_t begin = 0;
  size_t firstSolid = kNone;
  size_t lastSolid = kNone;
  // The first '.' and the first '#', kNone for none.
  size_t dot = kNone;
  size_t hash = kNone;
  // The first byte after the leading edge that is a control character or
  // a space with a space or a combinator beside it. The member is made in
  // place when there is none before lastSolid.
  size_t firstUntidy = kNone;

  // Notes the bytes of the member among the sixteen from step: member
  // selects them, and each other mask marks one kind of byte among them.
  void note(size_t step, unsigned member, unsigned dots, unsigned hashes,
            unsigned solids, unsigned untidy) {
    solids &= member;
    untidy &= member;
    if (firstSolid == kNone) {
      if (solids == 0) return;
      firstSolid = step + lowestBit(solids);
      // The spaces and control characters before it are the leading edge.
      untidy &= ~((1u << lowestBit(solids)) - 1);
    }
    if (solids != 0) lastSolid = step + highestBit(solids);
    if (dot == kNone && (dots & member) != 0) {
      dot = step + lowestBit(dots & member);
    }
    if (hash == kNone && (hashes & member) != 0) {
      hash = step + lowestBit(hashes & member);
    }
    if (firstUntidy == kNone && untidy != 0) {
      firstUntidy = step + lowestBit(untidy);
    }
  }
};

template <bool pairs>
void SelectorParser::readMembers(std::string_view prelude,
                                 const ParseTexts& texts) {
  MemberMarks marks;
  // Whether the byte before the sixteen being classed is a combinator.
  unsigned combinatorBefore = 0;
  // Whether the first byte of the sixteen is the second byte of a character.
  bool secondNext = false;
  // Without lead bytes the class of bytes from 0x80 up is empty, and its
  // mask is no work at all; with them it is classed in the same pass.
  static constexpr const ByteClass& kHighs = pairs ? kHighBytes : kNoBytes;
  for (size_t step = 0; step < prelude.size(); step += 16) {
    auto [commas, dots, hashes, spaces, controls, combinators, highs] =
        classMasks<kFastestScan, kComma, kDot, kHash, kSpace, kControlChars,
                   kCombinator, kHighs>(prelude, step);
    // Only the sixteen that hold a byte from 0x80 up, or begin with a
    // second byte, are walked by character: a second byte is none of the
    // classes, whatever it is in ASCII.
    if (pairs && (secondNext || highs != 0)) {
      const unsigned others = ~secondBytesIn(
          prelude, step, std::min<size_t>(prelude.size() - step, 16),
          secondNext);
      commas &= others;
      dots &= others;
      hashes &= others;
      spaces &= others;
      controls &= others;
      combinators &= others;
    }
    const size_t after = step + 16;
    const unsigned crowdedAfter =
        after < prelude.size() && !secondNext &&
                (prelude[after] == ' ' || isCombinator(prelude[after]))
            ? 1u << 15
            : 0;
    // A comma stands between two members, so no space is crowded by a byte
    // of the next member.
    const unsigned crowded =
        spaces & (((spaces | combinators) >> 1) | crowdedAfter |
                  (combinators << 1) | combinatorBefore);
    const unsigned untidy = crowded | controls;
    // Only the bytes that are there; the last step may hold fewer.
    const size_t count = std::min<size_t>(prelude.size() - step, 16);
    const unsigned solids = ~(spaces | controls) & ((1u << count) - 1);
    combinatorBefore = (combinators >> 15) & 1;
    // The bits of this step that belong to the member being read.
    unsigned rest = 0xFFFF;
    unsigned commasLeft = commas;
    for (;;) {
      const size_t comma = commasLeft != 0 ? lowestBit(commasLeft) : 16;
      marks.note(step, rest & ((1u << comma) - 1), dots, hashes, solids,
                 untidy);
      if (comma == 16) break;
      addMember(prelude, marks, step + comma, texts);
      marks = MemberMarks();
      marks.begin = step + comma + 1;
      rest &= ~((2u << comma) - 1);
      commasLeft &= commasLeft - 1;
    }
  }
  addMember(prelude, marks, prelude.size(), texts);
}

// One pass over the prelude classes its bytes sixteen at a time and finds
// the commas, each member's inner part, its first '.' and '#', and whether
// the inner part is what normalizeSelector makes of the member (no control
// character, only single spaces away from combinators), as it is for most
// members: then the member is made straight from the prelude.
bool SelectorParser::parseSelectorGroup(std::string_view prelude,
                                        const ParseTexts& texts) {
  pending.clear();
  if (keepSpans) spans.clear();
  if (prelude.empty()) return false;
  // The code page is asked once per group: without lead bytes the pass
  // has no test for characters at all.
  if (codePageHasLeadBytes()) {
    readMembers<true>(prelude, texts);
  } else {
    readMembers<false>(prelude, texts);
  }
  return true;
}

void SelectorParser::addMember(std::string_view prelude,
                               const MemberMarks& marks, size_t end,
                               const ParseTexts& texts) {
  if (end == marks.begin) return;
  // A member of spaces and control characters alone, and one whose inner
  // part needs tidying, go through the copy.
  if (marks.firstSolid != kNone &&
      (marks.firstUntidy == kNone || marks.firstUntidy > marks.lastSolid)) {
    const size_t first = marks.firstSolid;
    const std::string_view tidied =
        texts.keep(prelude.substr(first, marks.lastSolid + 1 - first));
    pending.push_back(
        selectorOf(tidied, marks.dot == kNone ? kNone : marks.dot - first,
                   marks.hash == kNone ? kNone : marks.hash - first));
    if (keepSpans) spans.push_back({first, marks.lastSolid + 1});
    return;
  }
  // Control characters may stand anywhere in the prelude: the scanner leaves
  // them in when nobody is told what it drops.
  member.assign(prelude.substr(marks.begin, end - marks.begin));
  eraseControlChars(member);
  if (member.empty()) return;
  normalizeSelector(member);
  pending.push_back(makeSelector(texts.keep(member)));
  if (keepSpans) {
    spans.push_back(marks.firstSolid == kNone
                        ? SourceSpan{marks.begin, end}
                        : SourceSpan{marks.firstSolid, marks.lastSolid + 1});
  }
}

void normalizeSelector(std::string& member) {
  // A lone space stays a selector named by one space.
  if (member.size() <= 1) return;

  size_t last = trimRightView(member).size();
  size_t lead = 0;
  while (lead < last && isSpaceChar(member[lead])) ++lead;
  member.resize(last);
  member.erase(0, lead);

  // Bytes before the first inner space stay where they are; without one
  // there is nothing more to tidy, as in most members.
  // The space characters are tested through their class, not searched for
  // one by one at every byte.
  const size_t first = wholeCharacterEnd(member, 0, [&](size_t from) {
    return static_cast<size_t>(
        std::find_if(member.begin() + from, member.end(),
                     [](char c) { return isSpaceChar(c); }) -
        member.begin());
  });
  if (first == member.size()) return;
  size_t write = first;

  // One pass over the rest: keep the first space of each run and drop the
  // single space on either side of a combinator. Working in place keeps it
  // linear for any length.
  bool afterSpace = false;
  bool afterCombinator = write > 0 && isCombinator(member[write - 1]) &&
                         !isSecondByteAt(member, 0, write - 1);
  for (size_t read = first; read < member.size(); ++read) {
    char c = member[read];
    if (!inTable(kTidyStops.table, c)) {
      // A run of characters that are neither spaces nor combinators moves
      // as one; a second byte never ends it.
      const size_t runEnd = wholeCharacterEnd(member, read, [&](size_t from) {
        return findMember<kTidyStops>(member, from);
      });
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
  return selectorOf(member, findOrNone(member, '.'), findOrNone(member, '#'));
}
