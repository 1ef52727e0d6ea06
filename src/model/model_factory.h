// Creating operations for selectors and declarations. They copy no text:
// what they make views the texts they are given.
#pragma once

#include <optional>
#include <string_view>

#include "keywords/keyword_types.h"
#include "model/declaration.h"
#include "model/selector.h"

// A simple selector of the whole name, whatever it holds.
Selector makeSimpleSelector(std::string_view name);
// The universal selector, text "*".
Selector makeWildcardSelector();

// The text with one pair of surrounding quotes (" or ', not necessarily
// matching) removed; a lone quote gives the empty text.
std::string_view unquote(std::string_view text);

// A declaration of the unquoted text. None for a view without data (a
// missing text; an empty text gives an empty value) and for a property
// outside the table.
std::optional<Declaration> makeDeclaration(PropertyId property,
                                           std::string_view text);
