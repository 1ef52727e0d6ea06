// Texts read out of a host style record.
#include "export/record_text.h"

#include "base/ascii.h"

std::string_view fontNameOf(const StyleRecord& record) {
  size_t length = 0;
  while (length < sizeof(record.fontName) && record.fontName[length] != '\0') {
    ++length;
  }
  return std::string_view(record.fontName, length);
}

bool isBodyName(std::u16string_view name) {
  return equalsIgnoringCase(name, u"body");
}
