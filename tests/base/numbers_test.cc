// The strtol- and strtod-like number readers.
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

TEST(NumbersTest, LeadingIntegerReadsLikeStrtol) {
  const std::pair<std::string, int32_t> kCases[] = {
      {"-3", -3},
      {"42px", 42},
      {"  \t\n\v\f\r17", 17},
      {"+7", 7},
      {"007", 7},
      {"1 2", 1},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"+-3", 0},
      {"- 3", 0},
      {"\xA0"
       "5",
       0},
      {"2147483647", kInt32Max},
      {"2147483648", kInt32Max},
      {"-2147483648", kInt32Min},
      {"-2147483649", kInt32Min},
      {"99999999999", kInt32Max},
      {"-99999999999", kInt32Min},
      {std::string(300, '9'), kInt32Max},
      {"-" + std::string(300, '0') + "5", -5},
  };
  for (const auto& [text, value] : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << text << "'");
    EXPECT_EQ(value, leadingInteger(text));
  }
}

TEST(NumbersTest, LeadingHexIntegerReadsLikeStrtolInBase16) {
  // What strtol(text, nullptr, 16) gives for each text, saturated to int32.
  const std::pair<std::string_view, int32_t> kCases[] = {
      {"ff", 255},
      {"FF", 255},
      {"0x1A", 26},
      {"0X1a", 26},
      {"0x", 0},
      {"0xg", 0},
      // The shortest hexadecimal numbers.
      {"0x1", 1},
      {"0XA", 10},
      {"0x.8", 0.5},
      {"-ff", -255},
      {" +10", 16},
      {"12g4", 0x12},
      {"ffffff", 0xFFFFFF},
      {"g", 0},
      {"", 0},
      {"0x0x1", 0},
      {"7fffffff", kInt32Max},
      {"80000000", kInt32Max},
      {"-80000001", kInt32Min},
  };
  for (const auto& [text, value] : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << text << "'");
    EXPECT_EQ(value, leadingInteger(text, 16));
  }
}

TEST(NumbersTest, LeadingDecimalReadsWhatStrtodReads) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view text;
    double number;
  };
  const Case cases[] = {
      {"0.5", 0.5},
      {".5", 0.5},
      {"5.", 5},
      {"  0.25", 0.25},
      {"\t\n1", 1},
      {"+1", 1},
      {"-1", -1},
      {"1e-1", 0.1},
      {"1E1", 10},
      {"1e", 1},
      {"1e+", 1},
      {"2.5x", 2.5},
      {"0.5.1", 0.5},
      {"abc", 0},
      {"", 0},
      {".", 0},
      {"-", 0},
      {"+.", 0},
      {"0x1p-1", 0.5},
      {"0X.8", 0.5},
      {"0x", 0},
      {"0xg", 0},
      // The shortest hexadecimal numbers.
      {"0x1", 1},
      {"0XA", 10},
      {"0x.8", 0.5},
      {"inf", kInf},
      {"-Infinity", -kInf},
      {"1e999", kInf},
      {"-1e999", -kInf},
      {"1e-999", 0},
      {"0.5%", 0.5},
      // One sign only: a second one leaves no number to read.
      {"--0.5", 0},
      {"+-1", 0},
      {"-+1", 0},
      {"+-inf", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(leadingDecimal(c.text), c.number);
  }
  EXPECT_TRUE(std::isnan(leadingDecimal("nan")));
}

// A number too large or too small for a double is told apart by where its
// first significant digit stands: zeros before it, after the point, move
// it down; digits before the point move it up; the exponent adds to it.
TEST(NumbersTest, OutOfRangeDecimalsOverflowOrUnderflowByTheirDigits) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::string zeros(400, '0');
  const std::pair<std::string, double> kCases[] = {
      {"1" + zeros, kInf},
      {"000" + zeros + "1" + zeros, kInf},
      {"1" + zeros + ".5", kInf},
      {"0." + zeros + "1", 0},
      {"." + zeros + "1", 0},
      {"0." + zeros + "1e10", 0},
      {"123.456e307", kInf},
      {"00012e308", kInf},
      {"0.0000000001e999", kInf},
      {"0.001e-400", 0},
      {"1000e-330", 0},
      {"-0." + zeros + "1", 0},
      {"-1" + zeros, -kInf},
      {"0x1p99999", kInf},
      // Digits before the point count even where the exponent is negative.
      {"1" + zeros + "e-50", kInf},
      {"1" + zeros + ".5e-90", kInf},
      {"0.0" + zeros + "1e60", 0},
      {"0x0.0001p-99999", 0},
  };
  for (const auto& [text, number] : kCases) {
    SCOPED_TRACE(text.substr(0, 20) + "... of " + std::to_string(text.size()));
    EXPECT_EQ(number, leadingDecimal(text));
  }
}

