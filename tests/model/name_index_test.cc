// The name index's hashing: the hash that also tells plain ASCII texts
// apart agrees with the plain hash and with isPlainAscii on texts that end
// at every offset of a word and hold a NUL or a high byte anywhere.
#include "model/name_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace {

TEST(NameIndexTest, HashNotingPlainAsciiAgreesWithBothOnEveryLength) {
  for (size_t size = 0; size <= 40; ++size) {
    std::string text(size, 'a');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('!' + i);
    // Plain, then with a NUL, a 0x80 and a 0xFF at each position.
    for (size_t position = 0; position <= size; ++position) {
      for (const char odd : {'\x01', '\0', '\x80', '\xFF', '\x7F'}) {
        std::string sample = text;
        if (position < size) sample[position] = odd;
        SCOPED_TRACE("size " + std::to_string(size) + " position " +
                     std::to_string(position) + " byte " +
                     std::to_string(static_cast<unsigned char>(odd)));
        const NameHash noted = hashNameNotingPlainAscii(sample);
        EXPECT_EQ(noted.hash, hashName(sample));
        EXPECT_EQ(noted.plainAscii, isPlainAscii(sample));
      }
    }
  }
}

TEST(NameIndexTest, HashDependsOnTheTextsBytesAlone) {
  // The same text placed at every offset of a word among other bytes
  // hashes alike; changing any one of its bytes changes the hash.
  for (size_t size = 0; size <= 40; ++size) {
    std::string text(size, 'a');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + i);
    SCOPED_TRACE("size " + std::to_string(size));
    const uint64_t expected = hashName(text);
    for (size_t offset = 0; offset < 8; ++offset) {
      for (const char filler : {'\0', 'x', '\xFF'}) {
        std::string buffer(offset, filler);
        buffer += text;
        buffer.append(8, filler);
        const std::string_view placed(buffer.data() + offset, size);
        EXPECT_EQ(hashName(placed), expected);
        EXPECT_EQ(hashNameNotingPlainAscii(placed).hash, expected);
      }
    }
    // A text that ends its allocation, so that a read past it shows under
    // the address sanitizer.
    const auto exact = std::make_unique<char[]>(size);
    std::copy(text.begin(), text.end(), exact.get());
    EXPECT_EQ(hashName(std::string_view(exact.get(), size)), expected);
    EXPECT_EQ(
        hashNameNotingPlainAscii(std::string_view(exact.get(), size)).hash,
        expected);
    for (size_t position = 0; position < size; ++position) {
      std::string changed = text;
      changed[position] = static_cast<char>(changed[position] ^ 0x20);
      EXPECT_NE(hashName(changed), expected) << position;
    }
  }
}

TEST(NameIndexTest, EntriesKeepWhetherTheirTextIsPlainAscii) {
  using namespace std::literals;
  NameIndex index;
  const uint32_t plain = index.add("p.note", hashName("p.note"));
  const uint32_t high = index.add("caf\xE9", hashName("caf\xE9"));
  const uint32_t nul = index.add("a\0b"sv, hashName("a\0b"sv));
  EXPECT_TRUE(index.isPlainAscii(plain));
  EXPECT_FALSE(index.isPlainAscii(high));
  EXPECT_FALSE(index.isPlainAscii(nul));
  EXPECT_EQ(index.textBytes(), 6u + 4u + 3u);
  // Adding a text again finds its entry and counts no bytes.
  EXPECT_EQ(index.add("p.note", hashName("p.note")), plain);
  EXPECT_EQ(index.textBytes(), 13u);
}

}  // namespace
