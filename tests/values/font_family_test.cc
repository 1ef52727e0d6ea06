// Generic CSS font families to face names.
#include "values/font_family.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// An empty result means that the name is no generic family. A real face name such as Arial also
// gives it, as do other capitals or a blank at either end, because the name is compared as it
// stands.
TEST(FontFamilyTest, GenericFamiliesMapExactly) {
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"serif", "Times New Roman"},
      {"sans-serif", "Arial"},
      {"cursive", "Comic Sans MS"},
      {"fantasy", "Impact"},
      {"monospace", "Courier New"},
      {"Serif", ""},
      {" serif", ""},
      {"serif ", ""},
      {"sans", ""},
      {"Arial", ""},
      {"", ""},
  };
  for (const auto& [name, faceName] : kCases) {
    SCOPED_TRACE(testing::Message() << "name '" << name << "'");
    EXPECT_EQ(faceName, findFontFamily(name));
  }
}

}  // namespace
