// Selector groups: a rule prelude cut at commas into tidied selectors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"
#include "css/parse_texts.h"
#include "model/stylesheet.h"

// Reads preludes into selector lists, reusing one member buffer; one parser
// serves one parse.
class SelectorParser {
 public:
  // Reads the members of prelude in written order, each tidied and made
  // into a selector whose text texts keeps; empty members are skipped.
  // False, with no selectors, when prelude is empty; true with none when it
  // holds nothing but commas.
  bool parseSelectorGroup(std::string_view prelude, const ParseTexts& texts);
  // The selectors of the last group, until the next call.
  const SelectorList& selectors() const { return pending; }

  // From now on also keeps, for each selector, where its member lies in the
  // prelude: from its first byte that is neither a space nor a control
  // character to just past its last, or the whole member when it has none.
  void keepMemberSpans() { keepSpans = true; }
  // The spans of the last group's selectors, one per selector, as offsets
  // into its prelude; empty unless keepMemberSpans was called.
  const std::vector<SourceSpan>& memberSpans() const { return spans; }

 private:
  struct MemberMarks;
  // The members of a prelude that is not empty, by character when pairs
  // is set (the code page has lead bytes).
  template <bool pairs>
  void readMembers(std::string_view prelude, const ParseTexts& texts);
  // Adds the member of prelude that marks describe and that ends at end.
  void addMember(std::string_view prelude, const MemberMarks& marks, size_t end,
                 const ParseTexts& texts);

  std::string member;
  SelectorList pending;
  bool keepSpans = false;
  std::vector<SourceSpan> spans;
};

// Tidies member in place: a one-character member stays as it is; a longer
// one loses its leading and trailing spaces, keeps the first character of
// each run of spaces, and loses one space on each side of a '>' or '+'.
void normalizeSelector(std::string& member);

// "*" gives a Wildcard selector; a member with a '.' a Dot selector split
// at the first '.'; else one with a '#' a Hash selector split at the first
// '#'; anything else a Simple selector of the whole member. The selector
// views member.
Selector makeSelector(std::string_view member);
