// Rules, the per-name merge and the style sheet that owns them.
#include "model/stylesheet.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <memory>

#include "base/result_code.h"

namespace {

// A chunk whose bytes are left as they come: each is written before it is
// read, and clearing a large chunk would cost as much as filling it.
std::unique_ptr<char[]> uninitializedChunk(size_t sizeBytes) {
  return std::unique_ptr<char[]>(new char[sizeBytes]);
}

}  // namespace

std::span<const Selector> Rule::selectors() const {
  return std::span(sheet->selectorArray).subspan(firstSelector, selectorCount);
}

std::span<const Declaration> Rule::declarations() const {
  return std::span(firstDeclaration, declarationCount);
}

const Declaration* DeclarationStore::append(
    std::span<const Declaration> declarations) {
  if (declarations.empty()) return nullptr;
  if (chunks.empty() ||
      chunks.back().capacity() - chunks.back().size() < declarations.size()) {
    // The rest of the last chunk stays unused: a rule's declarations must
    // lie together.
    const size_t chunkSize = std::max(nextChunkSize, declarations.size());
    chunks.emplace_back().reserve(chunkSize);
    nextChunkSize = std::min(2 * chunkSize, kChunkDeclarations);
  }
  std::vector<Declaration>& chunk = chunks.back();
  const size_t first = chunk.size();
  chunk.insert(chunk.end(), declarations.begin(), declarations.end());
  declarationCount += declarations.size();
  return chunk.data() + first;
}

void DeclarationStore::reserve(size_t count) {
  nextChunkSize = std::max(count, nextChunkSize);
}

void TextStore::clear() {
  if (next == nullptr) {
    // No chunk is current: any there are hold single large texts.
    chunks.clear();
    return;
  }
  // The current chunk is chunkBytes long and ends bytesLeft after next.
  char* const current = next + bytesLeft - chunkBytes;
  for (std::unique_ptr<char[]>& chunk : chunks) {
    if (chunk.get() != current) continue;
    std::unique_ptr<char[]> kept = std::move(chunk);
    chunks.clear();
    chunks.push_back(std::move(kept));
    break;
  }
  assert(chunks.size() == 1 && "the current chunk is one of the chunks");
  next = current;
  bytesLeft = chunkBytes;
}

std::string_view TextStore::keep(std::string_view text) {
  // An empty text is still a text, not a missing one.
  if (text.empty()) return std::string_view("", 0);
  if (text.size() > bytesLeft) {
    // A text larger than a chunk gets a chunk of its own; the current one
    // stays current.
    if (text.size() > kLargestChunkBytes / 4) {
      chunks.push_back(uninitializedChunk(text.size()));
      std::memcpy(chunks.back().get(), text.data(), text.size());
      return {chunks.back().get(), text.size()};
    }
    // Chunks double from a small first one, so that a store that keeps a
    // few texts stays small and one that keeps many allocates rarely.
    chunkBytes =
        std::max(text.size(), std::min(2 * chunkBytes, kLargestChunkBytes));
    chunks.push_back(uninitializedChunk(chunkBytes));
    next = chunks.back().get();
    bytesLeft = chunkBytes;
  }
  char* copy = next;
  std::memcpy(copy, text.data(), text.size());
  next += text.size();
  bytesLeft -= text.size();
  return {copy, text.size()};
}

std::vector<ResolvedValue>::const_iterator ResolvedStyle::firstNotBefore(
    PropertyId property) const {
  return std::lower_bound(
      entries.begin(), entries.end(), property,
      [](const ResolvedValue& e, PropertyId id) { return e.property < id; });
}

std::string_view ResolvedStyle::valueOf(PropertyId property) const {
  auto entry = firstNotBefore(property);
  if (entry == entries.end() || entry->property != property) return {};
  return entry->value;
}

void ResolvedStyle::setValue(PropertyId property, std::string_view value) {
  // Merges set their properties in ascending order, which makes this an
  // append.
  if (entries.empty() || entries.back().property < property) {
    entries.push_back({property, value});
    return;
  }
  const auto entry =
      entries.begin() + (firstNotBefore(property) - entries.begin());
  if (entry != entries.end() && entry->property == property) {
    entry->value = value;
    return;
  }
  entries.insert(entry, {property, value});
}

