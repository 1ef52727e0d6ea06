// Declarations: one property and its value text.
#pragma once

#include <string_view>

#include "keywords/keyword_types.h"

// A plain value: the value text is a view, which must stay alive and
// unchanged as long as the declaration is used (for the declarations of a
// Stylesheet, the sheet's input or its own texts).
class Declaration {
 public:
  Declaration(PropertyId property, std::string_view value)
      : propertyId(property), valueText(value) {}

  PropertyId property() const { return propertyId; }
  std::string_view value() const { return valueText; }

 private:
  PropertyId propertyId;
  std::string_view valueText;
};
