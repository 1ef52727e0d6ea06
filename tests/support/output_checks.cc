// Structural checks of import result blocks and export text.
#include "support/output_checks.h"

#include <cstring>
#include <set>
#include <unordered_set>
#include <vector>

#include "base/text_characters.h"
#include "css_filter.h"
#include "host/attribute_entries.h"
#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"

namespace {

constexpr size_t kHeaderSize = sizeof(ImportResultHeader);
constexpr size_t kRecordSize = sizeof(StyleRecord);
constexpr size_t kEntryHeadSize = sizeof(AttributeEntry);

// Copies the bytes instead of casting the pointer, since a 17-byte entry can leave what follows it
// at an odd offset. The caller must already have checked that four bytes lie at offset.
uint32_t readU32(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

uint16_t readU16(std::span<const uint8_t> bytes, size_t offset) {
  uint16_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

template <size_t N>
bool isZero(const uint8_t (&bytes)[N]) {
  for (uint8_t byte : bytes) {
    if (byte != 0) return false;
  }
  return true;
}

// The first c at or after pos (a character's first byte) that is a
// character of its own, not the second byte of a two-byte character of the
// active code page.
size_t findCharacter(std::string_view text, size_t pos, char c) {
  while (pos < text.size()) {
    if (text[pos] == c) return pos;
    pos += characterBytesAt(text, pos);
  }
  return std::string_view::npos;
}

std::string at(size_t offset, const std::string& what) {
  return "at byte " + std::to_string(offset) + ": " + what;
}

// The fields that an import result leaves zero.
bool reservedBytesAreZero(const StyleRecord& record) {
  // Each field is listed by hand, so a reserved field added to StyleRecord goes unchecked until it
  // joins this chain.
  return isZero(record.reserved1) && isZero(record.reserved2) &&
         isZero(record.reserved3) && isZero(record.reserved4) &&
         isZero(record.reserved5) && isZero(record.reserved6) &&
         isZero(record.reserved7) && isZero(record.reserved8) &&
         isZero(record.reserved9) && isZero(record.reserved10) &&
         isZero(record.reserved11);
}

// The entries from offset to recordEnd.
std::string entriesFault(std::span<const uint8_t> block, size_t offset,
                         size_t recordEnd) {
  while (offset < recordEnd) {
    if (recordEnd - offset < kEntryHeadSize) {
      return at(offset, "attribute entry head runs past its record");
    }
    AttributeEntry entry;
    std::memcpy(&entry, block.data() + offset, sizeof entry);
    if (attributeEntryFormOf(entry) == AttributeEntryForm::Other) {
      return at(offset, "attribute entry of size " +
                            std::to_string(entry.attrSize) + " has id " +
                            std::to_string(entry.attrId) + " and payload " +
                            std::to_string(entry.payloadType));
    }
    if (entry.attrSize > recordEnd - offset) {
      return at(offset, "attribute entry runs past its record");
    }
    offset += entry.attrSize;
  }
  return {};
}

// A memoised match of export text against the rule layout. Only a quoted
// font name can contain the bytes that end a declaration, so only there are
// several readings tried; each (position, place) pair fails once at most.
class CssTextMatcher {
 public:
  // Keeps only a view, so the text must outlive the matcher.
  explicit CssTextMatcher(std::string_view text) : text(text) {}

  std::string fault() {
    // When several font name readings fail, the message comes from the one that got furthest into
    // the text, which is not necessarily the last one tried.
    if (matchRules(0)) return {};
    return at(furthest, furthestWhat);
  }

 private:
  // Rules from pos to the end of the text.
  bool matchRules(size_t pos) {
    while (pos < text.size()) {
      if (failedRules.count(pos) != 0) return false;
      const size_t brace = findCharacter(text, pos, '{');
      if (brace == std::string_view::npos || brace < pos + 2 ||
          text[brace - 1] != ' ') {
        return failRule(pos, "expected a selector and \" {\"");
      }
      const std::string_view selector = text.substr(pos, brace - 1 - pos);
      for (const char bad : {'}', '\0'}) {
        const size_t where = findCharacter(selector, 0, bad);
        if (where != std::string_view::npos) {
          return failRule(pos + where, "selector holds a brace or a NUL");
        }
      }
      // At least one declaration, then more or the rule's end.
      size_t next = 0;
      if (!matchDeclarations(brace + 1, &next, true)) {
        failedRules.insert(pos);
        return false;
      }
      pos = next;
    }
    return true;
  }

  // Declarations from pos, then "\r\n}\r\n" and the rules after it; *end is
  // where the following rule starts when no other reading was needed. first
  // says that pos is just after the rule's " {", where a declaration must
  // follow; elsewhere the rule may end.
  bool matchDeclarations(size_t pos, size_t* end, bool first) {
    for (;;) {
      // The closing sequence is five bytes long, hence the step of 5 that puts *end on the next
      // selector or on the text's end.
      if (!first && text.substr(pos).starts_with("\r\n}\r\n")) {
        *end = pos + 5;
        return true;
      }
      first = false;
      if (!text.substr(pos).starts_with("\r\n\t")) {
        return fail(pos, "expected \"\\r\\n\\t\" or the rule's end");
      }
      pos += 3;
      const size_t colon = text.find(':', pos);
      if (colon == std::string_view::npos) return fail(pos, "no ':'");
      const std::string_view property = text.substr(pos, colon - pos);
      const PropertyId id = propertyIdOf(property);
      // Comparing with the table's own spelling refuses "Color" even if the lookup should find an
      // id for it.
      if (id == kNoProperty || propertyNameOf(id) != property) {
        return fail(pos, "unknown property \"" + std::string(property) + "\"");
      }
      pos = colon + 1;
      if (!text.substr(pos).starts_with(" ")) return fail(pos, "no blank");
      pos += 1;
      if (id == prop::kFontFamily) {
        const std::vector<size_t> tails = fontNameTails(pos);
        if (tails.empty()) {
          return fail(pos, "no quoted font name of at most 32 bytes and ';'");
        }
        // With one reading the match goes on here; with several each is
        // tried with everything after it.
        if (tails.size() == 1) {
          // Looping instead of recursing keeps the stack flat for ordinary sheets; only an
          // ambiguous font name adds a call level.
          pos = tails.front();
          continue;
        }
        // For 'a';b'; the tails lie after 'a'; and after b';. The first reading then meets b where
        // a line break must stand and fails, so the second is tried.
        for (size_t tail : tails) {
          if (failedTails.count(tail) != 0) continue;
          size_t ruleEnd = 0;
          if (matchDeclarations(tail, &ruleEnd, false) && matchRules(ruleEnd)) {
            *end = text.size();
            return true;
          }
          // Whether a tail matches depends only on its position, as first is false for each of
          // them, so a failure here holds for every other way of reaching the same tail.
          failedTails.insert(tail);
        }
        // Needs no message of its own, because the failed readings have recorded theirs through
        // fail.
        return false;
      }
      const size_t semicolon = text.find(';', pos);
      if (semicolon == std::string_view::npos || semicolon == pos) {
        return fail(pos, "empty or unterminated value");
      }
      const std::string_view value = text.substr(pos, semicolon - pos);
      const size_t bad = value.find_first_of(std::string_view("\r\n{}\0", 5));
      if (bad != std::string_view::npos) {
        return fail(pos + bad, "value holds a line break, brace or NUL");
      }
      pos = semicolon + 1;
    }
  }

  // Where the declaration can end after a quoted font name of at most 32
  // bytes at pos (empty when the name was nothing but quotes): each
  // position just after a "';".
  std::vector<size_t> fontNameTails(size_t pos) const {
    constexpr size_t kMaxFontNameBytes = 32;
    std::vector<size_t> tails;
    if (!text.substr(pos).starts_with("'")) return tails;
    const size_t nameStart = pos + 1;
    // Both bounds count: length 0 accepts '' and length 32 accepts a name that fills the limit,
    // while a closing quote after 33 bytes is never looked at.
    for (size_t length = 0; length <= kMaxFontNameBytes; ++length) {
      const size_t close = nameStart + length;
      if (close + 1 >= text.size()) break;
      // A NUL just before this closing position would be part of this name and of every longer
      // one, so the search ends.
      if (length > 0 && text[close - 1] == '\0') break;
      if (text[close] == '\'' && text[close + 1] == ';') {
        tails.push_back(close + 2);
      }
    }
    return tails;
  }

  bool fail(size_t pos, const std::string& what) {
    // On a tie the later message wins, which also lets a first failure at position 0 replace the
    // initial empty text.
    if (pos >= furthest) {
      furthest = pos;
      furthestWhat = what;
    }
    return false;
  }
  bool failRule(size_t pos, const std::string& what) {
    failedRules.insert(pos);
    return fail(pos, what);
  }

  std::string_view text;
  std::unordered_set<size_t> failedRules;
  std::unordered_set<size_t> failedTails;
  size_t furthest = 0;
  std::string furthestWhat;
};

}  // namespace

std::string importBlockFault(std::span<const uint8_t> block) {
  // Must come first: the reads at 0, 4 and 8 rely on the whole header being there.
  if (block.size() < kHeaderSize) return "block smaller than its header";
  const uint32_t blockSize = readU32(block, 0);
  if (blockSize != block.size()) {
    return "blockSize " + std::to_string(blockSize) + " but the block has " +
           std::to_string(block.size()) + " bytes";
  }
  if (readU32(block, 4) != kHeaderSize) return "firstRecordOffset is not 12";
  const uint32_t recordCount = readU32(block, 8);

  std::set<std::u16string> names;
  size_t offset = kHeaderSize;
  for (uint32_t index = 0; index < recordCount; ++index) {
    const std::string where = "record " + std::to_string(index) + " ";
    if (block.size() - offset < kRecordSize) {
      return at(offset, where + "runs past the block");
    }
    StyleRecord record;
    std::memcpy(&record, block.data() + offset, sizeof record);
    // Compares with the bytes left instead of adding entrySize to offset, a sum that could wrap
    // where size_t has 32 bits. It also keeps offset within the block, which the subtraction for
    // the next record needs.
    if (record.entrySize > block.size() - offset) {
      return at(offset, where + "entrySize runs past the block");
    }
    // Together with the entrySize check this keeps every name unit read below inside the block.
    // The smallest nameSize, 2, is an empty name with just its NUL.
    if (record.nameSize < 2 || record.nameSize % 2 != 0 ||
        record.entrySize < kRecordSize + record.nameSize) {
      return at(offset, where + "nameSize " + std::to_string(record.nameSize) +
                            " with entrySize " +
                            std::to_string(record.entrySize));
    }
    if (record.styleKind > 2) {
      return at(offset,
                where + "styleKind " + std::to_string(record.styleKind));
    }
    if (!reservedBytesAreZero(record)) {
      return at(offset, where + "reserved bytes are not zero");
    }
    std::u16string name;
    const size_t nameUnits = record.nameSize / 2;
    for (size_t unit = 0; unit < nameUnits; ++unit) {
      const char16_t value = readU16(block, offset + kRecordSize + 2 * unit);
      const bool last = unit + 1 == nameUnits;
      // Catches both faults at once: a NUL before the last unit, and a last unit that is not NUL.
      // For "p" with nameSize 4 the units are p and 0, and only p goes into name.
      if ((value == 0) != last) {
        return at(offset + kRecordSize + 2 * unit,
                  where + "name is not ended by its only NUL");
      }
      if (!last) name.push_back(value);
    }
    // Names are compared unit by unit, so "P" and "p" count as different.
    if (!names.insert(name).second) {
      return at(offset, where + "repeats the name of an earlier record");
    }
    const size_t recordEnd = offset + record.entrySize;
    std::string fault =
        entriesFault(block, offset + kRecordSize + record.nameSize, recordEnd);
    if (!fault.empty()) return where + fault;
    offset = recordEnd;
  }
  // Reached when recordCount is too small for the block; a count that is too large already fails
  // at the record that no longer fits.
  if (offset != block.size()) {
    return at(offset, "bytes after the last of " + std::to_string(recordCount) +
                          " records");
  }
  return {};
}

std::string cssTextFault(std::string_view text) {
  return CssTextMatcher(text).fault();
}
