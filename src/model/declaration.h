// Declarations: one property and its value text.
#pragma once

#include <string>
#include <string_view>

#include "keywords/keyword_types.h"

// A copy of a declaration's content.
struct PropertyValue {
  PropertyId property = kNoProperty;
  std::string value;
};

class Declaration {
 public:
  Declaration(PropertyId property, std::string value)
      : propertyId(property), valueText(std::move(value)) {}
  virtual ~Declaration() = default;

  // Same property and byte-equal values.
  virtual bool equals(const Declaration& other) const;
  // The value equals text, ignoring the case of ASCII letters.
  virtual bool valueEquals(std::string_view text) const;

  PropertyId property() const { return propertyId; }
  const std::string& value() const { return valueText; }
  void set(PropertyId property, std::string value) {
    propertyId = property;
    valueText = std::move(value);
  }
  PropertyValue toPropertyValue() const { return {propertyId, valueText}; }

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
