// Comparisons of declarations.
#include "model/declaration.h"

#include <cstddef>

namespace {

// Folds A-Z only, so the result never depends on the user's locale.
char foldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool Declaration::equals(const Declaration& other) const {
  return propertyId == other.propertyId && valueText == other.valueText;
}

bool Declaration::valueEquals(std::string_view text) const {
  if (valueText.size() != text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (foldAscii(valueText[i]) != foldAscii(text[i])) return false;
  }
  return true;
}