void Stylesheet::addRule(std::span<const Selector> selectors,
                         std::span<const Declaration> declarations) {
  // Counts and positions are 32-bit; a sheet this large cannot be held
  // anyway.
  constexpr size_t kLimit = NameIndex::kNone;
  if (ruleList.size() >= kLimit ||
      selectors.size() >= kLimit - selectorArray.size() ||
      declarations.size() >= kLimit - declarationStore.size()) {
    raiseResult(ResultUnexpected);
  }
  const Declaration* firstDeclaration = declarationStore.append(declarations);
  ruleList.push_back(Rule(*this, static_cast<uint32_t>(selectorArray.size()),
                          static_cast<uint32_t>(selectors.size()),
                          firstDeclaration,
                          static_cast<uint32_t>(declarations.size())));
  selectorArray.insert(selectorArray.end(), selectors.begin(), selectors.end());
}

void Stylesheet::reserveForText(size_t textBytes) {
  // Bytes of text per selector, rule and declaration kept, a little below
  // the fewest that large framework sheets spend. Capacity reserved and
  // never used still counts against the heap, so these stay near the real
  // figures rather than far below them.
  constexpr size_t kBytesPerSelector = 64;
  constexpr size_t kBytesPerRule = 96;
  constexpr size_t kBytesPerDeclaration = 96;
  constexpr size_t kLimit = NameIndex::kNone;
  const auto room = [&](size_t used, size_t bytesPerItem) {
    return used + std::min(textBytes / bytesPerItem, kLimit - used);
  };
  selectorArray.reserve(room(selectorArray.size(), kBytesPerSelector));
  ruleList.reserve(room(ruleList.size(), kBytesPerRule));
  declarationStore.reserve(textBytes / kBytesPerDeclaration);
}

void Stylesheet::indexRules() const {
  const size_t firstSelector = selectorEntries.size();
  const size_t selectorCount = selectorArray.size();
  index.reserve(selectorCount - firstSelector);
  selectorEntries.reserve(selectorCount);
  // The selectors in order, each hashed a few places ahead and its slot
  // fetched, so that the lookups of a large sheet overlap their waits.
  constexpr size_t kLookAhead = 8;
  std::array<NameHash, kLookAhead> hashes;
  const auto hashAhead = [&](size_t position) {
    // The text of a selector further on starts loading now: a large
    // sheet's texts were read long before and are no longer cached.
    if (position + kLookAhead < selectorCount) {
      __builtin_prefetch(selectorArray[position + kLookAhead].text().data());
    }
    const NameHash hash =
        hashNameNotingPlainAscii(selectorArray[position].text());
    hashes[position % kLookAhead] = hash;
    index.prefetch(hash.hash);
  };
  for (size_t position = firstSelector;
       position < std::min(selectorCount, firstSelector + kLookAhead);
       ++position) {
    hashAhead(position);
  }
  size_t position = firstSelector;
  for (; indexedRuleCount < ruleList.size(); ++indexedRuleCount) {
    const auto number = static_cast<uint32_t>(indexedRuleCount);
    const Rule& rule = ruleList[number];
    assert(rule.firstSelector == position &&
           "rules hold the selectors in order");
    for (uint32_t i = 0; i < rule.selectorCount; ++i, ++position) {
      const NameHash hash = hashes[position % kLookAhead];
      if (position + kLookAhead < selectorCount) {
        hashAhead(position + kLookAhead);
      }
      const uint32_t entry =
          index.add(selectorArray[position].text(), hash.hash, hash.plainAscii);
      index.addRule(entry, number);
      selectorEntries.push_back(entry);
    }
  }
}

uint32_t Stylesheet::findName(std::string_view name) const {
  indexNewRules();
  return index.find(name, hashName(name));
}

uint32_t Stylesheet::nameEntryOf(std::string_view name) {
  indexNewRules();
  const uint64_t hash = hashName(name);
  const uint32_t entry = index.find(name, hash);
  if (entry != NameIndex::kNone) return entry;
  // Keyed by the sheet's own copy of the name.
  return index.add(keepText(name), hash);
}

size_t Stylesheet::nameCount() const {
  indexNewRules();
  return index.size();
}

