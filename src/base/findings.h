// What the reader and the import can say about a style sheet: a finding for
// everything they drop, change or make. The library's own entry points pass
// no sink, and then nothing is reported and nothing is spent on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The fixed list of kinds. Each names what the import did with a piece of
// the text; the comments say what the finding's texts hold.
enum class FindingKind : uint8_t {
  // An at-rule with its block: text is its prelude, count the rules inside.
  AtRuleSkipped,
  // A prelude or selector that gives no rule: text is what was dropped,
  // detail the reason.
  SelectorDropped,
  // A declaration that does not enter its rule: text is the declaration,
  // detail "unknown property" or the property whose value was refused.
  DeclarationDropped,
  // A value the import clamped, rounded or mapped: detail holds the old
  // and the new value, keptValue the new one as CSS.
  ValueChanged,
  // A later declaration of a name replaces an earlier one: offset is the
  // later, relatedOffset the earlier, selectorOffset the selector whose
  // record it is.
  RuleOverridden,
  // A selector that makes no record: detail says why.
  NoRecord,
  // A record was made: recordIndex and recordName tell which.
  RecordMade,
};

inline constexpr size_t kFindingKindCount = 7;

// The kind's name as the tools print it, such as "at-rule-skipped".
constexpr std::string_view findingKindName(FindingKind kind) {
  constexpr std::string_view kNames[kFindingKindCount] = {
      "at-rule-skipped", "selector-dropped", "declaration-dropped",
      "value-changed",   "rule-overridden",  "no-record",
      "record-made"};
  return kNames[static_cast<size_t>(kind)];
}

inline constexpr size_t kNoOffset = static_cast<size_t>(-1);

// Where text starts in source when it is a view into it; else kNoOffset.
inline size_t offsetInSource(std::string_view source, std::string_view text) {
  const std::less_equal<const char*> notAfter;
  if (text.data() == nullptr || source.data() == nullptr ||
      !notAfter(source.data(), text.data()) ||
      !notAfter(text.data() + text.size(), source.data() + source.size())) {
    return kNoOffset;
  }
  return static_cast<size_t>(text.data() - source.data());
}

// A stretch of the text the reader read: the offset of its first byte and
// the offset just past its last, kNoOffset for both when it has no place.
struct SourceSpan {
  size_t offset = kNoOffset;
  size_t end = kNoOffset;
};

struct Finding {
  FindingKind kind = FindingKind::RecordMade;
  // Byte offsets into the 8-bit text the reader read; kNoOffset when none.
  // Each end is just past the last byte of the piece its offset starts.
  size_t offset = kNoOffset;
  size_t endOffset = kNoOffset;
  size_t relatedOffset = kNoOffset;
  size_t relatedEndOffset = kNoOffset;
  // The selector member a finding about a declaration concerns.
  size_t selectorOffset = kNoOffset;
  size_t selectorEndOffset = kNoOffset;
  // One line of explanation, such as "unknown property 'colr'".
  std::string message;
  // The text concerned, as the reader saw it.
  std::string text;
  size_t count = 0;
  // The record affected: its 1-based index in the result and its name, or
  // 0 and empty when there is none.
  uint32_t recordIndex = 0;
  std::string recordName;
  // For a changed value: the value the record keeps, written as CSS.
  std::string keptValue;
};

// Takes findings as the reader and the import make them, in text order for
// the reader and in record order for the import. It also remembers where
// the declarations and selectors the reader kept were written, so that the
// import can place what it finds about them: the reader copies a text it
// tidies, and such a copy no longer tells where it came from.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  virtual void report(Finding finding) = 0;

  // The declaration whose value text starts at value was written at span.
  void placeValue(const char* value, SourceSpan span) {
    valuePlaces.emplace(value, span);
  }
  // Where the declaration of a value text was written: the value itself
  // when it is a view of source, else the span given to placeValue, else
  // no place.
  SourceSpan placeOfValue(std::string_view source,
                          std::string_view value) const {
    const size_t offset = offsetInSource(source, value);
    if (offset != kNoOffset) return {offset, offset + value.size()};
    const auto found = valuePlaces.find(value.data());
    return found == valuePlaces.end() ? SourceSpan() : found->second;
  }

  // The next selector of the sheet, in rule order and then in the order of
  // each rule's selectors, was written at span.
  void placeSelector(SourceSpan span) { selectorPlaces.push_back(span); }
  // Where the selector at position in that order was written; no place
  // past the selectors placed.
  SourceSpan placeOfSelector(size_t position) const {
    return position < selectorPlaces.size() ? selectorPlaces[position]
                                            : SourceSpan();
  }

 private:
  std::unordered_map<const char*, SourceSpan> valuePlaces;
  std::vector<SourceSpan> selectorPlaces;
};
