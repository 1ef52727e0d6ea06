// The scanner of the CSS reader: cuts the text into preludes and blocks,
// dropping comments, SGML comment delimiters and control characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"
#include "css/byte_class.h"
#include "css/piece_text.h"

class DeclarationParser;

enum class ReaderState : int32_t {
  // Between rules: the next step reads a prelude.
  Prelude = 1,
  // The prelude of an ordinary rule is in token(); its block is next.
  RulePrelude = 2,
  // The content of a block is in token().
  BlockDone = 4,
  // An @ was seen in the prelude being read, or an at-rule prelude ending in
  // { was read; its block (if any) is next.
  AtRulePrelude = 6,
};

// Where a run of token bytes starts in the text.
struct TokenPiece {
  size_t tokenOffset;
  size_t sourceOffset;
};

// One scanner serves one parse. It borrows the text given to loadText, which
// must stay alive while the scanner is used.
class Scanner {
 public:
  Scanner() = default;
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Starts reading text from its beginning in state Prelude; false when the
  // text is empty.
  bool loadText(std::string_view text);
  bool atEnd() const { return cursor == text.size(); }
  // True when the text begins with "<html" or "<!doctype" in any letter case.
  // Nothing is skipped first, so a leading space defeats the test.
  bool isHtmlDocument() const;
  // Moves over the comments (back to back ones included) and then over one
  // "<!--" and one "-->" that start at the cursor. An unterminated comment
  // runs to the end. Spaces are not skipped.
  void skipComments();
  // One scanning step: fills token() and advances the state. Must not be
  // called in state BlockDone. With a declaration parser, the bytes of an
  // ordinary block go to it as they are found (between its beginBlock and
  // finishBlock, which the caller makes) instead of into token(). The block of
  // an at-rule runs to its matching brace and is skipped without being
  // collected, so it leaves token() empty.
  void nextToken(DeclarationParser* blockParser = nullptr);

  ReaderState state() const { return readerState; }
  void setState(ReaderState state) { readerState = state; }
  // The latest prelude or block content, without comments and, with a
  // sink (reportTo) or in a block, without control characters: a view of
  // the text where nothing was dropped from it, else of the scanner's copy.
  // Valid until the next call of nextToken.
  std::string_view token() const { return tokenText.view(); }

  // From now on reports the at-rules it skips and the preludes it drops to
  // sink, and keeps where each token byte comes from. Without a sink it
  // does neither.
  void reportTo(FindingSink* findingSink) { sink = findingSink; }
  // The offset in the text of the token byte at tokenOffset (the end of the
  // token maps to just past its last byte); kNoOffset without a sink.
  size_t sourceOffsetOf(size_t tokenOffset) const;
  // A finding about the token, from its first byte that is no space to
  // its last; its message is message, ": " and the token.
  Finding tokenFinding(FindingKind kind, std::string_view message) const;

 private:
  // Return true when the scanning step is done.
  bool readPrelude();
  template <const ByteClass& stops>
  bool readPreludeStoppingAt();
  // The loops of the three kinds of token, by character when pairs is set
  // (characterPairs), byte by byte otherwise.
  template <const ByteClass& stops, bool pairs>
  void readPreludeRuns();
  void readBlock(DeclarationParser* blockParser);
  template <bool pairs>
  void readBlockIn(DeclarationParser* blockParser);
  // Hands the block's bytes to take(position, count).
  template <const ByteClass& stops, bool pairs, typename Take>
  void readBlockRuns(Take take);
  void skipAtRuleBlock();
  template <bool pairs>
  void skipAtRuleRuns();
  void skipSpaces();
  // skipComments by character (pairs) or byte by byte.
  template <bool pairs>
  void skipCommentsIn();
  // Appends the count bytes of the text at position to the token.
  void appendToken(size_t position, size_t count) {
    if (sink != nullptr && count != 0) {
      pieces.push_back({tokenText.view().size(), position});
    }
    tokenText.append(text.data() + position, count);
  }
  void clearToken() {
    tokenText.clear();
    if (sink != nullptr) pieces.clear();
  }

  std::string_view text;
  // Whether a character of the text may take two bytes: the code page has
  // lead bytes and the text a byte from 0x80 up. The loops of the tokens,
  // and the declaration parser they feed, are chosen by it.
  bool characterPairs = false;
  size_t cursor = 0;
  ReaderState readerState = ReaderState::Prelude;
  PieceText tokenText;
  FindingSink* sink = nullptr;
  std::vector<TokenPiece> pieces;
  // The at-rule whose block is being skipped.
  Finding atRule;
};
