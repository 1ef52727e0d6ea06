// CSS lengths to twips and back, number texts and saturating conversions.
#include "values/length.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "base/numbers.h"

namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A row checks two functions at once: parseLength on the text, then toTwips on what came out of
// it. The text is an owning string because some rows are put together at run time from long runs
// of digits.
struct ParseLengthCase {
  std::string text;
  double number;
  LengthUnit unit;
  std::string_view keyword;
  int32_t twips;  // toTwips of the parsed number and unit
};

TEST(LengthTest, ParsesNumberUnitAndTwips) {
  // 400 nines lie far above the largest double, about 1.8e308, so the number is expected to read
  // as infinity and the twips to stop at the int32 limits.
  const std::string kHugeDigits(400, '9');
  // A unit counts only if it is the whole rest of the text after the number, so "12pt " and
  // "12ptx" both give UnitNone. The twips are cut, not rounded: 3.5mm is 3.5 * 1440 / 25.4 =
  // 198.4, so 198, and 1.5px is 22.5, so 22. Both keyword rows expect -220, the size of step 0,
  // since parsing a keyword leaves the number at 0 and does not store its step.
  const ParseLengthCase kCases[] = {
      {"12pt", 12, UnitPt, "", 240},
      {"12PT", 12, UnitPt, "", 240},
      {"12 pt", 12, UnitNone, "", 0},
      {"12pt ", 12, UnitNone, "", 0},
      {"12", 12, UnitNone, "", 0},
      {"12p", 12, UnitNone, "", 0},
      {"12ptx", 12, UnitNone, "", 0},
      // Every unit, cut toward zero.
      {"1cm", 1, UnitCm, "", 566},
      {"1mm", 1, UnitMm, "", 56},
      {"2.54cm", 2.54, UnitCm, "", 1440},
      {"25.4mm", 25.4, UnitMm, "", 1440},
      {"3.5mm", 3.5, UnitMm, "", 198},
      {"1in", 1, UnitIn, "", 1440},
      {"0.5IN", 0.5, UnitIn, "", 720},
      {"1pc", 1, UnitPc, "", 240},
      {"10px", 10, UnitPx, "", 150},
      {"1.5px", 1.5, UnitPx, "", 22},
      {"-1.5px", -1.5, UnitPx, "", -22},
      // Large enough that a factor off by one shows after the cut.
      {"1000pt", 1000, UnitPt, "", 20000},
      {"960px", 960, UnitPx, "", 14400},
      {"254cm", 254, UnitCm, "", 144000},
      {"254mm", 254, UnitMm, "", 14400},
      {"254in", 254, UnitIn, "", 365760},
      {"1000pc", 1000, UnitPc, "", 240000},
      {".5em", 0.5, UnitEm, "", 0},
      {"150%", 150, UnitPercent, "", 0},
      // Signs: only a "-" right before the digits counts.
      {"-5pt", -5, UnitPt, "", -100},
      {"+5pt", 5, UnitPt, "", 100},
      {"abc5pt", 5, UnitPt, "", 100},
      {"x-5pt", -5, UnitPt, "", -100},
      {"--5pt", -5, UnitPt, "", -100},
      {"- 5pt", 5, UnitPt, "", 100},
      {"5-pt", 5, UnitNone, "", 0},
      // The number is the run of digits and dots, read as atof reads it.
      {"1.5.2pt", 1.5, UnitPt, "", 30},
      {"1.5.2", 1.5, UnitNone, "", 0},
      {".", 0, UnitNone, "", 0},
      {".pt", 0, UnitPt, "", 0},
      {"-.5pt", -0.5, UnitPt, "", -10},
      {"5.pt", 5, UnitPt, "", 100},
      {"..5pt", 0, UnitPt, "", 0},
      {"007pt", 7, UnitPt, "", 140},
      {"5e2pt", 5, UnitNone, "", 0},
      // Font-size keywords keep the text as given.
      {"Medium", 0, UnitSizeKeyword, "Medium", -220},
      {"XX-SMALL", 0, UnitSizeKeyword, "XX-SMALL", -220},
      {"bold", 0, UnitNone, "", 0},
      {" medium", 0, UnitNone, "", 0},
      {"", 0, UnitNone, "", 0},
      // Out-of-range numbers saturate instead of overflowing.
      {"999999999999pt", 999999999999.0, UnitPt, "", kInt32Max},
      {"-999999999999pt", -999999999999.0, UnitPt, "", kInt32Min},
      {kHugeDigits + "in", kInfinity, UnitIn, "", kInt32Max},
      {"-" + kHugeDigits + "cm", -kInfinity, UnitCm, "", kInt32Min},
      {"0." + std::string(400, '0') + "1pt", 0, UnitPt, "", 0},
      {std::string(400, '0') + "1pt", 1, UnitPt, "", 20},
  };
  for (const ParseLengthCase& row : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << row.text << "'");
    LengthValue length = parseLength(row.text);
    // This is an exact comparison, so a parsed 2.54 must be the very double the compiler makes of
    // the literal. Infinities compare equal to themselves, which the rows with huge numbers rely
    // on.
    EXPECT_EQ(row.number, length.number);
    EXPECT_EQ(row.unit, length.unit);
    EXPECT_EQ(row.keyword, length.keyword);
    // The parsed values go in here, not the expected ones, so a wrong number or unit can fail this
    // line as well.
    EXPECT_EQ(row.twips, toTwips(length.number, length.unit));
  }
}

