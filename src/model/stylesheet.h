// The in-memory style sheet both directions pass through: rules of selectors
// and declarations, and the per-name merge of declarations.
#pragma once

#include <cassert>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keywords/keyword_types.h"
#include "keywords/property_set.h"
#include "model/declaration.h"
#include "model/name_index.h"
#include "model/selector.h"

// The reader's and the export's working lists, appended to a Stylesheet
// whole.
using SelectorList = std::vector<Selector>;
using DeclarationList = std::vector<Declaration>;
// Declarations borrowed from the rules of a Stylesheet.
using DeclarationRefs = std::vector<const Declaration*>;

class Stylesheet;

// A rule of a Stylesheet: ranges of the sheet's selectors and declarations.
// Valid as long as the sheet; the views it hands out, until the next rule
// is added.
class Rule {
 public:
  std::span<const Selector> selectors() const;
  std::span<const Declaration> declarations() const;

 private:
  friend class Stylesheet;
  Rule(const Stylesheet& sheet, uint32_t firstSelector, uint32_t selectorCount,
       const Declaration* firstDeclaration, uint32_t declarationCount)
      : sheet(&sheet),
        firstDeclaration(firstDeclaration),
        firstSelector(firstSelector),
        selectorCount(selectorCount),
        declarationCount(declarationCount) {}

  const Stylesheet* sheet;
  // In the sheet's DeclarationStore, which never moves what it holds.
  const Declaration* firstDeclaration;
  uint32_t firstSelector;
  uint32_t selectorCount;
  uint32_t declarationCount;
};

// The declarations of a sheet's rules in chunks that stay where they are,
// so that the store grows without copying what it holds and without
// taking one large block; each rule's declarations lie in one chunk.
class DeclarationStore {
 public:
  // Copies declarations into one chunk and returns where the copy starts
  // (null for none); it stays valid as long as the store.
  const Declaration* append(std::span<const Declaration> declarations);
  // Makes the next chunk that is started hold at least count declarations.
  void reserve(size_t count);
  size_t size() const { return declarationCount; }

 private:
  // Chunks double from a small first one up to this size: large enough to
  // be taken rarely, small enough to come from the heap's free memory
  // rather than from fresh pages. A reserve may make one chunk larger.
  static constexpr size_t kChunkDeclarations = 4096;

  // Each chunk is filled up to its capacity and never beyond, so its
  // elements never move.
  std::vector<std::vector<Declaration>> chunks;
  size_t nextChunkSize = 16;
  size_t declarationCount = 0;
};

// Copies of texts in a few large chunks, kept until the store goes or is
// cleared.
class TextStore {
 public:
  // A copy of text, valid as long as the store or until clear.
  std::string_view keep(std::string_view text);
  // Drops every text kept so far, and every view of one, but keeps the
  // chunk the last text went into for the texts that follow.
  void clear();

 private:
  static constexpr size_t kLargestChunkBytes = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> chunks;
  // The size of the latest chunk; the first has twice this.
  size_t chunkBytes = 128;
  char* next = nullptr;
  size_t bytesLeft = 0;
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
  // The name is viewed, not copied; it must outlive the style.
  explicit ResolvedStyle(std::string_view name) : styleName(name) {}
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

  std::string_view styleName;
  std::vector<ResolvedValue> entries;
};

// The rules of one style sheet in flat arrays: every rule is a range of the
// sheet's selectors and of its declarations, all plain values whose texts
// view the text the sheet was read from or the sheet's own copies.
class Stylesheet {
 public:
  Stylesheet() = default;
  Stylesheet(const Stylesheet&) = delete;
  Stylesheet& operator=(const Stylesheet&) = delete;

  // Appends a rule of selectors and declarations, in their order. Their
  // texts are not copied: they must stay alive and unchanged as long as the
  // sheet (keepText makes such copies).
  void addRule(std::span<const Selector> selectors,
               std::span<const Declaration> declarations);
  // Makes room for the rules of a text of textBytes bytes written about as
  // densely as the dense end of widely used sheets, so that reading one
  // grows no array step by step; a denser text still grows them as needed.
  void reserveForText(size_t textBytes);
  // A copy of text that lives as long as the sheet.
  std::string_view keepText(std::string_view text) { return texts.keep(text); }
  const std::vector<Rule>& rules() const { return ruleList; }
  bool isEmpty() const { return ruleList.empty(); }

