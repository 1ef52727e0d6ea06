// Selector groups: a rule prelude cut at commas into tidied selectors.
#pragma once

#include <string>
#include <string_view>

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

 private:
  struct MemberMarks;
  // Adds the member of prelude that marks describe and that ends at end.
  void addMember(std::string_view prelude, const MemberMarks& marks, size_t end,
                 const ParseTexts& texts);

  std::string member;
  SelectorList pending;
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