// The number is given directly, which allows inputs the text cases above do not produce, such as
// NaN or a unit value outside the enum.
struct ToTwipsCase {
  double number;
  LengthUnit unit;
  int32_t twips;
};

TEST(LengthTest, NumbersOfEveryShapeReadAsTheGeneralReaderReadsThem) {
  // Runs of digits and dots, perhaps after a minus, of up to 20 characters:
  // short ones, ones past the digits a double holds exactly, and ones with
  // several dots. The number must be the general decimal reader's, bit for
  // bit.
  std::mt19937 random(20261225);
  // The dot stands last, so an index below 10 picks a digit only, while an index below
  // kChars.size() picks a dot once in eleven times.
  constexpr std::string_view kChars = "0123456789.";
  // The generator has a fixed seed and its output is reduced with % alone, without a library
  // distribution, so each run of the test sees the same texts and a failure can be repeated.
  for (int round = 0; round < 20000; ++round) {
    std::string run = random() % 3 == 0 ? "-" : "";
    // The size counts neither the minus nor a dot inserted below, so the finished run can be up to
    // 22 characters long.
    const size_t size = 1 + random() % 20;
    const bool manyDots = random() % 4 == 0;
    for (size_t i = 0; i < size; ++i) {
      run +=
          manyDots ? kChars[random() % kChars.size()] : kChars[random() % 10];
    }
    // The position may be anything from 0 to run.size(), so the dot can end the run or even stand
    // before its minus. Both readers must agree on those shapes too.
    if (!manyDots && random() % 2 == 0) {
      run.insert(random() % (run.size() + 1), ".");
    }
    SCOPED_TRACE(run);
    const LengthValue length = parseLength(run + "pt");
    const double expected = leadingDecimal(run);
    // The sign is compared on its own because 0.0 and -0.0 are equal to EXPECT_EQ. A run such as
    // "-0" would otherwise hide a lost minus.
    EXPECT_EQ(std::signbit(length.number), std::signbit(expected));
    EXPECT_EQ(length.number, expected);
  }
}

TEST(LengthTest, ToTwipsCutsTowardZeroAndSaturates) {
  // 107374182pt is the largest whole number of points that fits: times 20 it is 2147483640, and
  // one point more would pass 2147483647. Units without a fixed size give 0 even for 1e12, so they
  // must not saturate. The keyword rows fit 220 * 1.2^step with the sign turned and the fraction
  // cut: step 2 is 316.8, so -316, and step -1 is 183.3, so -183.
  const ToTwipsCase kCases[] = {
      {1.99, UnitPt, 39},
      {-1.99, UnitPt, -39},
      {107374182, UnitPt, 2147483640},
      {1e12, UnitPt, kInt32Max},
      {-1e12, UnitPt, kInt32Min},
      {kInfinity, UnitPx, kInt32Max},
      {-kInfinity, UnitPc, kInt32Min},
      {kNaN, UnitPt, 0},
      {kNaN, UnitSizeKeyword, 0},
      {1e12, UnitEm, 0},
      {1e12, UnitPercent, 0},
      {1e12, UnitNone, 0},
      {5, static_cast<LengthUnit>(42), 0},
      // Font-size steps give negated twips sizes.
      {-3, UnitSizeKeyword, -127},
      {-2, UnitSizeKeyword, -152},
      {-1, UnitSizeKeyword, -183},
      {0, UnitSizeKeyword, -220},
      {1, UnitSizeKeyword, -264},
      {2, UnitSizeKeyword, -316},
      {3, UnitSizeKeyword, -380},
      {1e6, UnitSizeKeyword, kInt32Min},
      {-1e6, UnitSizeKeyword, 0},
  };
  for (const ToTwipsCase& row : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "number " << row.number << " unit " << row.unit);
    EXPECT_EQ(row.twips, toTwips(row.number, row.unit));
  }
}

