// The reader's byte scans, a byte at a time and sixteen at a time, against
// plain loops over the same texts; each text lies in a buffer of exactly its
// size, so that a read past its end shows up under AddressSanitizer, and the
// masks' texts also against pages that cannot be read, so that a read
// before or past a text faults in every build.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "css/byte_class.h"
#include "css/plain_runs.h"
#include "support/closed_page_text.h"

namespace {

// The reader's value bytes and the space, told by plain comparisons.
bool isValueOrSpace(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c >= 0x80 ||
         (c != 0 && std::strchr(" \"#%'(),-./", c) != nullptr);
}

constexpr ByteClass kValueBytes = makeByteClass(
    {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}, {0x80, 0xFF}, {'\'', ')'}, {',', '/'}},
    " \"#%");
// A class of ranges at both ends of the byte values and a single byte.
constexpr ByteClass kEdges =
    makeByteClass({{0x00, 0x1F}, {0xF0, 0xFF}}, "\x7F");

bool isEdge(unsigned char c) { return c < 0x20 || c >= 0xF0 || c == 0x7F; }

// A copy of text in a heap block of exactly its size.
class ExactText {
 public:
  explicit ExactText(std::string_view text)
      : bytes(std::make_unique<char[]>(text.size())), size(text.size()) {
    if (size > 0) std::memcpy(bytes.get(), text.data(), size);
  }
  std::string_view view() const { return {bytes.get(), size}; }

 private:
  std::unique_ptr<char[]> bytes;
  size_t size;
};

template <typename Predicate>
size_t referenceFind(std::string_view text, size_t position, bool wantMember,
                     Predicate isMember) {
  while (position < text.size() &&
         isMember(static_cast<unsigned char>(text[position])) != wantMember) {
    ++position;
  }
  return position;
}

// Both paths and the reference on one text, from every start position.
template <const ByteClass& byteClass, typename Predicate>
void expectScansAgree(std::string_view written, Predicate isMember) {
  const ExactText exact(written);
  const std::string_view text = exact.view();
  for (size_t start = 0; start <= text.size(); ++start) {
    SCOPED_TRACE("size " + std::to_string(text.size()) + ", start " +
                 std::to_string(start));
    const size_t member = referenceFind(text, start, true, isMember);
    const size_t other = referenceFind(text, start, false, isMember);
    EXPECT_EQ((findMember<byteClass, ScanPath::Portable>(text, start)), member);
    EXPECT_EQ((memberRunEnd<byteClass, ScanPath::Portable>(text, start)),
              other);
    if constexpr (kHasSse2Scan) {
      EXPECT_EQ((findMember<byteClass, ScanPath::Sse2>(text, start)), member);
      EXPECT_EQ((memberRunEnd<byteClass, ScanPath::Sse2>(text, start)), other);
    }
  }
}

TEST(ByteScanTest, EveryByteIsClassedAsThePredicateSays) {
  // Each byte value in a text of its own and in the middle of a run of
  // sixteen others of the opposite kind.
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE("byte " + std::to_string(value));
    const char c = static_cast<char>(value);
    const char valueFiller = isValueOrSpace(value) ? '!' : 'a';
    const char edgeFiller = isEdge(value) ? 'a' : '\x01';
    expectScansAgree<kValueBytes>(std::string(1, c), isValueOrSpace);
    expectScansAgree<kValueBytes>(
        std::string(7, valueFiller) + c + std::string(16, valueFiller),
        isValueOrSpace);
    expectScansAgree<kEdges>(
        std::string(20, edgeFiller) + c + std::string(3, edgeFiller), isEdge);
  }
}

TEST(ByteScanTest, TextsEndingAtEveryOffsetOfAStep) {
  // Every length up to three steps, with the one byte that ends a run at
  // every place or nowhere.
  for (size_t size = 0; size <= 48; ++size) {
    expectScansAgree<kValueBytes>(std::string(size, 'a'), isValueOrSpace);
    for (size_t place = 0; place < size; ++place) {
      std::string text(size, 'a');
      text[place] = ';';
      expectScansAgree<kValueBytes>(text, isValueOrSpace);
    }
  }
}

TEST(ByteScanTest, AHighByteIsFoundAtEveryPlaceOfTheGatheredSteps) {
  // Every length up to three gathered steps and a tail, all ASCII (DEL
  // included) or with one byte from 0x80 up at every place.
  for (size_t size = 0; size <= 200; ++size) {
    SCOPED_TRACE("size " + std::to_string(size));
    EXPECT_FALSE(holdsHighByte(ExactText(std::string(size, '\x7F')).view()));
    for (size_t place = 0; place < size; ++place) {
      SCOPED_TRACE("place " + std::to_string(place));
      std::string text(size, 'a');
      text[place] = static_cast<char>(place % 2 == 0 ? 0x80 : 0xFF);
      EXPECT_TRUE(holdsHighByte(ExactText(text).view()));
    }
  }
}

// classMasks of two classes on both paths against plain loops over the
// same text, from every start position.
void expectMasksAgreeOn(std::string_view text) {
  for (size_t start = 0; start < text.size(); ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::array<unsigned, 2> expected{};
    for (size_t i = 0; i < 16 && start + i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[start + i]);
      expected[0] |= unsigned{isEdge(c)} << i;
      expected[1] |= unsigned{isValueOrSpace(c)} << i;
    }
    EXPECT_EQ(expected, (classMasks<ScanPath::Portable, kEdges, kValueBytes>(
                            text, start)));
    if constexpr (kHasSse2Scan) {
      EXPECT_EQ(expected,
                (classMasks<ScanPath::Sse2, kEdges, kValueBytes>(text, start)));
    }
  }
}

