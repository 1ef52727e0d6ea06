// Comparisons of declarations.
#include "model/declaration.h"

#include <cstddef>

#include "base/ascii.h"

// Value texts must match byte for byte, so "red" and "RED" differ here.
bool Declaration::equals(const Declaration& other) const {
  return propertyId == other.propertyId && valueText == other.valueText;
}

bool Declaration::valueEquals(std::string_view text) const {
  // Equal sizes keep i inside both texts; two empty texts match.
  if (valueText.size() != text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (toLowerChar(valueText[i]) != toLowerChar(text[i])) return false;
  }
  return true;
}
