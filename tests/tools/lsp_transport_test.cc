// Frames cut out of a byte stream however its bytes arrive, and headers
// that are no frame's.
#include "author/lsp_transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds bytes in pieces of pieceSize and collects what the reader gives:
// bodies, or "!" for a malformed frame.
std::vector<std::string> framesOf(std::string_view bytes, size_t pieceSize) {
  FrameReader reader;
  std::vector<std::string> frames;
  for (size_t at = 0; at < bytes.size(); at += pieceSize) {
    reader.append(bytes.substr(at, pieceSize));
    Frame frame;
    while (reader.next(frame)) {
      frames.push_back(frame.isMalformed ? "!" : frame.body);
    }
  }
  return frames;
}

TEST(LspTransportTest, CutsFramesHoweverTheBytesArrive) {
  const std::string stream = frameOf("{\"a\":1}") + frameOf("") +
                             "content-length:  3 \r\nContent-Type: x\r\n\r\n"
                             "\xC3\xA9!" +
                             frameOf("[]");
  const std::vector<std::string> expected = {"{\"a\":1}", "", "\xC3\xA9!",
                                             "[]"};
  for (const size_t pieceSize :
       {size_t{1}, size_t{2}, size_t{7}, stream.size()}) {
    SCOPED_TRACE(pieceSize);
    EXPECT_EQ(expected, framesOf(stream, pieceSize));
  }
}

TEST(LspTransportTest, MalformedHeadersAreSkippedToTheNextFrame) {
  const char* headers[] = {
      "Content-Type: x\r\n\r\n",                         // no length
      "Content-Length: 1x\r\n\r\n",                      // no number
      "Content-Length: -1\r\n\r\n",                      // no number
      "Content-Length: 2\r\nContent-Length: 2\r\n\r\n",  // two lengths
      "no colon\r\n\r\n",
  };
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    const std::vector<std::string> expected = {"!", "{}"};
    EXPECT_EQ(expected, framesOf(std::string(header) + frameOf("{}"), 3));
  }
}

TEST(LspTransportTest, BodiesTooLargeAreSkippedUnread) {
  const size_t tooLarge = kMaxFrameBytes + 5;
  FrameReader reader;
  reader.append("Content-Length: " + std::to_string(tooLarge) + "\r\n\r\n");
  Frame frame;
  ASSERT_TRUE(reader.next(frame));
  EXPECT_TRUE(frame.isMalformed);
  // The body's bytes, in pieces, vanish; the frame after them is read.
  const std::string piece(1 << 20, 'x');
  size_t left = tooLarge;
  while (left > 0) {
    const size_t size = std::min(left, piece.size());
    reader.append(std::string_view(piece).substr(0, size));
    left -= size;
    EXPECT_FALSE(reader.next(frame));
  }
  reader.append(frameOf("{}"));
  ASSERT_TRUE(reader.next(frame));
  EXPECT_FALSE(frame.isMalformed);
  EXPECT_EQ("{}", frame.body);
}

TEST(LspTransportTest, AHeaderThatNeverEndsIsDropped) {
  FrameReader reader;
  reader.append(std::string(100000, 'h'));
  Frame frame;
  ASSERT_TRUE(reader.next(frame));
  EXPECT_TRUE(frame.isMalformed);
  reader.append("\r\n\r\n" + frameOf("{}"));
  std::vector<std::string> frames;
  while (reader.next(frame))
    frames.push_back(frame.isMalformed ? "!" : frame.body);
  EXPECT_EQ(std::vector<std::string>({"!", "{}"}), frames);
}

}  // namespace
