// The framing of the Language Server Protocol: each message is a header of
// "Name: value" lines, of which Content-Length counts the body's bytes, an
// empty line, and the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A frame's body larger than this is refused and skipped unread.
inline constexpr size_t kMaxFrameBytes = size_t{256} << 20;

struct Frame {
  // A frame whose header cannot be read, or whose body is too large, has
  // no body but a reason.
  bool isMalformed = false;
  std::string body;
  std::string fault;
};

// Cuts frames out of the bytes of a stream as they come in.
class FrameReader {
 public:
  void append(std::string_view bytes);
  // Takes the next complete frame; false when the bytes so far hold none.
  // A malformed header is consumed up to its empty line, so that the next
  // frame is read as usual.
  bool next(Frame& frame);

 private:
  // Drops consumed bytes once they are most of the buffer.
  void compact();

  std::string buffer;
  size_t consumed = 0;
  size_t skipping = 0;  // bytes of a refused body still to come
};

// The frame of one message.
std::string frameOf(std::string_view body);

// Reads up to size bytes into buffer and returns how many; 0 at the end of
// the input, below 0 on a read error. It may block until bytes come.
using ReadSome = std::function<int64_t(char* buffer, size_t size)>;

// Reads the input on a thread of its own, so that whatever came while the
// server was busy is taken in one piece: a burst of changes is then seen
// whole, and only its last version is imported. The thread is detached,
// since a read that waits for input cannot be called off; it owns a copy of
// read and its share of the buffer, so it may outlive the pump.
class InputPump {
 public:
  explicit InputPump(ReadSome read);
  // Waits until bytes or the end of the input have come, then appends all
  // bytes there are to bytes. False at the end, once no bytes are left.
  bool take(std::string& bytes);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared;
};
