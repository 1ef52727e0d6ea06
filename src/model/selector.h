// Selectors: a rule applies to a host style whose name equals one of its
// selectors' texts byte for byte.
#pragma once

#include <cstdint>
#include <string_view>

// Tells the selector forms apart.
enum class SelectorKind {
  None = 0,
  Simple = 1,
  Wildcard = 2,
  Dot = 3,
  Hash = 4
};

// A selector as written, a plain value: its text is a view, which must stay
// alive and unchanged as long as the selector is used (for the selectors of
// a Stylesheet, the sheet's input or its own texts). The dot and hash forms
// remember where their element part ends, so their parts are views too.
class Selector {
 public:
  Selector() = default;
  // elementSize counts the element part of a Dot or Hash selector; the
  // separator follows it.
  Selector(SelectorKind kind, std::string_view text, size_t elementSize = 0)
      : selectorText(text),
        elementSize(static_cast<uint32_t>(elementSize)),
        selectorKind(kind) {}

  std::string_view text() const { return selectorText; }
  SelectorKind kind() const { return selectorKind; }
  // The element part of a Dot or Hash selector (possibly empty); the whole
  // text of the other forms.
  std::string_view name() const;
  // What follows the separator of a Dot (class) or Hash (id) selector;
  // empty for the other forms.
  std::string_view className() const { return secondPart(SelectorKind::Dot); }
  std::string_view idName() const { return secondPart(SelectorKind::Hash); }

 private:
  std::string_view secondPart(SelectorKind form) const;

  std::string_view selectorText;
  uint32_t elementSize = 0;
  SelectorKind selectorKind = SelectorKind::None;
};
