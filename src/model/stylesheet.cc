// Rules, the per-name merge and the style sheet that owns them.
#include "model/stylesheet.h"

#include <limits>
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
  entries[property] = std::move(value);
}

Stylesheet::~Stylesheet() {
  destroyBackToFront(ruleList);
  cache.clear();
}

void Stylesheet::addRule(std::unique_ptr<Rule> rule) {
  if (rule == nullptr) return;
  // Rule indices are 32-bit; a sheet this large cannot be held anyway.
  if (ruleList.size() >= std::numeric_limits<uint32_t>::max()) {
    raiseResult(ResultUnexpected);
  }
  auto index = static_cast<uint32_t>(ruleList.size());
  for (const auto& selector : rule->selectors()) {
    std::vector<uint32_t>& indices = rulesByText[std::string(selector->text())];
    // A group that repeats a text still lists its rule once.
    if (indices.empty() || indices.back() != index) indices.push_back(index);
  }
  ruleList.push_back(std::move(rule));
}

std::vector<uint32_t> const* Stylesheet::rulesFor(std::string_view name) const {
  auto found = rulesByText.find(std::string(name));
  if (found == rulesByText.end()) return nullptr;
  return &found->second;
}

DeclarationRefs Stylesheet::collectDeclarations(std::string_view name) const {
  DeclarationRefs declarations;
  const std::vector<uint32_t>* indices = rulesFor(name);
  if (indices == nullptr) return declarations;
  for (uint32_t index : *indices) {
    for (const auto& declaration : ruleList[index]->declarations()) {
      declarations.push_back(declaration.get());
    }
  }
  return declarations;
}

const ResolvedStyle& Stylesheet::resolve(std::string_view name) {
  std::string key(name);
  auto cached = cache.find(key);
  if (cached != cache.end()) return *cached->second;

  auto style = std::make_unique<ResolvedStyle>(key);
  if (const std::vector<uint32_t>* indices = rulesFor(name)) {
    for (uint32_t index : *indices) {
      for (const auto& declaration : ruleList[index]->declarations()) {
        style->setValue(declaration->property(), declaration->value());
      }
    }
  }
  const ResolvedStyle& resolved = *style;
  cache.emplace(std::move(key), std::move(style));
  return resolved;
}