// Every text made of the given pieces, one from each list in turn.
std::vector<std::string> textsOf(
    const std::vector<std::vector<std::string_view>>& pieceLists) {
  std::vector<std::string> texts = {""};
  for (const auto& pieces : pieceLists) {
    std::vector<std::string> longer;
    for (const std::string& text : texts) {
      for (std::string_view piece : pieces) {
        longer.push_back(text + std::string(piece));
      }
    }
    texts = std::move(longer);
  }
  return texts;
}

// Numbers built piece by piece (sign, digits before and after the point,
// exponent, what follows), read as the C library reads them in the C locale:
// the value, its sign included, and the same for hexadecimal numbers.
TEST(NumbersTest, LeadingDecimalAgreesWithStrtodOnNumbersBuiltPieceByPiece) {
  const std::vector<std::string_view> signs = {"", "-", "+", " ", "\t-", "--"};
  const std::vector<std::string_view> points = {"", "."};
  const std::vector<std::string> texts[] = {
      textsOf({signs,
               {"", "0", "7", "00", "12", "1000", "123456789012345678901"},
               points,
               {"", "5", "05", "250", "0000001"},
               {"", "e", "E", "e+", "e-", "e3", "E-2", "e+10", "e0", "e-0",
                "e999", "e-999", "e308", "e-320", "e-330"},
               {"", "x", ".5", "e", "e1"}}),
      textsOf(
          {signs,
           {"0x", "0X"},
           {"", "0", "1", "a", "F", "1f", "g"},
           points,
           {"", "8", "08", "c0", "g"},
           {"", "p", "P", "p1", "p-1", "p+4", "P99999", "p-99999", "p-1070"},
           {"", "z", "p2"}}),
  };
  int differences = 0;
  for (const auto& group : texts) {
    for (const std::string& text : group) {
      char* end = nullptr;
      const double converted = std::strtod(text.c_str(), &end);
      // Where nothing converts, the standard's zero: one C runtime answers
      // "-x" with a negative zero.
      const double expected = end == text.c_str() ? 0.0 : converted;
      const double read = leadingDecimal(text);
      const bool same = std::isnan(expected)
                            ? std::isnan(read)
                            : read == expected &&
                                  std::signbit(read) == std::signbit(expected);
      if (same || ++differences > 10) continue;
      ADD_FAILURE() << "'" << text << "' reads as " << read << "; strtod reads "
                    << expected;
    }
  }
}

TEST(NumbersTest, LeadingIntegerAgreesWithStrtolOnNumbersBuiltPieceByPiece) {
  const std::vector<std::string> texts =
      textsOf({{"", "-", "+", " ", "\n+", "+-"},
               {"", "0", "7", "00", "12", "ff", "F0", "g", "z", "0x", "0X1a",
                "0x0x1", "0xg", "2147483647", "2147483648", "7fffffff",
                "80000000", "99999999999", "123456789abcdef0123"},
               {"", "x", "9", " 1", ".5", "A"}});
  int differences = 0;
  for (const int base : {10, 16}) {
    for (const std::string& text : texts) {
      const long wide = std::strtol(text.c_str(), nullptr, base);
      const auto expected =
          static_cast<int32_t>(std::clamp<long>(wide, kInt32Min, kInt32Max));
      const int32_t read = leadingInteger(text, base);
      if (read == expected || ++differences > 10) continue;
      ADD_FAILURE() << "'" << text << "' in base " << base << " reads as "
                    << read << "; strtol reads " << expected;
    }
  }
}

// Bitwise equality, with every NaN equal to every other.
testing::AssertionResult isSameDouble(double expected, double actual) {
  if (std::memcmp(&expected, &actual, sizeof expected) == 0 ||
      (std::isnan(expected) && std::isnan(actual))) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << std::hexfloat << actual << " instead of " << expected;
}

// The C library's strtod, in the C locale the tests run in, is the
// reference: hexadecimal numbers rounded at every bit of a normal and a
// subnormal double, ties to even, and past both ends of the range.
TEST(NumbersTest, LeadingDecimalRoundsHexadecimalNumbersAsStrtod) {
  const std::string_view kTexts[] = {
      "0x1.fffffffffffff8p1023",
      "0x1.fffffffffffff7ffffp1023",
      "0x1.fffffffffffffp1023",
      "0x1p1024",
      "0x1p-1074",
      "0x1p-1075",
      "0x1.000001p-1075",
      "0x1.8p-1074",
      "0x2.8p-1074",
      "0x3p-1076",
      "0x1p-1022",
      "0x0.fffffffffffffp-1022",
      "0x0.fffffffffffff8p-1022",
      "0x1.00000000000008p0",
      "0x1.00000000000008000001p0",
      "0x1.00000000000018p0",
      // The seventeenth digit lies past the 61 bits kept: a 0 there leaves
      // the tie, a 1 lifts the value above it.
      "0x1.0000000000000800p0",
      "0x1.0000000000000801p0",
      "0xffffffffffffffffffffp0",
      "0x.00000000000000000001p80",
      "0x123456789abcdef0123p-70",
      "0x1p+3",
      "0x1P-3",
      "0x1p",
      "0x1p-",
      "0x1.p+x",
      "0x0p99999",
      "-0x1.8p-1074",
      "0x1p999999999999999999999",
      "0x1p-999999999999999999999",
  };
  for (const std::string_view text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(isSameDouble(std::strtod(std::string(text).c_str(), nullptr),
                             leadingDecimal(text)));
  }
}

