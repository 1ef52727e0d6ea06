// The scanner: one pass over the text, a set of stop bytes per kind of
// token.
#include "css/scanner.h"

#include <cassert>
#include <string>
#include <string_view>

#include "base/text_characters.h"
#include "css/declaration_parser.h"
#include "css/plain_runs.h"
#include "values/text.h"

namespace {

bool isBlank(std::string_view token) {
  return token.find_first_not_of(' ') == std::string_view::npos;
}

// The end of the plain run at position, never inside a character when
// pairs is set (a code page with lead bytes); without it, the loops that
// use it are the single-byte code pages' own, with no test per step.
template <const ByteClass& stops, bool pairs>
size_t characterRunEnd(std::string_view text, size_t position) {
  if constexpr (pairs) {
    return wholeCharacterEnd(text, position, [&](size_t from) {
      return plainRunEnd<stops>(text, from);
    });
  } else {
    return plainRunEnd<stops>(text, position);
  }
}

// The bytes of the character at text[at].
template <bool pairs>
size_t characterBytes(std::string_view text, size_t at) {
  return pairs ? characterBytesAt(text, at) : 1;
}

}  // namespace

bool Scanner::loadText(std::string_view newText) {
  text = newText;
  // A text without a byte from 0x80 up holds no lead byte, and is read by
  // the single-byte loops, which find the same characters in it.
  characterPairs = codePageHasLeadBytes() && holdsHighByte(newText);
  cursor = 0;
  readerState = ReaderState::Prelude;
  clearToken();
  return !text.empty();
}

