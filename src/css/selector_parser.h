// Selector groups: a rule prelude cut at commas into tidied selectors.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/stylesheet.h"

// Reads preludes into selector lists, reusing one member buffer; one parser
// serves one parse.
class SelectorParser {
 public:
  // The members of prelude in written order, each tidied and made into a
  // selector; empty members are skipped. None when prelude is empty; an
  // empty list when it holds nothing but commas.
  std::optional<SelectorList> parseSelectorGroup(std::string_view prelude);

 private:
  std::string member;
  SelectorList pending;
};

// Tidies member in place: a one-character member stays as it is; a longer
// one loses its leading and trailing spaces, keeps the first character of
// each run of spaces, and loses one space on each side of a '>' or '+'.
void normalizeSelector(std::string& member);

// "*" gives a WildcardSelector; a member with a '.' a DotSelector split at
// the first '.'; else one with a '#' a HashSelector split at the first '#';
// anything else a SimpleSelector of the whole member.
std::unique_ptr<Selector> makeSelector(std::string_view member);