void Stylesheet::prefetchName(size_t position) const {
  indexNewRules();
  if (position >= selectorEntries.size()) return;
  __builtin_prefetch(selectorArray[position].text().data());
  index.prefetchEntry(selectorEntries[position]);
}

uint64_t Stylesheet::nameTextBytes() const {
  indexNewRules();
  return index.textBytes();
}

std::string_view Stylesheet::nameText(uint32_t entry) const {
  indexNewRules();
  return index.text(entry);
}

DeclarationRefs Stylesheet::collectDeclarations(std::string_view name) const {
  DeclarationRefs declarations;
  collectDeclarations(name, declarations);
  return declarations;
}

void Stylesheet::collectDeclarations(std::string_view name,
                                     DeclarationRefs& declarations) const {
  declarations.clear();
  const uint32_t entry = findName(name);
  if (entry != NameIndex::kNone) collectDeclarationsOf(entry, declarations);
}

void Stylesheet::collectDeclarationsOf(uint32_t entry,
                                       DeclarationRefs& declarations) const {
  declarations.clear();
  size_t count = 0;
  index.forEachRule(
      entry, [&](uint32_t rule) { count += ruleList[rule].declarationCount; });
  declarations.reserve(count);
  index.forEachRule(entry, [&](uint32_t rule) {
    for (const Declaration& declaration : ruleList[rule].declarations()) {
      declarations.push_back(&declaration);
    }
  });
}

void Stylesheet::collectWinners(uint32_t entry,
                                std::vector<ResolvedValue>& values) const {
  values.clear();
  // The last declaration of each property wins. Only the slots of declared
  // properties are read, so the table needs no clearing.
  std::array<const Declaration*, kPropertyCount> winners;
  PropertySet declared;
  index.forEachRule(entry, [&](uint32_t rule) {
    for (const Declaration& declaration : ruleList[rule].declarations()) {
      const PropertyId property = declaration.property();
      if (property >= 0 && property < kPropertyCount) {
        winners[static_cast<size_t>(property)] = &declaration;
        declared.insert(property);
        continue;
      }
      // Only a declaration built by hand carries an id outside the table.
      const auto same = std::find_if(values.begin(), values.end(),
                                     [&](const ResolvedValue& value) {
                                       return value.property == property;
                                     });
      if (same != values.end()) {
        same->value = declaration.value();
      } else {
        values.push_back({property, declaration.value()});
      }
    }
  });
  // The winners in ascending property order.
  declared.forEach([&](PropertyId property) {
    values.push_back(
        {property, winners[static_cast<size_t>(property)]->value()});
  });
}

bool Stylesheet::collectWinnerTexts(
    uint32_t entry, std::span<std::string_view, kPropertyCount> texts,
    PropertySet& declared) const {
  bool any = false;
  index.forEachRule(entry, [&](uint32_t rule) {
    const Rule& named = ruleList[rule];
    any |= named.declarationCount != 0;
    const Declaration* declaration = named.firstDeclaration;
    const Declaration* end = declaration + named.declarationCount;
    for (; declaration != end; ++declaration) {
      const PropertyId property = declaration->property();
      if (property < 0 || property >= kPropertyCount) continue;
      texts[static_cast<size_t>(property)] = declaration->value();
      declared.insert(property);
    }
  });
  return any;
}

void Stylesheet::mergeInto(ResolvedStyle& style, uint32_t entry) const {
  collectWinners(entry, mergeScratch);
  style.reserve(mergeScratch.size());
  // setValue keeps the entries in property order, the ones outside the
  // table included.
  for (const ResolvedValue& value : mergeScratch) {
    style.setValue(value.property, value.value);
  }
}

const ResolvedStyle& Stylesheet::resolve(std::string_view name) {
  return resolveEntry(nameEntryOf(name));
}

const ResolvedStyle& Stylesheet::resolveEntry(uint32_t entry) {
  if (index.style(entry) != NameIndex::kNone) {
    return resolvedStyles[index.style(entry)];
  }
  if (resolvedStyles.size() >= NameIndex::kNone) raiseResult(ResultUnexpected);
  // The style views the entry's text: a selector's, or the sheet's copy.
  ResolvedStyle& style = resolvedStyles.emplace_back(index.text(entry));
  mergeInto(style, entry);
  index.setStyle(entry, static_cast<uint32_t>(resolvedStyles.size() - 1));
  return style;
}
