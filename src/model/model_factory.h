// Creating operations for selectors, declarations and rules. The caller owns
// what they return until it hands it on.
#pragma once

#include <memory>
#include <string_view>

#include "model/stylesheet.h"

std::unique_ptr<SimpleSelector> makeSimpleSelector(std::string_view name);
std::unique_ptr<WildcardSelector> makeWildcardSelector();
std::unique_ptr<DotSelector> makeDotSelector(std::string_view element,
                                             std::string_view className);
std::unique_ptr<HashSelector> makeHashSelector(std::string_view element,
                                               std::string_view idName);

// Removes one pair of surrounding quotes (" or ', not necessarily matching)
// and picks the class: ColorDecl for color and background-color, DisplayDecl
// for display, Declaration otherwise. Null for a view without data (a missing
// text; an empty text gives an empty value) and for a property outside the
// table.
std::unique_ptr<Declaration> makeDeclaration(PropertyId property,
                                             std::string_view text);

// A rule of both lists in their order; null entries are dropped.
std::unique_ptr<Rule> makeRule(SelectorList selectors,
                               DeclarationList declarations);
