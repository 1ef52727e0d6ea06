// Style fields: what kind of host style a name becomes and the fixed fields
// of its record.
#include "css/keywords.h"
#include "import/css_importer.h"

void CssImporter::convertStyle() {
  isCellStyle = false;
  haveDeclarations = false;
  resolved = &stylesheet->resolve(selectorText);
}

std::string_view CssImporter::textOf(PropertyId property) const {
  return resolved->valueOf(property);
}

ValueId CssImporter::keywordOf(PropertyId property) const {
  return valueIdOf(textOf(property));
}
