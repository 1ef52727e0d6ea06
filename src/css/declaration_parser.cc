// Declaration blocks: the character filter, the routing of shorthands and
// the validated append of longhands.
#include "css/declaration_parser.h"

#include "base/ascii.h"
#include "base/findings.h"
#include "base/text_characters.h"
#include "css/byte_class.h"
#include "css/value_tests.h"
#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "model/model_factory.h"
#include "values/text.h"

namespace {

constexpr ByteClass kNameChar =
    makeByteClass({{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}, "-*");

// The bytes a value keeps, and the space. Bytes from 0x80 up are text in
// the code page (a font name, say) and are kept like letters.
constexpr ByteClass kValueOrSpace = makeByteClass(
    {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}, {0x80, 0xFF}, {'\'', ')'}, {',', '/'}},
    " \"#%");

}  // namespace

DeclarationParser::DeclarationParser() : shorthands(*this) {}

bool DeclarationParser::parseDeclarationBlock(std::string_view block,
                                              const ParseTexts& blockTexts) {
  beginBlock(blockTexts);
  appendBlockBytes(block.data(), block.size());
  return finishBlock();
}

void DeclarationParser::beginBlock(const ParseTexts& blockTexts) {
  pending.clear();
  texts = &blockTexts;
  pendingName.clear();
  pendingValue.clear();
  inValue = false;
  blockEmpty = true;
}

void DeclarationParser::appendBlockBytes(const char* bytes, size_t count) {
  if (codePageHasLeadBytes()) {
    appendBytes<false, true>(bytes, count);
  } else {
    appendBytes<false, false>(bytes, count);
  }
}

void DeclarationParser::appendTextBytes(const char* bytes, size_t count) {
  if (codePageHasLeadBytes()) {
    appendBytes<true, true>(bytes, count);
  } else {
    appendBytes<true, false>(bytes, count);
  }
}

// A ';' ends a declaration wherever it stands, inside quotes too; the end of
// the block ends the last one (finishBlock). Names and values are taken a
// run at a time; no run holds ':', ';' or a control character, unless as
// the second byte of a character.
template <bool dropControls, bool pairs>
void DeclarationParser::appendBytes(const char* bytes, size_t count) {
  if (count == 0) return;
  const std::string_view block(bytes, count);
  if (blockEmpty) {
    // Control characters that are dropped leave a block empty.
    blockEmpty = dropControls && memberRunEnd<kControlChars>(block, 0) == count;
  }
  blockBytesEnd = bytes + count;
  size_t position = 0;
  while (position < count) {
    if (inValue) {
      // The spaces that lead a value are dropped; after them the value's
      // bytes and its spaces go in as one piece.
      size_t start = position;
      if (pendingValue.empty()) {
        while (start < count && block[start] == ' ') ++start;
      }
      // A lead byte is kept, and so is the byte after it, whatever it is.
      const auto valueRunEnd = [&](size_t from) {
        return memberRunEnd<kValueOrSpace>(block, from);
      };
      const size_t end = pairs ? wholeCharacterEnd(block, start, valueRunEnd)
                               : valueRunEnd(start);
      pendingValue.append(bytes + start, end - start);
      position = end;
    } else {
      // The spaces before a name, as a block is indented, are dropped
      // without a search each.
      if (pendingName.empty()) {
        while (position < count && block[position] == ' ') ++position;
        if (position == count) break;
      }
      const size_t end = memberRunEnd<kNameChar>(block, position);
      if (end > position) {
        if (pendingName.empty()) declarationStart = bytes + position;
        pendingName.append(bytes + position, end - position);
        position = end;
      }
    }
    if (position == count) break;
    const char c = block[position];
    // A two-byte character in a name is dropped whole.
    position += pairs ? characterBytesAt(block, position) : 1;
    if (c == ':') {
      inValue = true;
    } else if (c == ';') {
      endDeclaration(bytes + position - 1);
    } else if (!dropControls && inValue && isSpaceChar(c) &&
               !pendingValue.empty()) {
      // Other space characters become a space, which the block does not
      // hold there.
      pendingValue.appendOther(' ');
    }
  }
}

template void DeclarationParser::appendBytes<true, false>(const char*, size_t);
template void DeclarationParser::appendBytes<true, true>(const char*, size_t);

bool DeclarationParser::finishBlock() {
  if (blockEmpty) return false;
  endDeclaration(blockBytesEnd);
  return true;
}

void DeclarationParser::endDeclaration(const char* stop) {
  inValue = false;
  if (!pendingName.empty() && !pendingValue.empty()) {
    const size_t countBefore = pending.size();
    addDeclaration(pending, pendingName.view(), pendingValue.view());
    if (sink != nullptr) {
      if (pending.size() == countBefore) reportDropped(stop);
      // Where the declarations it gave were written, for the import.
      const SourceSpan span = declarationSpan(stop);
      for (size_t added = countBefore; added < pending.size(); ++added) {
        const std::string_view value = pending[added].value();
        if (!value.empty()) sink->placeValue(value.data(), span);
      }
    }
  } else if (sink != nullptr && !pendingName.empty()) {
    reportDropped(stop);
  }
  pendingName.clear();
  pendingValue.clear();
}

