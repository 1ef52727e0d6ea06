// Copying a record's fixed part, which both directions do once per style.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "css_filter.h"

// Copies the fixed part of a record sixteen bytes at a time. The compiler
// makes a plain copy of this size a string instruction, whose start-up
// costs more than the copy itself.
inline void copyFixedPart(void* to, const void* from) {
  constexpr size_t kFixedSize = sizeof(StyleRecord);
#if defined(__SSE2__)
  constexpr size_t kWholeSteps = kFixedSize / 16;
  auto* target = static_cast<unsigned char*>(to);
  const auto* source = static_cast<const unsigned char*>(from);
  for (size_t step = 0; step < kWholeSteps; ++step) {
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(target + 16 * step),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16 * step)));
  }
  std::memcpy(target + 16 * kWholeSteps, source + 16 * kWholeSteps,
              kFixedSize % 16);
#else
  std::memcpy(to, from, kFixedSize);
#endif
}
