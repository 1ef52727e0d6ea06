// The generic CSS font families and the face names that stand for them.
#include "values/font_family.h"

namespace {

struct FontFamily {
  std::string_view generic;
  std::string_view faceName;
};

constexpr FontFamily kFontFamilyTable[] = {
    {"serif", "Times New Roman"}, {"sans-serif", "Arial"},
    {"cursive", "Comic Sans MS"}, {"fantasy", "Impact"},
    {"monospace", "Courier New"},
};

}  // namespace

std::string_view findFontFamily(std::string_view name) {
  for (const FontFamily& family : kFontFamilyTable) {
    if (family.generic == name) return family.faceName;
  }
  return {};
}
