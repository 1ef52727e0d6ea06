// The generated style sheets that the benchmarks time and the WebAssembly
// build is compared on.
#include "generated_sheets.h"

std::string generatedSelectorSheet(size_t selectorCount) {
  std::string text;
  // Each rule takes well under 200 bytes even with its number written twice, so the text never has
  // to grow while it is built.
  text.reserve(selectorCount * 200);
  for (size_t index = 0; index < selectorCount; ++index) {
    const std::string n = std::to_string(index);
    // The four rule shapes take turns: a count of 6 gives two rules each for remainders 0 and 1,
    // and one each for 2 and 3.
    switch (index % 4) {
      case 0:
        text += ".block-" + n +
                " { display: block; margin: 0 auto 1em; color: #1a2b3c; "
                "font-size: 12pt; line-height: 1.5em; }\n";
        break;
      case 1:
        // Two selectors share this block, so index 5 starts with "h5, .title-5".
        text += "h" + n + ", .title-" + n +
                " { font-family: Georgia, serif; font-weight: bold; "
                "text-decoration: underline; width: 50%; }\n";
        break;
      case 2:
        text += "span.note-" + n +
                " { display: inline; background-color: rgba(1, 2, 3, 0.5); "
                "z-index: 10; opacity: .8; }\n";
        break;
      default:
        text += "td#cell-" + n +
                " { border-left: thin solid red; padding: 2px 4px; "
                "vertical-align: middle; text-align: center; }\n";
        break;
    }
  }
  return text;
}
