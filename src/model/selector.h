// Selectors: a rule applies to a host style whose name equals one of its
// selectors' texts byte for byte.
#pragma once

#include <string>
#include <string_view>

// Tells the selector forms apart without type inspection.
enum class SelectorKind { None = 0, Simple = 1, Wildcard = 2, Dot = 3, Hash = 4 };

class Selector {
 public:
  virtual ~Selector() = default;
  // The selector as written; lives as long as the selector.
  virtual std::string_view text() const = 0;
  // True when other is not null and its text equals this one's.
  virtual bool matches(const Selector* other) const = 0;
  virtual SelectorKind kind() const = 0;
};

// A plain name: element, descendant chain, pseudo-class, anything.
class SimpleSelector : public Selector {
 public:
  explicit SimpleSelector(std::string name) : nameText(std::move(name)) {}
  std::string_view text() const override { return nameText; }
  bool matches(const Selector* other) const override {
    return other != nullptr && other->text() == text();
  }
  SelectorKind kind() const override { return SelectorKind::Simple; }
  // For dot and hash selectors, the element part (possibly empty).
  const std::string& name() const { return nameText; }

 private:
  std::string nameText;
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
  DotSelector(std::string element, std::string className)
      : SimpleSelector(std::move(element)),
        classText(std::move(className)),
        fullText(name() + "." + classText) {}
  std::string_view text() const override { return fullText; }
  SelectorKind kind() const override { return SelectorKind::Dot; }
  const std::string& className() const { return classText; }

 private:
  std::string classText;
  std::string fullText;
};

// An element part, "#", and an id part.
class HashSelector : public SimpleSelector {
 public:
  HashSelector(std::string element, std::string idName)
      : SimpleSelector(std::move(element)),
        idText(std::move(idName)),
        fullText(name() + "#" + idText) {}
  std::string_view text() const override { return fullText; }
  SelectorKind kind() const override { return SelectorKind::Hash; }
  const std::string& idName() const { return idText; }

 private:
  std::string idText;
  std::string fullText;
};
