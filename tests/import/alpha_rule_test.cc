// The number reader behind opacity and alpha texts, and the byte it gives.
#include "import/alpha_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace {

TEST(AlphaRuleTest, LeadingDecimalReadsWhatStrtodReads) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view text;
    double number;
  };
  const Case cases[] = {
      {"0.5", 0.5},    {".5", 0.5},       {"5.", 5},       {"  0.25", 0.25},
      {"\t\n1", 1},    {"+1", 1},         {"-1", -1},      {"1e-1", 0.1},
      {"1E1", 10},     {"1e", 1},         {"1e+", 1},      {"2.5x", 2.5},
      {"0.5.1", 0.5},  {"abc", 0},        {"", 0},         {".", 0},
      {"-", 0},        {"+.", 0},         {"0x1p-1", 0.5}, {"0X.8", 0.5},
      {"0x", 0},       {"0xg", 0},        {"inf", kInf},   {"-Infinity", -kInf},
      {"1e999", kInf}, {"-1e999", -kInf}, {"1e-999", 0},   {"0.5%", 0.5},
      // One sign only: a second one leaves no number to read.
      {"--0.5", 0},    {"+-1", 0},        {"-+1", 0},      {"+-inf", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(leadingDecimal(c.text), c.number);
  }
  EXPECT_TRUE(std::isnan(leadingDecimal("nan")));
}

TEST(AlphaRuleTest, AlphaByteClampsScalesAndRoundsHalfAway) {
  struct Case {
    std::string_view text;
    uint8_t alpha;
  };
  const Case cases[] = {
      {"0.5", 128},   {".5", 128}, {"0.25", 64},   {"1", 255},
      {"2", 255},     {"-1", 0},   {"0", 0},       {"0.001", 0},
      {"0.002", 1},   {"abc", 0},  {"nan", 0},     {"inf", 255},
      {"1e999", 255}, {"-inf", 0}, {"0.998", 254}, {"0.999", 255},
      {"--1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(alphaByte(c.text), c.alpha);
  }
}

}  // namespace
