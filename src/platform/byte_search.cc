// The byte searches: whole blocks of sixteen bytes with SSE2, the rest one
// at a time, so that nothing past the given bytes is read. The copies and
// fills read or write short ends as two overlapping pieces.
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

namespace {

// The loops below must not be turned back into calls of memcpy or memset,
// which the Windows build defines with them: every piece is a load and a
// store of a fixed size.
template <size_t kBytes>
struct Piece {
  unsigned char bytes[kBytes];
};

template <size_t kBytes>
Piece<kBytes> loadPiece(const unsigned char* at) {
  Piece<kBytes> piece;
  __builtin_memcpy(&piece, at, kBytes);
  return piece;
}

template <size_t kBytes>
void storePiece(unsigned char* at, const Piece<kBytes>& piece) {
  __builtin_memcpy(at, &piece, kBytes);
}

// Up to twice kBytes, as a first and a last piece that may overlap; both
// are read before either is written.
template <size_t kBytes>
void copyEnds(unsigned char* to, const unsigned char* from, size_t sizeBytes) {
  const Piece<kBytes> first = loadPiece<kBytes>(from);
  const Piece<kBytes> last = loadPiece<kBytes>(from + sizeBytes - kBytes);
  storePiece(to, first);
  storePiece(to + sizeBytes - kBytes, last);
}

}  // namespace

void copyBytes(void* destination, const void* source, size_t sizeBytes) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (sizeBytes <= 32) {
    if (sizeBytes >= 16) return copyEnds<16>(to, from, sizeBytes);
    if (sizeBytes >= 8) return copyEnds<8>(to, from, sizeBytes);
    if (sizeBytes >= 4) return copyEnds<4>(to, from, sizeBytes);
    if (sizeBytes >= 2) return copyEnds<2>(to, from, sizeBytes);
    if (sizeBytes == 1) *to = *from;
    return;
  }
  // The last (or, going backwards, the first) sixteen bytes are read before
  // anything is written, and each block is read before it is written, so
  // overlapping ranges copy as memmove does.
  const auto toAddress = reinterpret_cast<uintptr_t>(to);
  const auto fromAddress = reinterpret_cast<uintptr_t>(from);
  if (toAddress - fromAddress >= sizeBytes) {
    const Piece<16> last = loadPiece<16>(from + sizeBytes - 16);
    size_t at = 0;
    for (; at + 16 < sizeBytes; at += 16) {
      storePiece(to + at, loadPiece<16>(from + at));
    }
    storePiece(to + sizeBytes - 16, last);
    return;
  }
  const Piece<16> first = loadPiece<16>(from);
  size_t end = sizeBytes;
  for (; end > 16; end -= 16) {
    storePiece(to + end - 16, loadPiece<16>(from + end - 16));
  }
  storePiece(to, first);
}

void fillBytes(void* destination, int value, size_t sizeBytes) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto byte = static_cast<unsigned char>(value);
  if (sizeBytes < 16) {
    for (; sizeBytes > 0; ++to, --sizeBytes) *to = byte;
    return;
  }
  Piece<16> piece;
  for (unsigned char& each : piece.bytes) each = byte;
  size_t at = 0;
  for (; at + 16 < sizeBytes; at += 16) storePiece(to + at, piece);
  storePiece(to + sizeBytes - 16, piece);
}

}  // namespace platform