  // Every declaration of every rule that applies to name, in rule order then
  // declaration order. The pointers live as long as this Stylesheet, or
  // until a rule is added.
  DeclarationRefs collectDeclarations(std::string_view name) const;
  // The same into declarations, replacing what it held; its capacity is
  // kept, so a caller that collects for many names can reuse one list.
  void collectDeclarations(std::string_view name,
                           DeclarationRefs& declarations) const;
  // The merge for name, computed at its first request and cached; rules added
  // later do not change it. Lives as long as this Stylesheet.
  const ResolvedStyle& resolve(std::string_view name);

  // Names by number: every distinct selector text has one entry, numbered
  // from 0 below nameCount(), and a name asked for that no selector carries
  // gets one too. A reader of many names finds each entry once and then
  // works with the number, without hashing the text again.
  static constexpr uint32_t kNoName = NameIndex::kNone;
  // The entry of the text of selector, which must be one of this sheet's.
  uint32_t nameOf(const Selector& selector) const {
    indexNewRules();
    const auto position = static_cast<size_t>(&selector - selectorArray.data());
    assert(position < selectorEntries.size() && "a selector of this sheet");
    return selectorEntries[position];
  }
  // Starts loading the text and the entry of the selector at position
  // among all the rules' selectors in order, for a reader that walks them
  // in that order and asks a few places ahead. Changes nothing.
  void prefetchName(size_t position) const;
  // Whether the entry's text is plain ASCII, as isPlainAscii tells; the
  // entry must be below nameCount().
  bool isPlainAsciiName(uint32_t entry) const {
    indexNewRules();
    return index.isPlainAscii(entry);
  }
  // The entry of name, or kNoName.
  uint32_t findName(std::string_view name) const;
  // The entry of name, added when it has none.
  uint32_t nameEntryOf(std::string_view name);
  size_t nameCount() const;
  // The bytes of all names' texts together.
  uint64_t nameTextBytes() const;
  // The text of the entry, which must be below nameCount().
  std::string_view nameText(uint32_t entry) const;
  // resolve and collectDeclarations of the entry's name.
  const ResolvedStyle& resolveEntry(uint32_t entry);
  // The merge of the entry's name as resolveEntry makes it, into values,
  // without keeping it: for a reader that asks each name once. The values
  // in the table come in ascending property order, after any that a
  // declaration made by hand gave an id outside it.
  void collectWinners(uint32_t entry, std::vector<ResolvedValue>& values) const;
  // The same merge for a reader that looks texts up by property: sets
  // texts[property] to the winning value of each property of the table
  // that the name declares and adds the property to declared, leaving the
  // other slots as they are. Returns whether the name has any declaration,
  // one with an id outside the table included.
  bool collectWinnerTexts(uint32_t entry,
                          std::span<std::string_view, kPropertyCount> texts,
                          PropertySet& declared) const;
  void collectDeclarationsOf(uint32_t entry,
                             DeclarationRefs& declarations) const;

 private:
  friend class Rule;

  // Brings the name index up to date with the rules added since the last
  // lookup. A sheet is filled first and read afterwards, so the index is
  // built in one go when reading starts, and never for a sheet that is only
  // walked (as on export).
  void indexNewRules() const {
    if (indexedRuleCount != ruleList.size()) indexRules();
  }
  void indexRules() const;
  // The merge of the rules the index lists for entry.
  void mergeInto(ResolvedStyle& style, uint32_t entry) const;

  std::vector<Selector> selectorArray;
  DeclarationStore declarationStore;
  std::vector<Rule> ruleList;
  TextStore texts;
  // Owned merges in the order they were made; the index refers to them by
  // position. A deque keeps them in place as it grows.
  std::deque<ResolvedStyle> resolvedStyles;
  // Views into the selectors' texts and the merges' names, which stay put
  // while the sheet lives. The index is a cache of the rule list, so const
  // lookups may bring it up to date.
  mutable NameIndex index;
  mutable size_t indexedRuleCount = 0;
  // The entry of each indexed selector, in the order of selectorArray.
  mutable std::vector<uint32_t> selectorEntries;
  // The working list of mergeInto.
  mutable std::vector<ResolvedValue> mergeScratch;
};