size_t Scanner::sourceOffsetOf(size_t tokenOffset) const {
  if (pieces.empty()) return kNoOffset;
  // The last piece that starts at or before tokenOffset.
  size_t low = 0;
  size_t high = pieces.size();
  while (high - low > 1) {
    const size_t middle = low + (high - low) / 2;
    if (pieces[middle].tokenOffset <= tokenOffset) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return pieces[low].sourceOffset + (tokenOffset - pieces[low].tokenOffset);
}

// The token's text without its surrounding spaces, at its first byte.
Finding Scanner::tokenFinding(FindingKind kind,
                              std::string_view message) const {
  const std::string_view token = tokenText.view();
  size_t first = 0;
  while (first < token.size() && token[first] == ' ') ++first;
  size_t last = token.size();
  while (last > first && token[last - 1] == ' ' &&
         !isSecondByteAt(token, first, last - 1)) {
    --last;
  }
  Finding finding;
  finding.kind = kind;
  finding.offset = sourceOffsetOf(first);
  // The end follows the last byte kept, not a comment or break after it.
  if (last > first && finding.offset != kNoOffset) {
    finding.endOffset = sourceOffsetOf(last - 1) + 1;
  }
  finding.text.assign(token.substr(first, last - first));
  finding.message.assign(message);
  finding.message += ": ";
  finding.message += finding.text;
  return finding;
}

bool Scanner::isHtmlDocument() const {
  return startsWithIgnoringCase(text, "<html") ||
         startsWithIgnoringCase(text, "<!doctype");
}

void Scanner::skipComments() {
  if (characterPairs) {
    skipCommentsIn<true>();
  } else {
    skipCommentsIn<false>();
  }
}

// The loops of the tokens call it for the code page they were chosen for,
// without asking again.
template <bool pairs>
void Scanner::skipCommentsIn() {
  const size_t size = text.size();
  while (size - cursor >= 2 && text[cursor] == '/' && text[cursor + 1] == '*') {
    // The search starts on the opening '*', so "/*/" is a whole comment.
    const size_t end =
        pairs ? wholeCharacterEnd(
                    text, cursor + 1,
                    [&](size_t from) { return commentEnd(text, from); })
              : commentEnd(text, cursor + 1);
    cursor = end == size ? size : end + 2;
  }
  // Both delimiter tests depend on five bytes being left before either moves.
  if (size - cursor < 5) return;
  if (text.compare(cursor, 4, "<!--") == 0) cursor += 4;
  if (size - cursor >= 3 && text.compare(cursor, 3, "-->") == 0) cursor += 3;
}

void Scanner::skipSpaces() {
  while (cursor < text.size() && isSpaceChar(text[cursor])) ++cursor;
}

void Scanner::nextToken(DeclarationParser* blockParser) {
  assert(readerState != ReaderState::BlockDone &&
         "the caller resets the state after each block");
  clearToken();
  skipSpaces();
  bool done = false;
  while (!done && !atEnd()) {
    // Most tokens start with no comment or delimiter: one test, no call.
    if (mayStartComment(text[cursor])) skipComments();
    switch (readerState) {
      case ReaderState::Prelude:
        done = readPrelude();
        break;
      case ReaderState::RulePrelude:
        readBlock(blockParser);
        done = true;
        break;
      case ReaderState::AtRulePrelude:
        skipAtRuleBlock();
        done = true;
        break;
      case ReaderState::BlockDone:
        done = true;
        break;
    }
  }
}

// Every position gets the comment skip before its byte is taken, but the
// byte the skip lands on is taken without a second skip: so a comment right
// after "<!--" is read as text, as the per-byte walk does.
bool Scanner::readPrelude() {
  return sink != nullptr ? readPreludeStoppingAt<kPreludeStops>()
                         : readPreludeStoppingAt<kKeptControlPreludeStops>();
}

// Takes the prelude's bytes up to its '{' or ';' or the end into the token.
// Inlined always into the choice of loop, as the single loop was before.
template <const ByteClass& stops, bool pairs>
[[gnu::always_inline]] inline void Scanner::readPreludeRuns() {
  const size_t size = text.size();
  // A stop byte that is kept goes into the token with the run after it, in
  // one piece.
  size_t pieceStart = cursor;
  for (;;) {
    const size_t runEnd = characterRunEnd<stops, pairs>(text, cursor);
    appendToken(pieceStart, runEnd - pieceStart);
    cursor = runEnd;
    if (cursor == size) break;
    char c = text[cursor];
    if (c == '{' || c == ';') break;
    if (mayStartComment(c)) {
      skipCommentsIn<pairs>();
      if (cursor == size) break;
      c = text[cursor];
      if (c == '{' || c == ';') break;
    }
    if (c == '@') readerState = ReaderState::AtRulePrelude;
    // A comment may end right before a two-byte character.
    const size_t bytes = characterBytes<pairs>(text, cursor);
    pieceStart = isControlChar(c) ? cursor + bytes : cursor;
    cursor += bytes;
  }
}

// Without a sink, which is told the preludes it drops, a prelude's control
// characters stay in it, where the selector parser drops them, so that the
// token stays a view of the text.
template <const ByteClass& stops>
bool Scanner::readPreludeStoppingAt() {
  clearToken();
  if (characterPairs) {
    readPreludeRuns<stops, true>();
  } else {
    readPreludeRuns<stops, false>();
  }
  const size_t size = text.size();
  if (cursor == size) {
    if (sink != nullptr && !isBlank(tokenText.view())) {
      if (readerState == ReaderState::AtRulePrelude) {
        sink->report(tokenFinding(FindingKind::AtRuleSkipped,
                                  "at-rule skipped at the end"));
      } else {
        sink->report(tokenFinding(FindingKind::SelectorDropped,
                                  "selector dropped: no block follows it"));
      }
    }
    return false;
  }

  if (text[cursor] == ';') {
    ++cursor;
    if (readerState != ReaderState::AtRulePrelude) {
      // A stray ';' between rules: read a fresh prelude.
      if (sink != nullptr && !isBlank(tokenText.view())) {
        sink->report(
            tokenFinding(FindingKind::SelectorDropped,
                         "selector dropped: a ';' ends it before any block"));
      }
      return false;
    }
    if (sink != nullptr) {
      sink->report(tokenFinding(FindingKind::AtRuleSkipped, "at-rule skipped"));
    }
    // An at-rule without a block, such as an import line; a '}' right
    // after its ';' goes with it.
    readerState = ReaderState::Prelude;
    if (cursor < size && text[cursor] == '}') ++cursor;
    return true;
  }
  // '{': the state is AtRulePrelude exactly when the prelude holds an '@'.
  ++cursor;
  if (readerState == ReaderState::Prelude) {
    readerState = ReaderState::RulePrelude;
  } else if (sink != nullptr) {
    // Reported once its block is skipped and the rules in it counted.
    atRule = tokenFinding(FindingKind::AtRuleSkipped, "");
  }
  return true;
}

// An ordinary block ends at the first '}' outside a comment. Its bytes go to
// the declaration parser in runs that hold its control characters too,
// which the parser drops; so a run ends only at a comment or the end, not
// at every line.
void Scanner::readBlock(DeclarationParser* blockParser) {
  clearToken();
  // The loops are chosen once per block, for the scanner and the
  // declaration parser alike.
  if (characterPairs) {
    readBlockIn<true>(blockParser);
  } else {
    readBlockIn<false>(blockParser);
  }
  readerState = ReaderState::BlockDone;
  if (cursor < text.size()) ++cursor;
}

template <bool pairs>
void Scanner::readBlockIn(DeclarationParser* blockParser) {
  if (blockParser != nullptr) {
    readBlockRuns<kParsedBlockStops, pairs>([&](size_t position, size_t count) {
      if (count > 0) {
        blockParser->appendTextBytesIn<pairs>(text.data() + position, count);
      }
    });
  } else {
    readBlockRuns<kBlockStops, pairs>(
        [&](size_t position, size_t count) { appendToken(position, count); });
  }
}

// Hands the block's bytes from the cursor to its '}' (or the end), without
// its comments, to take(position, count). A stop that turns out to start no
// comment is taken alone, unless it is a control character.
// Inlined always into the choice of loop, as the prelude's loop is.
template <const ByteClass& stops, bool pairs, typename Take>
[[gnu::always_inline]] inline void Scanner::readBlockRuns(Take take) {
  const size_t size = text.size();
  // A stop byte that is taken goes with the run after it, in one piece: a
  // comment in a block costs the parser one piece, not two.
  size_t pieceStart = cursor;
  for (;;) {
    const size_t runEnd = characterRunEnd<stops, pairs>(text, cursor);
    take(pieceStart, runEnd - pieceStart);
    cursor = runEnd;
    if (cursor == size) break;
    char c = text[cursor];
    if (c == '}') break;
    if (mayStartComment(c)) {
      skipCommentsIn<pairs>();
      if (cursor == size) break;
      c = text[cursor];
      if (c == '}') break;
    }
    const size_t bytes = characterBytes<pairs>(text, cursor);
    pieceStart = isControlChar(c) ? cursor + bytes : cursor;
    cursor += bytes;
  }
}

// An at-rule block runs to its matching '}', so the rules nested in it go
// with it. Nothing of it is kept: no rule can come of an at-rule.
void Scanner::skipAtRuleBlock() {
  if (characterPairs) {
    skipAtRuleRuns<true>();
  } else {
    skipAtRuleRuns<false>();
  }
}

// Inlined always into the choice of loop, as the prelude's loop is.
template <bool pairs>
[[gnu::always_inline]] inline void Scanner::skipAtRuleRuns() {
  clearToken();
  const size_t size = text.size();
  size_t depth = 1;
  size_t rulesInside = 0;
  while (cursor < size) {
    cursor = characterRunEnd<kAtRuleStops, pairs>(text, cursor);
    if (cursor == size) break;
    char c = text[cursor];
    if (mayStartComment(c)) {
      skipCommentsIn<pairs>();
      if (cursor == size) break;
      c = text[cursor];
    }
    if (c == '}') {
      if (--depth == 0) break;
    } else if (c == '{') {
      if (depth == 1) ++rulesInside;
      ++depth;
    }
    cursor += characterBytes<pairs>(text, cursor);
  }
  readerState = ReaderState::BlockDone;
  if (cursor < size) ++cursor;
  if (sink != nullptr) {
    atRule.count = rulesInside;
    atRule.message = "at-rule skipped with " + std::to_string(rulesInside) +
                     (rulesInside == 1 ? " rule" : " rules") +
                     " inside: " + atRule.text;
    sink->report(std::move(atRule));
  }
}
