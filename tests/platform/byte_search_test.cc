// The byte searches, copies and fills against a plain loop over the same
// bytes: every length around the sixteen-byte blocks, every position of the
// byte or the difference, copies between overlapping ranges either way,
// bytes above 0x7F, and buffers that end where the bytes end, so that a
// read or a write past them is caught by the sanitizers.
#include "platform/byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr size_t kMaxLength = 50;

// A heap copy of exactly the bytes, so that nothing readable follows them.
std::unique_ptr<unsigned char[]> exactCopy(
    const std::vector<unsigned char>& bytes) {
  auto copy = std::make_unique<unsigned char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return copy;
}

int sign(int value) { return (value > 0) - (value < 0); }

int plainCompare(const unsigned char* left, const unsigned char* right,
                 size_t sizeBytes) {
  for (size_t at = 0; at < sizeBytes; ++at) {
    if (left[at] != right[at]) return left[at] < right[at] ? -1 : 1;
  }
  return 0;
}

TEST(ByteSearchTest, FindsTheFirstEqualByteAtEveryPosition) {
  for (const unsigned char wanted : {0x00, 0x2A, 0x80, 0xFF}) {
    for (size_t length = 0; length <= kMaxLength; ++length) {
      for (size_t position = 0; position <= length; ++position) {
        SCOPED_TRACE(testing::Message() << "byte " << int{wanted} << ", length "
                                        << length << ", at " << position);
        std::vector<unsigned char> bytes(length, 0x41);
        // A second copy after the first shows that the first one is found.
        if (position < length) bytes[position] = wanted;
        if (position + 1 < length) bytes[position + 1] = wanted;
        // The same byte just past the end must not be found.
        std::vector<unsigned char> padded = bytes;
        padded.push_back(wanted);
        const auto exact = exactCopy(padded);
        const void* found = platform::findByte(exact.get(), wanted, length);
        const void* expected =
            position < length ? exact.get() + position : nullptr;
        EXPECT_EQ(expected, found);
      }
    }
  }
}

TEST(ByteSearchTest, ComparesAsUnsignedBytesAtEveryPosition) {
  for (size_t length = 0; length <= kMaxLength; ++length) {
    for (size_t position = 0; position <= length; ++position) {
      for (const auto& [leftByte, rightByte] :
           {std::pair<unsigned char, unsigned char>{0x10, 0x20},
            {0x90, 0x10},
            {0x7F, 0x80},
            {0xFF, 0xFE}}) {
        SCOPED_TRACE(testing::Message()
                     << "length " << length << ", at " << position << ", bytes "
                     << int{leftByte} << " and " << int{rightByte});
        std::vector<unsigned char> left(length, 0x61);
        std::vector<unsigned char> right(length, 0x61);
        if (position < length) {
          left[position] = leftByte;
          right[position] = rightByte;
          // A later difference the other way must not decide.
          if (position + 1 < length) {
            left[position + 1] = 0x00;
            right[position + 1] = 0xFF;
          }
        }
        const auto leftCopy = exactCopy(left);
        const auto rightCopy = exactCopy(right);
        EXPECT_EQ(plainCompare(leftCopy.get(), rightCopy.get(), length),
                  sign(platform::compareBytes(leftCopy.get(), rightCopy.get(),
                                              length)));
        EXPECT_EQ(plainCompare(rightCopy.get(), leftCopy.get(), length),
                  sign(platform::compareBytes(rightCopy.get(), leftCopy.get(),
                                              length)));
      }
    }
  }
}

// The references below copy and compare a byte at a time through volatile
// pointers, so that the compiler does not make them calls of memcpy or
// memcmp, which the Windows build defines with the functions under test.
std::vector<unsigned char> numberedBytes(size_t count) {
  std::vector<unsigned char> bytes(count);
  volatile unsigned char* at = bytes.data();
  for (size_t i = 0; i < count; ++i) {
    at[i] = static_cast<unsigned char>(i * 7 + 0x81);
  }
  return bytes;
}

std::unique_ptr<unsigned char[]> plainCopyOf(
    const std::vector<unsigned char>& bytes) {
  auto copy = std::make_unique<unsigned char[]>(bytes.size());
  volatile unsigned char* to = copy.get();
  for (size_t i = 0; i < bytes.size(); ++i) to[i] = bytes[i];
  return copy;
}

testing::AssertionResult holdsBytes(
    const unsigned char* actual, const std::vector<unsigned char>& expected) {
  const volatile unsigned char* at = actual;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (at[i] != expected[i]) {
      return testing::AssertionFailure() << "byte " << i << " is " << int{at[i]}
                                         << ", not " << int{expected[i]};
    }
  }
  return testing::AssertionSuccess();
}

TEST(ByteSearchTest, CopiesBetweenSeparateBuffersAtEveryLength) {
  for (size_t length = 0; length <= 3 * kMaxLength; ++length) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    const std::vector<unsigned char> bytes = numberedBytes(length);
    const auto source = plainCopyOf(bytes);
    auto destination = plainCopyOf(std::vector<unsigned char>(length, 0x00));
    platform::copyBytes(destination.get(), source.get(), length);
    EXPECT_TRUE(holdsBytes(destination.get(), bytes));
  }
}

TEST(ByteSearchTest, CopiesOverlappingRangesAsMemmove) {
  constexpr size_t kMaxShift = 20;
  for (size_t length = 0; length <= 3 * kMaxLength; ++length) {
    for (size_t from = 0; from <= kMaxShift; ++from) {
      for (size_t to = 0; to <= kMaxShift; ++to) {
        SCOPED_TRACE(testing::Message() << "length " << length << " from "
                                        << from << " to " << to);
        const std::vector<unsigned char> original =
            numberedBytes(length + kMaxShift);
        std::vector<unsigned char> expected = original;
        volatile unsigned char* expectedAt = expected.data();
        for (size_t i = 0; i < length; ++i) {
          expectedAt[to + i] = original[from + i];
        }
        auto buffer = plainCopyOf(original);
        platform::copyBytes(buffer.get() + to, buffer.get() + from, length);
        EXPECT_TRUE(holdsBytes(buffer.get(), expected));
      }
    }
  }
}

TEST(ByteSearchTest, FillsEveryLengthAndNothingAround) {
  for (const int value : {0x00, 0x5A, 0xFF, 0x1A5}) {
    for (size_t length = 0; length <= 3 * kMaxLength; ++length) {
      SCOPED_TRACE(testing::Message()
                   << "value " << value << ", length " << length);
      // One guard byte either side of the filled bytes.
      std::vector<unsigned char> expected(length + 2);
      volatile unsigned char* expectedAt = expected.data();
      for (size_t i = 0; i < length + 2; ++i) expectedAt[i] = 0x33;
      auto buffer = plainCopyOf(expected);
      for (size_t i = 1; i <= length; ++i) {
        expectedAt[i] = static_cast<unsigned char>(value);
      }
      platform::fillBytes(buffer.get() + 1, value, length);
      EXPECT_TRUE(holdsBytes(buffer.get(), expected));
    }
  }
}

}  // namespace
