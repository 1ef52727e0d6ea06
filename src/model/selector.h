// Selectors: a rule applies to a host style whose name equals one of its
// selectors' texts byte for byte.
#pragma once

#include <cstddef>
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
  // True when other is not null and its text equals this one's.
  virtual bool matches(const Selector* other) const = 0;
  virtual SelectorKind kind() const = 0;
};

// A plain name: element, descendant chain, pseudo-class, anything. Every
// form keeps its whole text in one string; the dot and hash forms remember
// where their element part ends, so their parts are views into it.
class SimpleSelector : public Selector {
 public:
  explicit SimpleSelector(std::string name)
      : selectorText(std::move(name)), nameSize(selectorText.size()) {}
  std::string_view text() const override { return selectorText; }
  bool matches(const Selector* other) const override {
    return other != nullptr && other->text() == text();
  }
  SelectorKind kind() const override { return SelectorKind::Simple; }
  // For dot and hash selectors, the element part (possibly empty). Lives as
  // long as the selector.
  std::string_view name() const {
    return std::string_view(selectorText).substr(0, nameSize);
  }

 protected:
  // The text element + separator + second, with the element part's size
  // kept for name().
  SimpleSelector(std::string_view element, char separator,
                 std::string_view second)
      : nameSize(element.size()) {
    // One allocation at most, of the exact size.
    selectorText.reserve(element.size() + 1 + second.size());
    selectorText.append(element);
    selectorText.push_back(separator);
    selectorText.append(second);
  }
  // What follows the separator.
  std::string_view secondPart() const {
    return std::string_view(selectorText).substr(nameSize + 1);
  }

 private:
  std::string selectorText;
  size_t nameSize;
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