TEST(LengthTest, AbsoluteUnitsAreTheFixedOnes) {
  // UnitSizeKeyword is not absolute, although toTwips does give it a size.
  const std::pair<LengthUnit, bool> kCases[] = {
      {UnitNone, false},        {UnitPt, true}, {UnitPx, true},
      {UnitEm, false},          {UnitCm, true}, {UnitMm, true},
      {UnitPc, true},           {UnitIn, true}, {UnitPercent, false},
      {UnitSizeKeyword, false},
  };
  for (const auto& [unit, absolute] : kCases) {
    SCOPED_TRACE(unit);
    EXPECT_EQ(absolute, isAbsoluteUnit(unit));
  }
}

TEST(LengthTest, FontSizeStepOfKeywords) {
  // The whole text must match, with case ignored; a space before or after it is enough to miss. An
  // unknown word gives 0, the same as "medium", so a caller cannot tell the two apart by the step.
  const std::pair<std::string_view, int> kCases[] = {
      {"xx-small", -3}, {"x-small", -2},  {"small", -1},   {"medium", 0},
      {"large", 1},     {"x-large", 2},   {"xx-large", 3}, {"XX-Large", 3},
      {"bigger", 0},    {"smaller", 0},   {"", 0},         {" medium", 0},
      {"mediu", 0},     {"xx-large ", 0},
  };
  for (const auto& [text, step] : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << text << "'");
    EXPECT_EQ(step, fontSizeStep(text));
  }
}

TEST(NumberTest, RoundHalfAwayFromZeroSaturates) {
  // Halves move away from zero on both sides, so -2.5 gives -3 where adding 0.5 and flooring would
  // give -2. 2147483647.4 still rounds to a value that fits, while 1e12 has to be clamped.
  const std::pair<double, int32_t> kCases[] = {
      {0.5, 1},
      {-0.5, -1},
      {2.4999, 2},
      {-2.4999, -2},
      {2.5, 3},
      {-2.5, -3},
      {0, 0},
      {1e12, kInt32Max},
      {-1e12, kInt32Min},
      {kInfinity, kInt32Max},
      {-kInfinity, kInt32Min},
      {kNaN, 0},
      {2147483646.4, 2147483646},
      {2147483647.4, kInt32Max},
  };
  for (const auto& [x, rounded] : kCases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(rounded, roundHalfAway(x));
  }
}

TEST(NumberTest, TwipsToUnitsScalesByUnitsPerInch) {
  // 23 twips at 96 units per inch are 23 * 96 / 1440 = 1.53 and round to 2; 22 twips are 1.47 and
  // round to 1. The pair brackets the half.
  EXPECT_EQ(2, roundHalfAway(twipsToUnits(23, 96)));
  EXPECT_EQ(1, roundHalfAway(twipsToUnits(22, 96)));
  EXPECT_EQ(-2, roundHalfAway(twipsToUnits(-23, 96)));
  EXPECT_DOUBLE_EQ(96.0, twipsToUnits(1440, 96));
  EXPECT_DOUBLE_EQ(72.0, twipsToUnits(1440, 72));
  // No integer overflow on the way.
  EXPECT_DOUBLE_EQ(kInt32Max * 96.0 / 1440.0, twipsToUnits(kInt32Max, 96));
}

TEST(NumberTest, FormatNumberWritesSixSignificantDigits) {
  // The exponent form starts below 0.0001 and at 1e6. The choice is made after rounding to six
  // digits: 999999.5 becomes 1000000 and is therefore written as "1e+06".
  const std::pair<double, std::string_view> kCases[] = {
      {-12.0, "-12"},
      {0.0, "0"},
      {14.15, "14.15"},
      {283 / 20.0, "14.15"},
      {1 / 20.0, "0.05"},
      {10.5, "10.5"},
      {-10.5, "-10.5"},
      {32767 / 20.0, "1638.35"},
      {-32768 / -20.0, "1638.4"},
      {1.0 / 3, "0.333333"},
      {2.0 / 3, "0.666667"},
      {0.0001, "0.0001"},
      {1e-5, "1e-05"},
      {-1.5e-7, "-1.5e-07"},
      {100000, "100000"},
      {999999.5, "1e+06"},
      {1e6, "1e+06"},
      {123456789, "1.23457e+08"},
      {1e100, "1e+100"},
  };
  for (const auto& [x, text] : kCases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(text, formatNumber(x));
  }
}

