// Texts read out of a host style record.
#include "export/record_text.h"

#include "base/ascii.h"
#include "base/text_characters.h"

std::string_view fontNameOf(const StyleRecord& record) {
  size_t length = 0;
  while (length < sizeof(record.fontName) && record.fontName[length] != '\0') {
    ++length;
  }
  // A field that was cut apart may end in half a character, which the CSS
  // text must not carry: in a double-byte code page a lone lead byte would
  // take the quote after it as its second byte.
  const std::string_view name(record.fontName, length);
  return name.substr(0, wholeCharacterBytes(name));
}

bool isBodyName(std::u16string_view name) {
  return equalsIgnoringCase(name, u"body");
}
