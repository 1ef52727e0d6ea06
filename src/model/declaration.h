// Declarations: one property and its value text.
#pragma once

#include <string>
#include <string_view>

#include "keywords/keyword_types.h"

class Declaration {
 public:
  Declaration(PropertyId property, std::string value)
      : propertyId(property), valueText(std::move(value)) {}
  virtual ~Declaration() = default;

  PropertyId property() const { return propertyId; }
  const std::string& value() const { return valueText; }

 private:
  PropertyId propertyId;
  std::string valueText;
};

// Made for display; behaves exactly like a Declaration.
class DisplayDecl : public Declaration {
 public:
  using Declaration::Declaration;
};

// Made for color and background-color; behaves exactly like a Declaration.
class ColorDecl : public Declaration {
 public:
  using Declaration::Declaration;
};
