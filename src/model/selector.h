// Selectors: a rule applies to a host style whose name equals one of its
// selectors' texts byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Tells the selector forms apart without type inspection.
enum class SelectorKind {
  None = 0,
  Simple = 1,
  Wildcard = 2,
  Dot = 3,
  Hash = 4
};

class Selector {
 public:
  virtual ~Selector() = default;
  // The selector as written; lives as long as the selector.
  virtual std::string_view text() const = 0;
  virtual SelectorKind kind() const = 0;
};

// A selector's text, kept inside the selector when it is short, so that most
// selectors take a single allocation.
class SelectorText {
 public:
  explicit SelectorText(std::string_view text);
  // head, separator, tail.
  SelectorText(std::string_view head, char separator, std::string_view tail);
  SelectorText(const SelectorText&) = delete;
  SelectorText& operator=(const SelectorText&) = delete;

  std::string_view view() const {
    return {heapBytes ? heapBytes.get() : inlineBytes, size};
  }

 private:
  // With the other members a selector fills 72 bytes.
  static constexpr size_t kInlineBytes = 48;

  // Room for sizeBytes, inside or on the heap.
  char* reserve(size_t sizeBytes);

  std::unique_ptr<char[]> heapBytes;
  uint32_t size = 0;
  char inlineBytes[kInlineBytes];
};

// A plain name: element, descendant chain, pseudo-class, anything. Every
// form keeps its whole text in one SelectorText; the dot and hash forms
// remember where their element part ends, so their parts are views into it.
class SimpleSelector : public Selector {
 public:
  explicit SimpleSelector(std::string_view name)
      : selectorText(name),
        nameSize(static_cast<uint32_t>(selectorText.view().size())) {}
  std::string_view text() const override { return selectorText.view(); }
  SelectorKind kind() const override { return SelectorKind::Simple; }
  // For dot and hash selectors, the element part (possibly empty). Lives as
  // long as the selector.
  std::string_view name() const { return text().substr(0, nameSize); }

 protected:
  // The text element + separator + second, with the element part's size
  // kept for name().
  SimpleSelector(std::string_view element, char separator,
                 std::string_view second)
      : selectorText(element, separator, second),
        nameSize(static_cast<uint32_t>(element.size())) {}
  // What follows the separator.
  std::string_view secondPart() const { return text().substr(nameSize + 1); }

 private:
  SelectorText selectorText;
  uint32_t nameSize;
};

// The universal selector *.
class WildcardSelector : public SimpleSelector {
 public:
  WildcardSelector() : SimpleSelector("*") {}
  SelectorKind kind() const override { return SelectorKind::Wildcard; }
};

// An element part, ".", and a class part (which may hold anything).
class DotSelector : public SimpleSelector {
 public:
  DotSelector(std::string_view element, std::string_view className)
      : SimpleSelector(element, '.', className) {}
  SelectorKind kind() const override { return SelectorKind::Dot; }
  std::string_view className() const { return secondPart(); }
};

// An element part, "#", and an id part.
class HashSelector : public SimpleSelector {
 public:
  HashSelector(std::string_view element, std::string_view idName)
      : SimpleSelector(element, '#', idName) {}
  SelectorKind kind() const override { return SelectorKind::Hash; }
  std::string_view idName() const { return secondPart(); }
};
