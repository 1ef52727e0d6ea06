// A small cutter of CSS text into top-level rules. It reads as a browser
// does, not as the filter's reader does: the page puts what a browser makes
// of the source beside what the filter made of it. It steps by character:
// in a double-byte code page the second byte of a character may be '{',
// '}', a backslash or a bracket, and is none of them.
#include "author/source_rules.h"

#include <utility>

#include "base/ascii.h"
#include "base/text_characters.h"
#include "css/selector_parser.h"

namespace {

class Cutter {
 public:
  explicit Cutter(std::string_view text) : text(text) {}

  SourceSheet cut() {
    SourceSheet sheet;
    while (true) {
      skipBetweenRules();
      if (atEnd()) break;
      if (text[cursor] == '@') {
        skipAtRule();
        ++sheet.atRuleCount;
        continue;
      }
      const size_t preludeStart = cursor;
      if (!moveToOpeningBrace()) break;
      const std::string_view prelude =
          text.substr(preludeStart, cursor - preludeStart);
      ++cursor;
      const size_t blockStart = cursor;
      // The cursor ends past the '}' but blockEnd does not: for "p{a:b}" the block starts at 2 and
      // ends at 5, giving "a:b", and the cursor is at 6.
      const size_t blockEnd = skipBlockBody();
      sheet.rules.push_back(
          {prelude, text.substr(blockStart, blockEnd - blockStart)});
    }
    return sheet;
  }

 private:
  bool atEnd() const { return cursor >= text.size(); }
  // Moves past the character at the cursor.
  void step() { cursor += characterBytesAt(text, cursor); }
  bool startsWith(std::string_view prefix) const {
    return text.substr(cursor, prefix.size()) == prefix;
  }

  // Moves past a comment at the cursor, if there is one.
  bool skipComment() {
    if (!startsWith("/*")) return false;
    const size_t end = text.find("*/", cursor + 2);
    cursor = end == std::string_view::npos ? text.size() : end + 2;
    return true;
  }

  // Moves past a string at the cursor; an unescaped line break ends it.
  bool skipString() {
    const char quote = text[cursor];
    if (quote != '"' && quote != '\'') return false;
    ++cursor;
    while (!atEnd()) {
      const char c = text[cursor];
      step();
      if (c == quote || c == '\n') break;
      if (c == '\\' && !atEnd()) step();
    }
    return true;
  }

  void skipBetweenRules() {
    while (!atEnd()) {
      if (isCssSpaceChar(text[cursor])) {
        ++cursor;
      } else if (startsWith("<!--")) {
        cursor += 4;
      } else if (startsWith("-->")) {
        cursor += 3;
      } else if (!skipComment()) {
        return;
      }
    }
  }

  // Leaves the cursor on the '{' that opens the block; false at the end.
  bool moveToOpeningBrace() {
    while (!atEnd()) {
      if (skipComment() || skipString()) continue;
      if (text[cursor] == '{') return true;
      if (text[cursor] == '\\' && cursor + 1 < text.size()) ++cursor;
      step();
    }
    return false;
  }

  // From just inside a '{' to just past its matching '}'; returns where the
  // body ends (the '}' itself, or the end of the text).
  size_t skipBlockBody() {
    size_t depth = 1;
    while (!atEnd()) {
      if (skipComment() || skipString()) continue;
      const char c = text[cursor];
      if (c == '\\' && cursor + 1 < text.size()) {
        ++cursor;
        step();
        continue;
      }
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) return cursor++;
      step();
    }
    return cursor;
  }

  void skipAtRule() {
    while (!atEnd()) {
      if (skipComment() || skipString()) continue;
      const char c = text[cursor];
      step();
      if (c == ';') return;
      if (c == '{') {
        skipBlockBody();
        return;
      }
    }
  }

  std::string_view text;
  size_t cursor = 0;
};

bool isControlOrSpace(char c) { return isControlChar(c) || c == ' '; }

}  // namespace

SourceSheet splitSourceRules(std::string_view text) {
  return Cutter(text).cut();
}

std::vector<std::string> selectorNamesOf(std::string_view prelude) {
  std::vector<std::string> names;
  std::string member;
  const auto finishMember = [&]() {
    if (member.empty()) return;
    normalizeSelector(member);
    names.push_back(std::move(member));
    member.clear();
  };
  const auto isStop = [](char c) {
    return c == ',' || c == '/' || isControlChar(c);
  };
  for (size_t at = 0; at < prelude.size(); ++at) {
    // The bytes up to the next comma, slash or control character go into
    // the member at once.
    size_t end = at;
    while (end < prelude.size() && !isStop(prelude[end])) ++end;
    member.append(prelude.data() + at, end - at);
    at = end;
    if (at == prelude.size()) break;
    if (prelude.substr(at, 2) == "/*") {
      const size_t commentEnd = prelude.find("*/", at + 2);
      if (commentEnd == std::string_view::npos) break;
      at = commentEnd + 1;
      continue;
    }
    const char c = prelude[at];
    if (c == ',') {
      finishMember();
    } else if (!isControlChar(c)) {
      member.push_back(c);
    }
  }
  finishMember();
  return names;
}

std::vector<std::string_view> declarationViewsOf(std::string_view block) {
  std::vector<std::string_view> declarations;
  size_t start = 0;
  const auto finish = [&](size_t end) {
    std::string_view text = block.substr(start, end - start);
    while (!text.empty() && isControlOrSpace(text.front())) {
      text.remove_prefix(1);
    }
    while (!text.empty() && isControlOrSpace(text.back())) {
      text.remove_suffix(1);
    }
    if (!text.empty()) declarations.push_back(text);
    start = end + 1;
  };
  size_t brackets = 0;
  char quote = 0;
  for (size_t at = 0; at < block.size(); ++at) {
    const char c = block[at];
    // A two-byte character is neither a delimiter nor an escape.
    if (characterBytesAt(block, at) == 2) {
      ++at;
      continue;
    }
    if (quote != 0) {
      if (c == '\\' && at + 1 < block.size()) {
        at += characterBytesAt(block, at + 1);
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == ';' && brackets == 0) {
      finish(at);
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++brackets;
    } else if ((c == ')' || c == ']') && brackets > 0) {
      --brackets;
    }
  }
  finish(block.size());
  return declarations;
}

std::vector<std::string> declarationsOf(std::string_view block) {
  std::vector<std::string> declarations;
  for (const std::string_view view : declarationViewsOf(block)) {
    std::string& text = declarations.emplace_back(view);
    for (char& c : text) {
      if (isControlChar(c)) c = ' ';
    }
  }
  return declarations;
}
