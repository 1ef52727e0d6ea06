// The exports as built into this test program.
#include "filter_functions.h"

const FilterFunctions& filterUnderTest() {
  static constexpr FilterFunctions kBuiltIn{&QP_Import, &QP_Export,
                                            &GetFilterInfo};
  return kBuiltIn;
}

const char* filterUnderTestLabel() { return "builtin"; }
