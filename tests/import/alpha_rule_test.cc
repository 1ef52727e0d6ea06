// Opacity and alpha texts to the byte the host stores.
#include "import/alpha_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace {

TEST(AlphaRuleTest, AlphaByteClampsScalesAndRoundsHalfAway) {
  struct Case {
    std::string_view text;
    uint8_t alpha;
  };
  // Scaled by 255, 0.5 gives 127.5 and rounds up to 128, 0.002 gives 0.51 and becomes 1, but 0.998
  // gives 254.49 and stays 254; "abc" and "nan" expect 0.
  const Case cases[] = {
      {"0.5", 128},   {".5", 128}, {"0.25", 64},   {"1", 255},
      {"2", 255},     {"-1", 0},   {"0", 0},       {"0.001", 0},
      {"0.002", 1},   {"abc", 0},  {"nan", 0},     {"inf", 255},
      {"1e999", 255}, {"-inf", 0}, {"0.998", 254}, {"0.999", 255},
      {"--1", 0},
  };
  for (const Case& c : cases) {
    // A failed EXPECT_EQ does not print the text itself, so the trace names the case.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(alphaByte(c.text), c.alpha);
  }
}

}  // namespace
