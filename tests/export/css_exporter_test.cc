// The whole export run over small style tables: order of work, reduction in
// table order, and a bad name stopping the job before any text.
#include "export/css_exporter.h"

#include <gtest/gtest.h>

#include <string>

#include "export_fixture.h"
#include "platform/platform_test_hooks.h"
#include "support/result_matchers.h"

namespace {

StyleRecord characterStyle(std::string_view fontName, int16_t parentIndex) {
  StyleRecord record = blankRecord(2);
  record.charMask = 0x1;
  setFontName(record, fontName);
  record.parentIndex = parentIndex;
  return record;
}

TEST(CssExporterTest, BadNameAsLastStyleLeavesOutputEmpty) {
  TableBuilder builder;
  // Enough text before the bad name to fill several buffers.
  for (int index = 0; index < 500; ++index) {
    std::string name = "good" + std::to_string(index);
    builder.add(characterStyle("Arial", 0),
                std::u16string(name.begin(), name.end()));
  }
  builder.add(characterStyle("Arial", 0), u"bad/name");
  RecordingSink sink;
  CssExporter exporter(builder.build(), sink);

  EXPECT_RESULT(ResultBadStyleName, resultOf([&] { exporter.run(); }));
  EXPECT_TRUE(sink.pieces.empty());
}

TEST(CssExporterTest, NameConversionFailureStopsTheJobBeforeAnyText) {
  TableBuilder builder;
  builder.add(characterStyle("Arial", 0), u"First");
  builder.add(characterStyle("Arial", 0), u"Caf\u00E9");
  builder.add(characterStyle("Arial", 0), u"Last");
  const std::string good = exportText(builder.build());
  // Every conversion call fails in turn, until a run no longer meets one;
  // each of the three names needs at least one call.
  constexpr unsigned kMaxCalls = 100;
  unsigned call = 1;
  for (; call < kMaxCalls; ++call) {
    SCOPED_TRACE("conversion " + std::to_string(call));
    RecordingSink sink;
    CssExporter exporter(builder.build(), sink);
    platform::hooks::failConversion(call, platform::hooks::kWideToAnsi);
    const ResultCode result = resultOf([&] { exporter.run(); });
    platform::hooks::failConversion(0);
    if (result == ResultOk) {
      EXPECT_EQ(good, sink.joined());
      break;
    }
    EXPECT_RESULT(ResultUnexpected, result);
    EXPECT_TRUE(sink.pieces.empty());
  }
  EXPECT_GT(call, 3u);
  EXPECT_LT(call, kMaxCalls);
}

TEST(CssExporterTest, BadNameStopsTheJobEvenWithoutARule) {
  TableBuilder builder;
  builder.add(characterStyle("Arial", 0), u"good");
  // A character style with no mask bits would write nothing at all.
  builder.add(blankRecord(2), u"x{y");
  RecordingSink sink;
  CssExporter exporter(builder.build(), sink);

  EXPECT_RESULT(ResultBadStyleName, resultOf([&] { exporter.run(); }));
  EXPECT_TRUE(sink.pieces.empty());
}

TEST(CssExporterTest, GrandparentChainComparesWithTheReducedParent) {
  TableBuilder builder;
  builder.add(blankRecord(2), u"first", true);
  int grandparent = builder.add(characterStyle("Arial", 0), u"Grand");
  StyleRecord parent =
      characterStyle("Arial", static_cast<int16_t>(grandparent));
  parent.charMask |= 0x8;
  parent.italic = 1;
  int parentPosition = builder.add(parent, u"Parent");
  builder.add(characterStyle("Arial", static_cast<int16_t>(parentPosition)),
              u"Child");

  EXPECT_EQ(
      "Grand {\r\n\tfont-family: 'Arial';\r\n}\r\n"
      "Parent {\r\n\tfont-style: italic;\r\n}\r\n"
      "Child {\r\n\tfont-family: 'Arial';\r\n}\r\n",
      exportText(builder.build()));
}

TEST(CssExporterTest, CharacterStyleEqualToItsParentGivesNoRule) {
  TableBuilder builder;
  builder.add(blankRecord(2), u"first", true);
  StyleRecord parent = characterStyle("Arial", 0);
  parent.charMask |= 0x2 | 0x4 | 0x80;
  parent.fontSize = -240;
  parent.fontWeight = 700;
  parent.textColor = 0x00996633;
  int parentPosition = builder.add(parent, u"Strong");
  StyleRecord same = parent;
  same.parentIndex = static_cast<int16_t>(parentPosition);
  builder.add(same, u"Same");
  StyleRecord coloured = same;
  coloured.textColor = 0x000000FF;
  builder.add(coloured, u"Red");

  EXPECT_EQ(
      "Strong {\r\n\tfont-family: 'Arial';\r\n\tfont-size: 12pt;\r\n"
      "\tfont-weight: bold;\r\n\tcolor: #336699;\r\n}\r\n"
      "Red {\r\n\tcolor: #FF0000;\r\n}\r\n",
      exportText(builder.build()));
}

TEST(CssExporterTest, ParagraphStylesAreWrittenWhole) {
  TableBuilder builder;
  builder.add(blankRecord(2), u"first", true);
  StyleRecord base = blankRecord(1);
  setFontName(base, "Arial");
  base.textColor = 0x00336699;
  base.lineSpacing = 100;
  int basePosition = builder.add(base, u"Base");
  StyleRecord derived = base;
  derived.parentIndex = static_cast<int16_t>(basePosition);
  int derivedPosition = builder.add(derived, u"Derived");
  // A character style compares with the paragraph as it was written.
  StyleRecord character = characterStyle("Arial", 0);
  character.parentIndex = static_cast<int16_t>(derivedPosition);
  character.charMask |= 0x4;
  character.fontWeight = 700;
  builder.add(character, u"Char");

  const std::string paragraph =
      " {\r\n\ttext-align: left;\r\n\tmargin: 0pt 0pt 0pt 0pt;\r\n"
      "\ttext-indent: 0pt;\r\n\tline-height: 100%;\r\n"
      "\tfont-family: 'Arial';\r\n\tfont-style: normal;\r\n"
      "\tcolor: #996633;\r\n}\r\n";
  EXPECT_EQ("Base" + paragraph + "Derived" + paragraph +
                "Char {\r\n\tfont-weight: bold;\r\n}\r\n",
            exportText(builder.build()));
}

TEST(CssExporterTest, SkippedAndLaterParentsAreComparedAsWritten) {
  TableBuilder builder;
  // A style left out of the export still serves as a parent.
  builder.add(blankRecord(2), u"first", true);
  int normal = builder.add(characterStyle("Arial", 0), u"[NORMAL]", true);
  // Early is based on Late, which lies later and is not yet reduced when
  // Early is compared with it.
  StyleRecord early = characterStyle("Arial", 4);
  early.charMask |= 0x8;
  early.italic = 1;
  builder.add(early, u"Early");
  builder.add(characterStyle("Arial", static_cast<int16_t>(normal)), u"Late");

  EXPECT_EQ("Early {\r\n\tfont-style: italic;\r\n}\r\n",
            exportText(builder.build()));
}

TEST(CssExporterTest, BodyParentKeepsEverything) {
  TableBuilder builder;
  builder.add(blankRecord(2), u"first", true);
  int body = builder.add(characterStyle("Arial", 0), u"BODY", true);
  builder.add(characterStyle("Arial", static_cast<int16_t>(body)), u"Child");

  EXPECT_EQ("Child {\r\n\tfont-family: 'Arial';\r\n}\r\n",
            exportText(builder.build()));
}

}  // namespace
