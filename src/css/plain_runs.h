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

#if defined(__SSE2__)
namespace byte_scan {

// Steps sixteen bytes at a time from position while seventeen are left,
// as each step looks at its sixteen bytes and at the sixteen from one byte
// on: the first place where the lanes hits(chunk, next) gives are set, or
// kNoHit with position moved to where fewer than seventeen are left, which
// go the portable way. Inlined always, with the test of its caller, which
// would otherwise cost a call per step.
inline constexpr size_t kNoHit = std::string_view::npos;
template <typename Hits>
[[gnu::always_inline]] inline size_t sse2FindPair(std::string_view text,
                                                  size_t& position, Hits hits) {
  while (text.size() - position >= 17) {
    const char* bytes = text.data() + position;
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(hits(load16(bytes), load16(bytes + 1))));
    if (mask != 0) {
      return position + static_cast<size_t>(std::countr_zero(mask));
    }
    position += 16;
  }
  return kNoHit;
}

inline __m128i lanesEqual(__m128i lanes, char c) {
  return _mm_cmpeq_epi8(lanes, _mm_set1_epi8(c));
}

}  // namespace byte_scan
#endif

// The end of the run at position of bytes that need no handling of their
// own in this kind of token: the first stop, where a '/', '<' or '-' stops
// only when it starts a comment or delimiter or is the last byte. A hyphen
// in a name or a slash in a path is common, so they stay in the run.
//
// Inlined always: the scanner calls it from a loop per kind of code page,
// and a call per run would cost the single-byte loops more than its body.
template <const ByteClass& stops, ScanPath path = kFastestScan>
[[gnu::always_inline]] inline size_t plainRunEnd(std::string_view text,
                                                 size_t position) {
  const size_t size = text.size();
#if defined(__SSE2__)
  if constexpr (path == ScanPath::Sse2) {
    using namespace byte_scan;
    const size_t hit =
        sse2FindPair(text, position, [](__m128i chunk, __m128i next) {
          const auto is = lanesEqual;
          const __m128i pairStarts = _mm_or_si128(
              _mm_or_si128(_mm_and_si128(is(chunk, '/'), is(next, '*')),
                           _mm_and_si128(is(chunk, '<'), is(next, '!'))),
              _mm_and_si128(is(chunk, '-'), is(next, '-')));
          const __m128i mayStart = _mm_or_si128(
              _mm_or_si128(is(chunk, '/'), is(chunk, '<')), is(chunk, '-'));
          const __m128i lone = _mm_andnot_si128(pairStarts, mayStart);
          return _mm_andnot_si128(lone, membersOf<stops>(chunk));
        });
    if (hit != kNoHit) return hit;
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

// The position of the first "*/" at or after position, or the end of text
// when there is none. Sixteen places per step with SSE2: a comment's text
// often holds many a '*' (a banner, a line start) that ends no comment.
// Inlined always into the comment skip, which would otherwise pay a call
// per comment.
template <ScanPath path = kFastestScan>
[[gnu::always_inline]] inline size_t commentEnd(std::string_view text,
                                                size_t position) {
  const size_t size = text.size();
#if defined(__SSE2__)
  if constexpr (path == ScanPath::Sse2) {
    using namespace byte_scan;
    const size_t hit =
        sse2FindPair(text, position, [](__m128i chunk, __m128i next) {
          return _mm_and_si128(lanesEqual(chunk, '*'), lanesEqual(next, '/'));
        });
    if (hit != kNoHit) return hit;
  }
#endif
  const size_t found = text.find("*/", position);
  return found == std::string_view::npos ? size : found;
}
