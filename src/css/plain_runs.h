// Plain runs of the scanner: the stretches of a prelude, a block or a
// skipped at-rule block in which no byte needs handling of its own, found
// sixteen bytes at a time where the build has SSE2.
#pragma once

#include <cstddef>
#include <string_view>

#include "css/byte_class.h"

// The bytes at which a comment "/*" or a delimiter "<!--" or "-->" can
// start.
constexpr bool mayStartComment(unsigned char c) {
  return c == '/' || c == '<' || c == '-';
}
// Whether c and the byte after it start a comment or a delimiter; the
// scanner looks at the rest.
constexpr bool startsComment(char c, char next) {
  return (c == '/' && next == '*') || (c == '<' && next == '!') ||
         (c == '-' && next == '-');
}

// Bytes a prelude cannot take in bulk: its ends, the at-rule mark, comment
// starts and control characters (which are dropped).
inline constexpr ByteClass kPreludeStops =
    makeByteClass({{0x00, 0x1F}}, "{;@/<-\x7F");
// The same when the control characters stay in the prelude.
inline constexpr ByteClass kKeptControlPreludeStops =
    makeByteClass({}, "{;@/<-");
// Bytes a block cannot take in bulk: its end, comment starts and control
// characters.
inline constexpr ByteClass kBlockStops =
    makeByteClass({{0x00, 0x1F}}, "}/<-\x7F");
// The same when the control characters go with the block's bytes to a
// parser that drops them.
inline constexpr ByteClass kParsedBlockStops = makeByteClass({}, "}/<-");
// Bytes that matter while an at-rule block is skipped: its braces and
// comment starts.
inline constexpr ByteClass kAtRuleStops = makeByteClass({}, "{}/<-");

// The end of the run at position of bytes that need no handling of their
// own in this kind of token: the first stop, where a '/', '<' or '-' stops
// only when it starts a comment or delimiter or is the last byte. A hyphen
// in a name or a slash in a path is common, so they stay in the run.
template <const ByteClass& stops, ScanPath path = kFastestScan>
size_t plainRunEnd(std::string_view text, size_t position) {
  const size_t size = text.size();
#if defined(__SSE2__)
  if constexpr (path == ScanPath::Sse2) {
    using namespace byte_scan;
    // Each step loads its sixteen bytes and the sixteen from one byte on,
    // so it needs seventeen; the rest goes the portable way.
    while (size - position >= 17) {
      const char* bytes = text.data() + position;
      const __m128i chunk = load16(bytes);
      const __m128i next = load16(bytes + 1);
      const auto is = [](__m128i lanes, char c) {
        return _mm_cmpeq_epi8(lanes, _mm_set1_epi8(c));
      };
      const __m128i pairStarts = _mm_or_si128(
          _mm_or_si128(_mm_and_si128(is(chunk, '/'), is(next, '*')),
                       _mm_and_si128(is(chunk, '<'), is(next, '!'))),
          _mm_and_si128(is(chunk, '-'), is(next, '-')));
      const __m128i mayStart = _mm_or_si128(
          _mm_or_si128(is(chunk, '/'), is(chunk, '<')), is(chunk, '-'));
      const __m128i lone = _mm_andnot_si128(pairStarts, mayStart);
      const auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_andnot_si128(lone, membersOf<stops>(chunk))));
      if (mask != 0) {
        return position + static_cast<size_t>(std::countr_zero(mask));
      }
      position += 16;
    }
  }
#endif
  for (;;) {
    position = findMember<stops, ScanPath::Portable>(text, position);
    if (position + 1 >= size) return position;
    const char c = text[position];
    if (!mayStartComment(c) || startsComment(c, text[position + 1])) {
      return position;
    }
    ++position;
  }
}