void DeclarationParser::addDeclaration(DeclarationList& list,
                                       std::string_view name,
                                       std::string_view value) {
  const PropertyId property = propertyIdOf(name);
  switch (property) {
    case kNoProperty:
      return;
    case prop::kBackground:
      return shorthands.expandBackground(list, value);
    case prop::kBorder:
      return shorthands.expandBorder(list, value);
    case prop::kBorderTop:
      return shorthands.expandBorderSide(list, BorderSide::Top, value);
    case prop::kBorderRight:
      return shorthands.expandBorderSide(list, BorderSide::Right, value);
    case prop::kBorderBottom:
      return shorthands.expandBorderSide(list, BorderSide::Bottom, value);
    case prop::kBorderLeft:
      return shorthands.expandBorderSide(list, BorderSide::Left, value);
    case prop::kBorderColor:
      return shorthands.expandBoxSides(list, kBorderColorSides, value);
    case prop::kBorderStyle:
      return shorthands.expandBoxSides(list, kBorderStyleSides, value);
    case prop::kBorderWidth:
      return shorthands.expandBoxSides(list, kBorderWidthSides, value);
    case prop::kFont:
      return shorthands.expandFont(list, value);
    case prop::kFontFamily:
      return shorthands.addFontFamily(list, value);
    case prop::kListStyle:
      return shorthands.expandListStyle(list, value);
    case prop::kMargin:
      return shorthands.expandBoxSides(list, kMarginSides, value);
    case prop::kPadding:
      return shorthands.expandBoxSides(list, kPaddingSides, value);
    case prop::kTextDecoration:
      return shorthands.expandTextDecoration(list, value);
    default:
      return addLonghand(list, property, value);
  }
}

void DeclarationParser::addLonghand(DeclarationList& list, PropertyId property,
                                    std::string_view value) {
  // Trimmed once for both halves.
  const std::string_view trimmed = trimRightView(value);
  if (acceptsTrimmed(property, trimmed)) {
    appendTrimmed(list, property, trimmed);
  }
}

bool DeclarationParser::acceptsValue(PropertyId property,
                                     std::string_view value) {
  return acceptsTrimmed(property, trimRightView(value));
}

void DeclarationParser::appendLonghand(DeclarationList& list,
                                       PropertyId property,
                                       std::string_view value) {
  appendTrimmed(list, property, trimRightView(value));
}

bool DeclarationParser::acceptsTrimmed(PropertyId property,
                                       std::string_view trimmed) {
  return isValidValue(property, trimmed);
}

void DeclarationParser::appendTrimmed(DeclarationList& list,
                                      PropertyId property,
                                      std::string_view trimmed) {
  // Only the unquoted text is kept, and copied only when it is no part of
  // the source.
  if (auto declaration = makeDeclaration(property, trimmed)) {
    list.emplace_back(property, texts->keep(declaration->value()));
  }
}

void DeclarationParser::reportDropped(const char* stop) const {
  const std::string_view name = pendingName.view();
  const std::string_view value = trimRightView(pendingValue.view());
  Finding finding;
  finding.kind = FindingKind::DeclarationDropped;
  // The name's first byte lies in the source; the name itself may not be
  // its copy (a byte dropped inside it), so the span is found in the
  // source.
  const SourceSpan span = declarationSpan(stop);
  finding.offset = span.offset;
  finding.endOffset = span.end;
  finding.text.assign(name);
  finding.text += ": ";
  finding.text += value;
  finding.message = "declaration dropped: ";
  if (propertyIdOf(name) == kNoProperty) {
    finding.message += "unknown property '" + std::string(name) + "'";
  } else if (value.empty()) {
    finding.message += "no value for " + std::string(name);
  } else {
    finding.message +=
        "'" + std::string(value) + "' is no value for " + std::string(name);
  }
  sink->report(std::move(finding));
}

SourceSpan DeclarationParser::declarationSpan(const char* stop) const {
  const size_t offset =
      offsetInSource(sourceText, std::string_view(declarationStart, 1));
  if (offset == kNoOffset) return {};
  // A stop outside the source, or before the start, leaves the name's
  // first byte alone.
  const size_t stopOffset =
      stop == nullptr ? kNoOffset
                      : offsetInSource(sourceText, std::string_view(stop, 0));
  if (stopOffset == kNoOffset || stopOffset <= offset) {
    return {offset, offset + 1};
  }
  size_t end = stopOffset;
  while (end > offset + 1 && isSpaceChar(sourceText[end - 1])) --end;
  return {offset, end};
}
