// Texts read out of a host style record.
#include "export/record_text.h"

std::string_view fontNameOf(const StyleRecord& record) {
  size_t length = 0;
  while (length < sizeof(record.fontName) && record.fontName[length] != '\0') {
    ++length;
  }
  return std::string_view(record.fontName, length);
}

bool isBodyName(std::u16string_view name) {
  constexpr std::u16string_view kBody = u"body";
  if (name.size() != kBody.size()) return false;
  for (size_t i = 0; i < kBody.size(); ++i) {
    char16_t unit = name[i];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 32);
    if (unit != kBody[i]) return false;
  }
  return true;
}
