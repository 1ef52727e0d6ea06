// The in-memory style sheet both directions pass through: rules of selectors
// and declarations, and the per-name merge of declarations.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "css/keyword_types.h"
#include "model/declaration.h"
#include "model/selector.h"

using SelectorList = std::vector<std::unique_ptr<Selector>>;
using DeclarationList = std::vector<std::unique_ptr<Declaration>>;
// Declarations borrowed from the rules of a Stylesheet.
using DeclarationRefs = std::vector<const Declaration*>;

class Rule {
 public:
  Rule(SelectorList selectors, DeclarationList declarations);
  // Destroys declarations last to first, then selectors last to first.
  ~Rule();
  Rule(const Rule&) = delete;
  Rule& operator=(const Rule&) = delete;

  const SelectorList& selectors() const { return selectors_; }
  const DeclarationList& declarations() const { return declarations_; }
  // True when some selector's text equals probe's text; false for null.
  bool matches(const Selector* probe) const;
  bool appliesTo(std::string_view name) const;

 private:
  SelectorList selectors_;
  DeclarationList declarations_;
};

// The merged declarations of one name: the last declaration of a property in
// rule order, then declaration order, wins.
class ResolvedStyle {
 public:
  explicit ResolvedStyle(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // The stored text, or the empty text when the property has no entry. The
  // view lives as long as this ResolvedStyle.
  std::string_view valueOf(PropertyId property) const;
  size_t entryCount() const { return properties_.size(); }
  void setValue(PropertyId property, std::string value);
  const std::map<PropertyId, std::string>& properties() const {
    return properties_;
  }

 private:
  std::string name_;
  std::map<PropertyId, std::string> properties_;
};

class Stylesheet {
 public:
  Stylesheet() = default;
  // Destroys rules last to first, then the cached ResolvedStyles.
  virtual ~Stylesheet();
  Stylesheet(const Stylesheet&) = delete;
  Stylesheet& operator=(const Stylesheet&) = delete;

  // Appends rule and takes ownership; null is ignored.
  void addRule(std::unique_ptr<Rule> rule);
  const std::vector<std::unique_ptr<Rule>>& rules() const { return rules_; }
  bool isEmpty() const { return rules_.empty(); }

  // Every declaration of every rule that applies to name, in rule order then
  // declaration order. The pointers live as long as this Stylesheet.
  DeclarationRefs collectDeclarations(std::string_view name) const;
  // The merge for name, computed at its first request and cached; rules added
  // later do not change it. Lives as long as this Stylesheet.
  const ResolvedStyle& resolve(std::string_view name);

 private:
  // Indices of the rules that apply to a selector text, in rule order, so
  // that a name's rules are found without walking every rule.
  std::vector<uint32_t> const* rulesFor(std::string_view name) const;

  std::vector<std::unique_ptr<Rule>> rules_;
  std::unordered_map<std::string, std::vector<uint32_t>> rulesByText_;
  std::unordered_map<std::string, std::unique_ptr<ResolvedStyle>> cache_;
};