// Random decimal and hexadecimal texts, with points, exponents of every
// size and long runs of digits, against strtod.
TEST(NumbersTest, LeadingDecimalReadsRandomNumbersAsStrtod) {
  std::mt19937_64 random(28);
  constexpr std::string_view kDigits[] = {"0123456789",
                                          "0123456789abcdefABCDEF"};
  for (int round = 0; round < 200000; ++round) {
    const bool hex = round % 2 == 1;
    std::string text = random() % 4 == 0 ? "-" : "";
    if (hex) text += "0x";
    const size_t length = 1 + random() % 30;
    const size_t point = random() % (length + 2);
    for (size_t index = 0; index < length; ++index) {
      if (index == point) text += '.';
      text += kDigits[hex][random() % kDigits[hex].size()];
      if (random() % 5 == 0) text += '0';
    }
    if (random() % 2 == 0) {
      text += hex ? 'p' : 'e';
      text += "\0-+"[random() % 3];
      if (text.back() == '\0') text.pop_back();
      text += std::to_string(random() % (random() % 2 == 0 ? 30 : 1200));
    }
    if (!isSameDouble(std::strtod(text.c_str(), nullptr),
                      leadingDecimal(text))) {
      ADD_FAILURE() << text << ": " << std::hexfloat << leadingDecimal(text)
                    << " instead of " << std::strtod(text.c_str(), nullptr);
      return;
    }
  }
}

// printf's %.<precision>g in the C locale is the reference: ties at the
// last kept digit, roundings that carry into a new digit, and the switch
// between the notations at both of its ends.
TEST(NumbersTest, FormatGeneralWritesAsPrintf) {
  const std::pair<double, int> kCases[] = {
      {2.5, 1},
      {3.5, 1},
      {0.5, 1},
      {1234565, 6},
      {1234575, 6},
      {9.9999995, 6},
      {999999.5, 6},
      {99999.95, 6},
      {0.000099999995, 6},
      {0.0001, 6},
      {0.00001, 6},
      {123456, 6},
      {1234567, 6},
      {1e21, 17},
      {0.1, 17},
      {1.0 / 3, 17},
      {5e-324, 6},
      {2.2250738585072014e-308, 17},
      {1.7976931348623157e308, 17},
      {-0.0, 6},
      {-1e-300, 3},
      {8.5, 1},
      {0x1p-60, 12},
      {0x1p70, 17},
      {4503599627370497.5, 17},
      // 5 / 2^24 and 7 / 2^24 are 2.98023223876953125e-7 and
      // 4.17232513427734375e-7 exactly: ties at 17 digits, with an even and
      // an odd digit kept, among the magnitudes rounded digit by digit.
      {0x5p-24, 17},
      {0x7p-24, 17},
  };
  for (const auto& [x, precision] : kCases) {
    SCOPED_TRACE(testing::Message()
                 << std::hexfloat << x << " to " << precision);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.*g", precision, x);
    EXPECT_EQ(expected, formatGeneral(x, precision));
  }
  EXPECT_EQ("inf", formatGeneral(std::numeric_limits<double>::infinity(), 6));
  EXPECT_EQ("-inf", formatGeneral(-std::numeric_limits<double>::infinity(), 6));
}

// Every kind of double: random bit patterns, which are mostly far from 1,
// and random mantissas near it, at every precision.
TEST(NumbersTest, FormatGeneralWritesRandomDoublesAsPrintf) {
  std::mt19937_64 random(28);
  for (int round = 0; round < 50000; ++round) {
    const int precision = 1 + round % 17;
    const uint64_t bits = random();
    double x = 0;
    std::memcpy(&x, &bits, sizeof x);
    if (round % 2 == 0) {
      x = std::ldexp(static_cast<double>(random() >> 11),
                     static_cast<int>(random() % 140) - 100);
    }
    if (!std::isfinite(x)) continue;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.*g", precision, x);
    if (formatGeneral(x, precision) != expected) {
      ADD_FAILURE() << std::hexfloat << x << " to " << precision << ": "
                    << formatGeneral(x, precision) << " instead of "
                    << expected;
      return;
    }
  }
}

}  // namespace
