// Rules, the per-name merge and the style sheet that owns them.
#include "model/stylesheet.h"

#include <array>
#include <utility>

#include "filter/result_code.h"

namespace {

// Destroys the entries of an owning list from the last to the first.
template <typename List>
void destroyBackToFront(List& list) {
  while (!list.empty()) list.pop_back();
}

}  // namespace

Rule::Rule(SelectorList selectors, DeclarationList declarations)
    : selectorList(std::move(selectors)),
      declarationList(std::move(declarations)) {
  // Readers of a rule rely on every entry being present.
  std::erase(selectorList, nullptr);
  std::erase(declarationList, nullptr);
}

Rule::~Rule() {
  destroyBackToFront(declarationList);
  destroyBackToFront(selectorList);
}

bool Rule::matches(const Selector* probe) const {
  if (probe == nullptr) return false;
  for (const auto& selector : selectorList) {
    if (selector->matches(probe)) return true;
  }
  return false;
}

bool Rule::appliesTo(std::string_view name) const {
  for (const auto& selector : selectorList) {
    if (selector->text() == name) return true;
  }
  return false;
}

std::string_view ResolvedStyle::valueOf(PropertyId property) const {
  auto entry = entries.find(property);
  if (entry == entries.end()) return {};
  return entry->second;
}

void ResolvedStyle::setValue(PropertyId property, std::string value) {
  // Merges set their properties in ascending order, which the end hint
  // makes constant time.
  if (entries.empty() || entries.rbegin()->first < property) {
    entries.emplace_hint(entries.end(), property, std::move(value));
    return;
  }
  entries[property] = std::move(value);
}

Stylesheet::~Stylesheet() {
  destroyBackToFront(ruleList);
  resolvedStyles.clear();
}

void Stylesheet::addRule(std::unique_ptr<Rule> rule) {
  if (rule == nullptr) return;
  // Rule indices are 32-bit; a sheet this large cannot be held anyway.
  if (ruleList.size() >= NameIndex::kNone) raiseResult(ResultUnexpected);
  ruleList.push_back(std::move(rule));
}

void Stylesheet::indexNewRules() const {
  if (indexedRuleCount == ruleList.size()) return;
  size_t selectorCount = 0;
  for (size_t number = indexedRuleCount; number < ruleList.size(); ++number) {
    selectorCount += ruleList[number]->selectors().size();
  }
  index.reserve(selectorCount);
  for (; indexedRuleCount < ruleList.size(); ++indexedRuleCount) {
    const auto number = static_cast<uint32_t>(indexedRuleCount);
    for (const auto& selector : ruleList[number]->selectors()) {
      const std::string_view text = selector->text();
      index.addRule(index.add(text, hashName(text)), number);
    }
  }
}

DeclarationRefs Stylesheet::collectDeclarations(std::string_view name) const {
  indexNewRules();
  DeclarationRefs declarations;
  const uint32_t entry = index.find(name, hashName(name));
  if (entry == NameIndex::kNone) return declarations;
  size_t count = 0;
  index.forEachRule(entry, [&](uint32_t rule) {
    count += ruleList[rule]->declarations().size();
  });
  declarations.reserve(count);
  index.forEachRule(entry, [&](uint32_t rule) {
    for (const auto& declaration : ruleList[rule]->declarations()) {
      declarations.push_back(declaration.get());
    }
  });
  return declarations;
}

void Stylesheet::mergeInto(ResolvedStyle& style, uint32_t entry) const {
  // The last declaration of each property wins; only the winners are
  // copied, in ascending property order.
  std::array<const Declaration*, kPropertyCount> winners{};
  index.forEachRule(entry, [&](uint32_t rule) {
    for (const auto& declaration : ruleList[rule]->declarations()) {
      const PropertyId property = declaration->property();
      if (property >= 0 && property < kPropertyCount) {
        winners[static_cast<size_t>(property)] = declaration.get();
      } else {
        // Only a declaration built by hand carries an id outside the table.
        style.setValue(property, declaration->value());
      }
    }
  });
  for (size_t property = 0; property < winners.size(); ++property) {
    if (winners[property] == nullptr) continue;
    style.setValue(static_cast<PropertyId>(property),
                   winners[property]->value());
  }
}

const ResolvedStyle& Stylesheet::resolve(std::string_view name) {
  indexNewRules();
  const uint64_t hash = hashName(name);
  uint32_t entry = index.find(name, hash);
  if (entry != NameIndex::kNone && index.style(entry) != NameIndex::kNone) {
    return *resolvedStyles[index.style(entry)];
  }

  auto made = std::make_unique<ResolvedStyle>(std::string(name));
  if (entry != NameIndex::kNone) mergeInto(*made, entry);
  if (resolvedStyles.size() >= NameIndex::kNone) raiseResult(ResultUnexpected);
  const auto number = static_cast<uint32_t>(resolvedStyles.size());
  resolvedStyles.push_back(std::move(made));
  const ResolvedStyle& style = *resolvedStyles.back();
  // A name no selector carries is keyed by the merge's own copy of it.
  if (entry == NameIndex::kNone) entry = index.add(style.name(), hash);
  index.setStyle(entry, number);
  return style;
}