// The export formats a 16-bit twips count in points, so every such value is
// compared with the C library's own %g.
TEST(NumberTest, FormatNumberMatchesPrintfForEveryTwipsCount) {
  for (int twips = -32768; twips <= 32767; ++twips) {
    // The negative divisor also turns 0 twips into -0.0, which %g prints as "-0", so formatNumber
    // has to keep that sign.
    for (double divisor : {20.0, -20.0}) {
      double points = twips / divisor;
      char expected[32];
      // snprintf takes its decimal point from the process locale, so this comparison needs a
      // locale that uses a dot.
      std::snprintf(expected, sizeof expected, "%g", points);
      if (formatNumber(points) != expected) {
        ADD_FAILURE() << twips << " / " << divisor << ": " << expected << " vs "
                      << formatNumber(points);
        // One mismatch ends the test; a general error would otherwise report up to 131072
        // failures.
        return;
      }
    }
  }
}

TEST(NumberTest, FormatIntWritesPlainDecimal) {
  // kInt32Min has no positive counterpart in 32 bits, so a formatter that negates first would
  // overflow on it.
  const std::pair<int32_t, std::string_view> kCases[] = {
      {100, "100"},
      {0, "0"},
      {-1, "-1"},
      {kInt32Max, "2147483647"},
      {kInt32Min, "-2147483648"},
  };
  for (const auto& [n, text] : kCases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(text, formatInt(n));
  }
}

// A process locale with a decimal comma must not leak into CSS text.
TEST(NumberTest, NumbersIgnoreTheProcessLocale) {
  // With a null name setlocale only reports the current locale. The text is copied because a later
  // setlocale call may overwrite the returned string.
  std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* selected = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE", "German_Germany.1252",
                           "German", "fr_FR.UTF-8", "French"}) {
    selected = std::setlocale(LC_ALL, name);
    // Being able to set a locale is not enough; it must really use a comma. The reset below leaves
    // selected null if no name in the list qualifies.
    if (selected != nullptr && *std::localeconv()->decimal_point == ',') break;
    selected = nullptr;
  }
  if (selected == nullptr) {
    // The loop may have switched to a locale without a comma, so the old one is put back before
    // the test fails or skips.
    std::setlocale(LC_ALL, previous.c_str());
    // CI installs one, so there a missing locale is a broken machine.
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true") {
      FAIL() << "no locale with a decimal comma under CI";
    }
    GTEST_SKIP() << "no locale with a decimal comma";
  }
  // Both calls run under the comma locale, but their results are compared only after the old
  // locale is back, so failure messages and later tests do not run with the comma.
  std::string formatted = formatNumber(10.5);
  LengthValue length = parseLength("1.5pt");
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ("10.5", formatted);
  EXPECT_EQ(1.5, length.number);
}

TEST(SaturationTest, SaturateToInt16And16Unsigned) {
  // The values next to each limit catch a bound that is off by one, and the int64 extremes catch a
  // narrowing that happens before the comparison.
  const std::pair<int64_t, int16_t> kSigned[] = {
      {0, 0},
      {-5, -5},
      {32767, 32767},
      {32768, 32767},
      {-32768, -32768},
      {-32769, -32768},
      {INT64_MAX, 32767},
      {INT64_MIN, -32768},
  };
  for (const auto& [value, saturated] : kSigned) {
    SCOPED_TRACE(value);
    EXPECT_EQ(saturated, saturateToInt16(value));
  }
  // Negative values become 0; a plain cast would wrap -1 to 65535.
  const std::pair<int64_t, uint16_t> kUnsigned[] = {
      {0, 0},
      {-1, 0},
      {65535, 65535},
      {65536, 65535},
      {INT64_MAX, 65535},
      {INT64_MIN, 0},
      {1234, 1234},
  };
  for (const auto& [value, saturated] : kUnsigned) {
    SCOPED_TRACE(value);
    EXPECT_EQ(saturated, saturateToUint16(value));
  }
}

TEST(SaturationTest, SaturateToInt32CutsTowardZero) {
  // Casting a double outside the int32 range is undefined in C++, so the limits must be tested
  // before the cast. The cut comes off the fraction first: -2147483648.9 is cut to a value that
  // still fits, while 2147483648.0 is already one too many and is clamped.
  const std::pair<double, int32_t> kCases[] = {
      {1.9, 1},
      {-1.9, -1},
      {0.0, 0},
      {kNaN, 0},
      {kInfinity, kInt32Max},
      {-kInfinity, kInt32Min},
      {2147483647.9, kInt32Max},
      {2147483648.0, kInt32Max},
      {2147483646.9, 2147483646},
      {-2147483648.0, kInt32Min},
      {-2147483648.9, kInt32Min},
      {-2147483647.9, -2147483647},
      {1e300, kInt32Max},
  };
  for (const auto& [value, saturated] : kCases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(saturated, saturateToInt32(value));
  }
}

}  // namespace