void expectMasksAgree(std::string_view written) {
  expectMasksAgreeOn(ExactText(written).view());
}

TEST(ByteScanTest, ClassMasksHoldOneBitPerByteUpToTheEnd) {
  // Every length up to three steps: members of either class at no place, at
  // one or two places, and everywhere.
  for (size_t size = 0; size <= 48; ++size) {
    SCOPED_TRACE("size " + std::to_string(size));
    expectMasksAgree(std::string(size, '\x01'));
    // Beside a page that cannot be read on either side, a read before or
    // past the text faults in every build.
    std::string mixed(size, ';');
    for (size_t i = 0; i < size; i += 3) mixed[i] = i % 2 == 0 ? 'a' : '\xF5';
    for (const auto side :
         {TextBesideClosedPage::After, TextBesideClosedPage::Before}) {
      const TextBesideClosedPage paged(mixed, side);
      expectMasksAgreeOn(paged.view());
    }
    for (size_t place = 0; place <= size; ++place) {
      for (size_t other = place; other <= size; ++other) {
        SCOPED_TRACE("members at " + std::to_string(place) + " and " +
                     std::to_string(other));
        std::string text(size, ';');
        if (place < size) text[place] = '\xF5';
        if (other < size) text[other] = 'a';
        expectMasksAgree(text);
      }
    }
  }
}

// The end of the plain run at position as the scanner defines it, one
// byte at a time.
template <typename Predicate>
size_t referenceRunEnd(std::string_view text, size_t position,
                       Predicate isStop) {
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (!isStop(static_cast<unsigned char>(c))) continue;
    if (c != '/' && c != '<' && c != '-') return position;
    if (position + 1 == text.size()) return position;
    const char next = text[position + 1];
    if ((c == '/' && next == '*') || (c == '<' && next == '!') ||
        (c == '-' && next == '-')) {
      return position;
    }
  }
  return position;
}

bool isBlockStop(unsigned char c) {
  return c < 0x20 || c == 0x7F || std::strchr("}/<-", c) != nullptr;
}
bool isParsedBlockStop(unsigned char c) {
  return c != 0 && std::strchr("}/<-", c) != nullptr;
}
bool isPreludeStop(unsigned char c) {
  return c < 0x20 || c == 0x7F || std::strchr("{;@/<-", c) != nullptr;
}
bool isKeptControlPreludeStop(unsigned char c) {
  return c != 0 && std::strchr("{;@/<-", c) != nullptr;
}
bool isAtRuleStop(unsigned char c) {
  return c != 0 && std::strchr("{}/<-", c) != nullptr;
}

template <const ByteClass& stops, typename Predicate>
void expectRunEndsAgree(std::string_view written, Predicate isStop) {
  const ExactText exact(written);
  const std::string_view text = exact.view();
  for (size_t start = 0; start <= text.size(); ++start) {
    SCOPED_TRACE("\"" + std::string(written) + "\" from " +
                 std::to_string(start));
    const size_t expected = referenceRunEnd(text, start, isStop);
    EXPECT_EQ((plainRunEnd<stops, ScanPath::Portable>(text, start)), expected);
    if constexpr (kHasSse2Scan) {
      EXPECT_EQ((plainRunEnd<stops, ScanPath::Sse2>(text, start)), expected);
    }
  }
}

TEST(ByteScanTest, PlainRunsEndAtStopsAndCommentStartsOnly) {
  // Pieces that stop a run or let it go on, placed at every offset of texts
  // up to three steps long, the end of the text included.
  const std::string_view pieces[] = {"/*",   "<!", "--", "-a", "/a", "<a",
                                     "-",    "/",  "<",  "}",  "{",  "\t",
                                     "\x7F", "*/", "-}", "a-", ";",  "@"};
  for (std::string_view piece : pieces) {
    for (size_t size = piece.size(); size <= 40; ++size) {
      for (size_t place = 0; place + piece.size() <= size; ++place) {
        std::string text(size, 'x');
        text.replace(place, piece.size(), piece);
        expectRunEndsAgree<kBlockStops>(text, isBlockStop);
        expectRunEndsAgree<kParsedBlockStops>(text, isParsedBlockStop);
        expectRunEndsAgree<kAtRuleStops>(text, isAtRuleStop);
        expectRunEndsAgree<kPreludeStops>(text, isPreludeStop);
        expectRunEndsAgree<kKeptControlPreludeStops>(text,
                                                     isKeptControlPreludeStop);
      }
    }
  }
}

TEST(ByteScanTest, CommentEndsAreTheFirstStarSlashFromTheStart) {
  // Pieces with and without a "*/", at every offset of texts up to three
  // steps long, searched from every start.
  const std::string_view pieces[] = {"*/",   "*",  "/",  "**/",
                                     "*/*/", "/*", "*x/"};
  for (std::string_view piece : pieces) {
    for (size_t size = piece.size(); size <= 40; ++size) {
      for (size_t place = 0; place + piece.size() <= size; ++place) {
        std::string written(size, '-');
        written.replace(place, piece.size(), piece);
        const ExactText exact(written);
        const std::string_view text = exact.view();
        for (size_t start = 0; start <= size; ++start) {
          SCOPED_TRACE("\"" + written + "\" from " + std::to_string(start));
          size_t expected = start;
          while (expected < size &&
                 !(text[expected] == '*' && expected + 1 < size &&
                   text[expected + 1] == '/')) {
            ++expected;
          }
          EXPECT_EQ(expected, commentEnd<ScanPath::Portable>(text, start));
          if constexpr (kHasSse2Scan) {
            EXPECT_EQ(expected, commentEnd<ScanPath::Sse2>(text, start));
          }
        }
      }
    }
  }
}

}  // namespace
