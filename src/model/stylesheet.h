// The in-memory style sheet both directions pass through: rules of selectors
// and declarations, and the per-name merge of declarations.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keywords/keyword_types.h"
#include "model/declaration.h"
#include "model/name_index.h"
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

  const SelectorList& selectors() const { return selectorList; }
  const DeclarationList& declarations() const { return declarationList; }

 private:
  SelectorList selectorList;
  DeclarationList declarationList;
};

// One entry of a ResolvedStyle: a property and a view of its winning text.
struct ResolvedValue {
  PropertyId property = kNoProperty;
  std::string_view value;
};

// The merged declarations of one name: the last declaration of a property in
// rule order, then declaration order, wins. Values are views into the
// winning declarations, which the Stylesheet owns together with this style.
class ResolvedStyle {
 public:
  // A name that the style views instead of copying; it must outlive the
  // style.
  struct BorrowedName {
    std::string_view text;
  };

  explicit ResolvedStyle(std::string name)
      : ownedName(std::move(name)), styleName(ownedName) {}
  explicit ResolvedStyle(BorrowedName name) : styleName(name.text) {}
  // The name may view the style's own copy, so the style stays put.
  ResolvedStyle(const ResolvedStyle&) = delete;
  ResolvedStyle& operator=(const ResolvedStyle&) = delete;

  std::string_view name() const { return styleName; }
  // The stored text, or the empty text when the property has no entry. The
  // view lives as long as the text given to setValue.
  std::string_view valueOf(PropertyId property) const;
  size_t entryCount() const { return entries.size(); }
  // Sets or replaces the entry of property. value is not copied: it must
  // stay alive and unchanged as long as this style is used.
  void setValue(PropertyId property, std::string_view value);
  // Makes room for count entries in all.
  void reserve(size_t count) { entries.reserve(count); }
  // The entries in ascending property order, one per property.
  const std::vector<ResolvedValue>& properties() const { return entries; }

 private:
  // The first entry whose property is not below property, or the end.
  std::vector<ResolvedValue>::const_iterator firstNotBefore(
      PropertyId property) const;

  std::string ownedName;
  std::string_view styleName;
  std::vector<ResolvedValue> entries;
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
  const std::vector<std::unique_ptr<Rule>>& rules() const { return ruleList; }
  bool isEmpty() const { return ruleList.empty(); }

  // Every declaration of every rule that applies to name, in rule order then
  // declaration order. The pointers live as long as this Stylesheet.
  DeclarationRefs collectDeclarations(std::string_view name) const;
  // The same into declarations, replacing what it held; its capacity is
  // kept, so a caller that collects for many names can reuse one list.
  void collectDeclarations(std::string_view name,
                           DeclarationRefs& declarations) const;
  // The merge for name, computed at its first request and cached; rules added
  // later do not change it. Lives as long as this Stylesheet.
  const ResolvedStyle& resolve(std::string_view name);

 private:
  // Brings the name index up to date with the rules added since the last
  // lookup. A sheet is filled first and read afterwards, so the index is
  // built in one go when reading starts, and never for a sheet that is only
  // walked (as on export).
  void indexNewRules() const;
  // The merge of the rules the index lists for entry.
  void mergeInto(ResolvedStyle& style, uint32_t entry) const;

  std::vector<std::unique_ptr<Rule>> ruleList;
  // Owned merges in the order they were made; the index refers to them by
  // position. A deque keeps them in place as it grows.
  std::deque<ResolvedStyle> resolvedStyles;
  // Views into the selectors' own texts and the merges' names, which stay
  // put while their owners live. The index is a cache of the rule list,
  // so const lookups may bring it up to date.
  mutable NameIndex index;
  mutable size_t indexedRuleCount = 0;
};
