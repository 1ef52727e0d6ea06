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
  explicit SimpleSelector(std::string name) : name_(std::move(name)) {}
  std::string_view text() const override { return name_; }
  bool matches(const Selector* other) const override {
    return other != nullptr && other->text() == text();
  }
  SelectorKind kind() const override { return SelectorKind::Simple; }
  // For dot and hash selectors, the element part (possibly empty).
  const std::string& name() const { return name_; }

 private:
  std::string name_;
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
        className_(std::move(className)),
        fullText_(name() + "." + className_) {}
  std::string_view text() const override { return fullText_; }
  SelectorKind kind() const override { return SelectorKind::Dot; }
  const std::string& className() const { return className_; }

 private:
  std::string className_;
  std::string fullText_;
};

// An element part, "#", and an id part.
class HashSelector : public SimpleSelector {
 public:
  HashSelector(std::string element, std::string idName)
      : SimpleSelector(std::move(element)),
        idName_(std::move(idName)),
        fullText_(name() + "#" + idName_) {}
  std::string_view text() const override { return fullText_; }
  SelectorKind kind() const override { return SelectorKind::Hash; }
  const std::string& idName() const { return idName_; }

 private:
  std::string idName_;
  std::string fullText_;
};
