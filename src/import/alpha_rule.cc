// Opacity and alpha texts to the byte the host stores.
#include "import/alpha_rule.h"

#include <cmath>

#include "base/numbers.h"
#include "values/length.h"

uint8_t alphaByte(std::string_view text) {
  const double alpha = leadingDecimal(text);
  if (std::isnan(alpha)) return 0;
  return static_cast<uint8_t>(
      roundHalfAway(std::fmin(std::fmax(alpha, 0.0), 1.0) * 255));
}
