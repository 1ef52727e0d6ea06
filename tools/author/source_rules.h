// The rules of a style sheet as a browser cuts them, so that the preview can
// show each style beside the rules it came from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct SourceRule {
  std::string_view prelude;  // as written, up to the '{'
  std::string_view block;    // as written, between the braces
};

struct SourceSheet {
  // The ordinary rules at the top level, in source order. Views into the
  // text given to splitSourceRules.
  std::vector<SourceRule> rules;
  // At-rules at the top level, with their blocks (and the rules in them).
  size_t atRuleCount = 0;
};

// Cuts text as CSS syntax does: comments and the SGML comment delimiters
// between rules are skipped, strings and nested blocks are honoured, an
// at-rule runs to its ';' or to the end of its block, and a block that is
// not closed ends with the text. A prelude without a block is dropped.
SourceSheet splitSourceRules(std::string_view text);

// The style names the filter makes of a prelude: comments and control
// characters go, the rest is cut at commas and each non-empty member is
// tidied as the reader tidies selectors.
std::vector<std::string> selectorNamesOf(std::string_view prelude);

// The declarations of a block, cut at the semicolons outside strings and
// brackets, each trimmed, with line breaks and other control characters
// made blanks; empty ones are left out.
std::vector<std::string> declarationsOf(std::string_view block);
// The same declarations as written: views into block, trimmed of blanks and
// control characters, with their line breaks.
std::vector<std::string_view> declarationViewsOf(std::string_view block);
