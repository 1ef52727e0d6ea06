// Declaration blocks: a forgiving character filter cuts a block into
// property and value pairs; shorthands are expanded, and every longhand is
// validated before it enters the list.
#pragma once

#include <string>
#include <string_view>

#include "base/findings.h"
#include "css/parse_texts.h"
#include "css/piece_text.h"
#include "css/shorthands.h"
#include "keywords/keyword_types.h"
#include "model/stylesheet.h"

// One parser serves one parse and reuses its buffers from block to block.
class DeclarationParser {
 public:
  DeclarationParser();
  DeclarationParser(const DeclarationParser&) = delete;
  DeclarationParser& operator=(const DeclarationParser&) = delete;

  // Reads the accepted declarations of block, in written order after
  // expansion, with their texts kept by texts. False, with none, when block
  // is empty; true with possibly none otherwise.
  bool parseDeclarationBlock(std::string_view block, const ParseTexts& texts);
  // The same in pieces, as the scanner finds them: beginBlock, then the
  // block's bytes in one or more pieces (which must stay alive as long as
  // texts' sheet), then finishBlock, which answers as parseDeclarationBlock
  // does. Each declaration is validated as soon as its ';' is met.
  void beginBlock(const ParseTexts& texts);
  void appendBlockBytes(const char* bytes, size_t count);
  // The same for bytes as the text holds them, control characters
  // included: those are dropped, as if the bytes came without them.
  void appendTextBytes(const char* bytes, size_t count);
  // appendTextBytes for a caller that chooses once for many pieces: pairs
  // is false where no piece can hold a two-byte character (a code page
  // without lead bytes, or a text without a byte from 0x80 up), and the
  // parser does not ask the code page again.
  template <bool pairs>
  void appendTextBytesIn(const char* bytes, size_t count) {
    appendBytes<true, pairs>(bytes, count);
  }
  bool finishBlock();
  // Reports each declaration that adds nothing to sink, placed in source,
  // the text the blocks' bytes lie in; a null sink reports nothing.
  void reportTo(FindingSink* findingSink, std::string_view source) {
    sink = findingSink;
    sourceText = source;
  }
  // The declarations of the last block, until the next one begins.
  const DeclarationList& declarations() const { return pending; }
  // Routes one pair: shorthands to their expansion, other known properties
  // to addLonghand; an unknown name (any letter case) is dropped.
  void addDeclaration(DeclarationList& list, std::string_view name,
                      std::string_view value);
  // Appends property with value (trailing spaces removed) when the value is
  // valid for it; otherwise nothing.
  void addLonghand(DeclarationList& list, PropertyId property,
                   std::string_view value);
  // The two halves of addLonghand: whether value is valid for property,
  // and the append without the test.
  bool acceptsValue(PropertyId property, std::string_view value);
  void appendLonghand(DeclarationList& list, PropertyId property,
                      std::string_view value);

 private:
  // acceptsValue and appendLonghand of a value without trailing spaces.
  bool acceptsTrimmed(PropertyId property, std::string_view trimmed);
  void appendTrimmed(DeclarationList& list, PropertyId property,
                     std::string_view trimmed);
  // appendBlockBytes, or with dropControls appendTextBytes; by character
  // when pairs is set (the code page has lead bytes).
  template <bool dropControls, bool pairs>
  void appendBytes(const char* bytes, size_t count);
  // Ends the pending pair: adds it when both halves are there. stop is
  // the byte that ends it in the source: its ';', or the end of the
  // block's bytes so far; only the findings look at it.
  void endDeclaration(const char* stop);
  // The pending declaration, which added nothing.
  void reportDropped(const char* stop) const;
  // Where the pending declaration was written, from the first byte of its
  // name to the last byte before stop that is no space.
  SourceSpan declarationSpan(const char* stop) const;

  const ParseTexts* texts = nullptr;
  bool inValue = false;
  bool blockEmpty = true;
  FindingSink* sink = nullptr;
  std::string_view sourceText;
  // The first byte of the pending declaration's name, in the source.
  const char* declarationStart = nullptr;
  // The end of the block's bytes so far, which ends the last declaration.
  // Kept with or without a sink: a store costs less than the test.
  const char* blockBytesEnd = nullptr;
  // The name being read: a view of the block while it is one.
  PieceText pendingName;
  // The value being read: a view of the block while it is one.
  PieceText pendingValue;
  DeclarationList pending;
  ShorthandExpander shorthands;
};

// Built once, in the parser's own file.
extern template void DeclarationParser::appendBytes<true, false>(const char*,
                                                                 size_t);
extern template void DeclarationParser::appendBytes<true, true>(const char*,
                                                                size_t);
