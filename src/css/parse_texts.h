// Where the texts of one parse live: a text that lies inside the source is
// viewed where it is; any other (a tidied copy, a built word) is copied
// into the style sheet once.
#pragma once

#include <functional>
#include <string_view>

#include "model/stylesheet.h"

class ParseTexts {
 public:
  // source must live as long as sheet.
  ParseTexts(std::string_view source, Stylesheet& sheet)
      : source(source), sheet(&sheet) {}

  // A view of text that lives as long as the sheet.
  std::string_view keep(std::string_view text) const {
    const std::less_equal<const char*> notAfter;
    if (text.data() != nullptr && notAfter(source.data(), text.data()) &&
        notAfter(text.data() + text.size(), source.data() + source.size())) {
      return text;
    }
    return sheet->keepText(text);
  }

 private:
  std::string_view source;
  Stylesheet* sheet;
};
