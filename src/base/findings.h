// What the reader and the import can say about a style sheet: a finding for
// everything they drop, change or make. The library's own entry points pass
// no sink, and then nothing is reported and nothing is spent on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
  // and the new value.
  ValueChanged,
  // A later declaration of a name replaces an earlier one: offset is the
  // later, relatedOffset the earlier.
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

struct Finding {
  FindingKind kind = FindingKind::RecordMade;
  // Byte offsets into the 8-bit text the reader read; kNoOffset when none.
  size_t offset = kNoOffset;
  size_t relatedOffset = kNoOffset;
  // One line of explanation, such as "unknown property 'colr'".
  std::string message;
  // The text concerned, as the reader saw it.
  std::string text;
  size_t count = 0;
  // The record affected: its 1-based index in the result and its name, or
  // 0 and empty when there is none.
  uint32_t recordIndex = 0;
  std::string recordName;
};

// Takes findings as the reader and the import make them, in text order for
// the reader and in record order for the import.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  virtual void report(Finding finding) = 0;
};
