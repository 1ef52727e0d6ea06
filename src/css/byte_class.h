// Sets of bytes that the reader's inner loops look for, sixteen bytes per
// step with SSE2 and a byte at a time elsewhere. A set is a few ranges and
// single bytes, from which both forms are made, so they cannot disagree.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "css/char_table.h"

struct ByteRange {
  unsigned char first;
  unsigned char last;
};

struct ByteClass {
  std::array<ByteRange, 6> ranges;
  size_t rangeCount;
  std::array<unsigned char, 10> singles;
  size_t singleCount;
  CharTable table;
};

// The class of ranges and singles; more than the arrays hold does not
// compile, as constexpr evaluation stops there.
constexpr ByteClass makeByteClass(std::initializer_list<ByteRange> ranges,
                                  std::string_view singles) {
  ByteClass byteClass{};
  for (ByteRange range : ranges) {
    byteClass.ranges[byteClass.rangeCount++] = range;
  }
  for (char c : singles) {
    byteClass.singles[byteClass.singleCount++] = static_cast<unsigned char>(c);
  }
  byteClass.table = makeCharTable([&](unsigned char c) {
    for (ByteRange range : ranges) {
      if (c >= range.first && c <= range.last) return true;
    }
    return singles.find(static_cast<char>(c)) != std::string_view::npos;
  });
  return byteClass;
}

// The control characters, as isControlChar names them.
inline constexpr ByteClass kControlChars =
    makeByteClass({{0x00, 0x1F}}, "\x7F");
// The bytes from 0x80 up, among which any lead byte is.
inline constexpr ByteClass kHighBytes = makeByteClass({{0x80, 0xFF}}, "");

// How a scan steps: a byte at a time, or sixteen bytes at a time with SSE2
// (which every x86-64 processor has). The fastest one the build offers is
// the default; the tests run both on the same texts.
enum class ScanPath { Portable, Sse2 };
#if defined(__SSE2__)
constexpr bool kHasSse2Scan = true;
#else
constexpr bool kHasSse2Scan = false;
#endif
constexpr ScanPath kFastestScan =
    kHasSse2Scan ? ScanPath::Sse2 : ScanPath::Portable;

namespace byte_scan {

// The first position from position on whose byte is (wantMember) or is not
// (!wantMember) in the class; the end of text when there is none.
template <const ByteClass& byteClass, bool wantMember>
size_t portableFind(std::string_view text, size_t position) {
  const size_t size = text.size();
  // Four bytes per test while none of them is wanted; the bitwise or of
  // the four answers takes no branch per byte.
  while (size - position >= 4 &&
         (int{inTable(byteClass.table, text[position]) == wantMember} |
          int{inTable(byteClass.table, text[position + 1]) == wantMember} |
          int{inTable(byteClass.table, text[position + 2]) == wantMember} |
          int{inTable(byteClass.table, text[position + 3]) == wantMember}) ==
             0) {
    position += 4;
  }
  while (position < size &&
         inTable(byteClass.table, text[position]) != wantMember) {
    ++position;
  }
  return position;
}

#if defined(__SSE2__)
// One lane per byte of chunk: all ones where the byte is in the class.
template <const ByteClass& byteClass>
__m128i membersOf(__m128i chunk) {
  __m128i hits = _mm_setzero_si128();
  for (size_t i = 0; i < byteClass.singleCount; ++i) {
    hits = _mm_or_si128(
        hits,
        _mm_cmpeq_epi8(chunk,
                       _mm_set1_epi8(static_cast<char>(byteClass.singles[i]))));
  }
  for (size_t i = 0; i < byteClass.rangeCount; ++i) {
    const ByteRange range = byteClass.ranges[i];
    // first <= c <= last exactly when c - first, unsigned, is at most
    // last - first, which an unsigned minimum then leaves unchanged.
    const __m128i offset =
        _mm_sub_epi8(chunk, _mm_set1_epi8(static_cast<char>(range.first)));
    const __m128i span =
        _mm_set1_epi8(static_cast<char>(range.last - range.first));
    hits =
        _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset));
  }
  return hits;
}

