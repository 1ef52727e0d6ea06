// The byte searches: whole blocks of sixteen bytes with SSE2, the rest one
// at a time, so that nothing past the given bytes is read.
#include "platform/byte_search.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

const void* findByte(const void* bytes, int value, size_t sizeBytes) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  const auto wanted = static_cast<unsigned char>(value);
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(wanted));
  for (; sizeBytes >= 16; at += 16, sizeBytes -= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern));
    if (found != 0) return at + __builtin_ctz(static_cast<unsigned>(found));
  }
#endif
  for (; sizeBytes > 0; ++at, --sizeBytes) {
    if (*at == wanted) return at;
  }
  return nullptr;
}

int compareBytes(const void* left, const void* right, size_t sizeBytes) {
  const auto* leftAt = static_cast<const unsigned char*>(left);
  const auto* rightAt = static_cast<const unsigned char*>(right);
#if defined(__SSE2__)
  for (; sizeBytes >= 16; leftAt += 16, rightAt += 16, sizeBytes -= 16) {
    const __m128i leftBlock =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(leftAt));
    const __m128i rightBlock =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(rightAt));
    const unsigned equal = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(leftBlock, rightBlock)));
    if (equal != 0xFFFF) {
      const unsigned first = static_cast<unsigned>(__builtin_ctz(~equal));
      return leftAt[first] - rightAt[first];
    }
  }
#endif
  for (; sizeBytes > 0; ++leftAt, ++rightAt, --sizeBytes) {
    if (*leftAt != *rightAt) return *leftAt - *rightAt;
  }
  return 0;
}

}  // namespace platform
