// Declaration blocks: a forgiving character filter cuts a block into
// property and value pairs; shorthands are expanded, and every longhand is
// validated before it enters the list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "css/shorthands.h"
#include "keywords/keyword_types.h"
#include "model/stylesheet.h"

// One parser serves one parse and reuses its buffers from block to block.
class DeclarationParser {
 public:
  DeclarationParser();
  DeclarationParser(const DeclarationParser&) = delete;
  DeclarationParser& operator=(const DeclarationParser&) = delete;

  // The accepted declarations of block, in written order after expansion.
  // None when block is empty; the list may be empty otherwise.
  std::optional<DeclarationList> parseDeclarationBlock(std::string_view block);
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
  std::string pendingName;
  std::string pendingValue;
  std::string loweredValue;
  DeclarationList pending;
  ShorthandExpander shorthands;
};