// The sixteen bytes at bytes; the caller has checked that they are there.
inline __m128i load16(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// As portableFind, sixteen bytes per step while sixteen are left; the last
// fifteen or fewer go a byte at a time, so no load reaches past the end.
template <const ByteClass& byteClass, bool wantMember>
size_t sse2Find(std::string_view text, size_t position) {
  const size_t size = text.size();
  while (size - position >= 16) {
    const auto members = static_cast<unsigned>(_mm_movemask_epi8(
        membersOf<byteClass>(load16(text.data() + position))));
    const unsigned wanted = wantMember ? members : ~members & 0xFFFF;
    if (wanted != 0) {
      return position + static_cast<size_t>(std::countr_zero(wanted));
    }
    position += 16;
  }
  return portableFind<byteClass, wantMember>(text, position);
}
#endif

template <const ByteClass& byteClass, bool wantMember, ScanPath path>
size_t find(std::string_view text, size_t position) {
#if defined(__SSE2__)
  if constexpr (path == ScanPath::Sse2) {
    return sse2Find<byteClass, wantMember>(text, position);
  }
#endif
  static_assert(path == ScanPath::Portable || kHasSse2Scan,
                "no SSE2 on this build");
  return portableFind<byteClass, wantMember>(text, position);
}

}  // namespace byte_scan

// Whether text holds a byte from 0x80 up: with SSE2 the high bits of
// sixty-four bytes are gathered per test.
inline bool holdsHighByte(std::string_view text) {
  size_t position = 0;
#if defined(__SSE2__)
  using byte_scan::load16;
  for (; text.size() - position >= 64; position += 64) {
    const char* bytes = text.data() + position;
    const __m128i gathered =
        _mm_or_si128(_mm_or_si128(load16(bytes), load16(bytes + 16)),
                     _mm_or_si128(load16(bytes + 32), load16(bytes + 48)));
    // A lane's high bit is set exactly for a byte from 0x80 up.
    if (_mm_movemask_epi8(gathered) != 0) return true;
  }
#endif
  for (; position < text.size(); ++position) {
    if (static_cast<unsigned char>(text[position]) >= 0x80) return true;
  }
  return false;
}

// The first position from position on whose byte is in the class, or the
// end of text.
template <const ByteClass& byteClass, ScanPath path = kFastestScan>
size_t findMember(std::string_view text, size_t position) {
  return byte_scan::find<byteClass, true, path>(text, position);
}

// The end of the run of class members that starts at position.
template <const ByteClass& byteClass, ScanPath path = kFastestScan>
size_t memberRunEnd(std::string_view text, size_t position) {
  return byte_scan::find<byteClass, false, path>(text, position);
}

// One mask per class for the sixteen bytes of text from position, or as
// many as are left: bit i is set when the byte at position + i is in the
// class. Bits for bytes past the end stay clear, and no byte past the end
// is read.
template <ScanPath path, const ByteClass&... classes>
std::array<unsigned, sizeof...(classes)> classMasks(std::string_view text,
                                                    size_t position) {
  const size_t count = std::min<size_t>(text.size() - position, 16);
#if defined(__SSE2__)
  if constexpr (path == ScanPath::Sse2) {
    using namespace byte_scan;
    if (count == 16 || text.size() >= 16) {
      // A short last step classes the sixteen bytes that end the text and
      // drops the bits of the bytes before position.
      const size_t shift = 16 - count;
      const __m128i chunk = load16(text.data() + position - shift);
      return {(
          static_cast<unsigned>(_mm_movemask_epi8(membersOf<classes>(chunk))) >>
          shift)...};
    }
    // A text of fewer than sixteen bytes goes through a copy, whose other
    // lanes are masked off.
    char tail[16] = {};
    std::memcpy(tail, text.data() + position, count);
    const __m128i chunk = load16(tail);
    const unsigned present = (1u << count) - 1;
    return {
        (static_cast<unsigned>(_mm_movemask_epi8(membersOf<classes>(chunk))) &
         present)...};
  }
#endif
  std::array<unsigned, sizeof...(classes)> masks{};
  for (size_t i = 0; i < count; ++i) {
    const char c = text[position + i];
    size_t which = 0;
    ((masks[which++] |= unsigned{inTable(classes.table, c)} << i), ...);
  }
  return masks;
}
