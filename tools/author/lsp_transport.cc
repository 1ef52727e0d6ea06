// Content-Length frames read from and written to a byte stream.
#include "author/lsp_transport.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ascii.h"

namespace {

// Splits an input stream into message bodies and wraps outgoing ones. InputPump's thread reads
// chunks into a buffer shared under a mutex, and take hands over whatever has gathered there.
// FrameReader is separate and has no lock: append adds bytes, and next is called repeatedly until
// it returns false, since one append can complete several frames. Bytes already handed out stay at
// the front of its buffer, counted by consumed, until compact erases them.
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
// The pump stops reading while this much waits to be taken.
constexpr size_t kMaxPumpedBytes = size_t{64} << 20;
constexpr size_t kReadChunkBytes = size_t{1} << 16;
// A header without its empty line after this many bytes is no header.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The body length a header gives: its one Content-Length of decimal
// digits. False when it has none, two, or one that is no number.
bool contentLengthOf(std::string_view header, size_t& length) {
  bool found = false;
  while (!header.empty()) {
    const size_t lineEnd = header.find("\r\n");
    const std::string_view line = header.substr(0, lineEnd);
    // The last line has no CR LF, because next cuts the header off before its end mark; the whole
    // rest is then taken, which ends the loop.
    header.remove_prefix(lineEnd == std::string_view::npos ? header.size()
                                                           : lineEnd + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    if (!equalsIgnoringCase(trimmedBlanks(line.substr(0, colon)),
                            "content-length")) {
      continue;
    }
    const std::string_view digits = trimmedBlanks(line.substr(colon + 1));
    // Twelve digits reach far past any frame that is read.
    if (found || digits.empty() || digits.size() > 12) return false;
    length = 0;
    for (const char c : digits) {
      if (!isDigitChar(c)) return false;
      // "42" gives 0, then 4, then 42. Twelve digits at most keep the value within a 64-bit
      // size_t.
      length = length * 10 + static_cast<size_t>(c - '0');
    }
    found = true;
  }
  return found;
}

}  // namespace

void FrameReader::append(std::string_view bytes) {
  // Bytes of a refused body are dropped here and never stored. What follows them in the same piece
  // is the start of the next header.
  if (skipping > 0) {
    const size_t skipped = std::min(skipping, bytes.size());
    skipping -= skipped;
    bytes.remove_prefix(skipped);
  }
  buffer.append(bytes);
}

void FrameReader::compact() {
  // Erasing moves the remaining bytes, so it waits until at least half the buffer is consumed.
  // Views into the buffer, such as pending in next, are invalid afterwards.
  if (consumed > 0 && consumed >= buffer.size() / 2) {
    buffer.erase(0, consumed);
    consumed = 0;
  }
}

// True also for a malformed frame, so the caller has to look at isMalformed before using body.
bool FrameReader::next(Frame& frame) {
  frame = Frame();
  const std::string_view pending = std::string_view(buffer).substr(consumed);
  const size_t headerEnd = pending.find(kHeaderEnd);
  if (headerEnd == std::string_view::npos) {
    if (pending.size() <= kMaxHeaderBytes) {
      compact();
      return false;
    }
    // Keep the last bytes, which may start the empty line.
    consumed = buffer.size() - (kHeaderEnd.size() - 1);
    compact();
    frame.isMalformed = true;
    frame.fault = "a header without its end";
    return true;
  }
  size_t length = 0;
  if (!contentLengthOf(pending.substr(0, headerEnd), length)) {
    consumed += headerEnd + kHeaderEnd.size();
    compact();
    frame.isMalformed = true;
    frame.fault = "a header without one valid Content-Length";
    return true;
  }
  const size_t bodyStart = headerEnd + kHeaderEnd.size();
  if (length > kMaxFrameBytes) {
    consumed += bodyStart;
    const size_t present = std::min(length, buffer.size() - consumed);
    consumed += present;
    // With a length of 300 MiB and 1 MiB of the body present, 299 MiB are left for append to drop.
    skipping = length - present;
    compact();
    frame.isMalformed = true;
    frame.fault = "a body larger than the server reads";
    return true;
  }
  // Nothing is consumed yet, so the next call finds and parses the same header again.
  if (pending.size() - bodyStart < length) return false;
  frame.body.assign(pending.substr(bodyStart, length));
  consumed += bodyStart + length;
  compact();
  return true;
}

std::string frameOf(std::string_view body) {
  std::string frame = "Content-Length: " + std::to_string(body.size());
  frame += kHeaderEnd;
  frame += body;
  return frame;
}

struct InputPump::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  bool ended = false;
};

InputPump::InputPump(ReadSome read) : shared(std::make_shared<Shared>()) {
  std::thread([read = std::move(read), shared = shared] {
    std::vector<char> chunk(kReadChunkBytes);
    for (;;) {
      // The read runs without the lock, so take can empty the buffer while the read blocks.
      const int64_t got = read(chunk.data(), chunk.size());
      std::unique_lock<std::mutex> lock(shared->mutex);
      if (got <= 0) {
        shared->ended = true;
        shared->changed.notify_all();
        return;
      }
      // The limit is checked before the chunk is added, so the buffer can pass it by less than one
      // chunk.
      shared->changed.wait(
          lock, [&] { return shared->bytes.size() < kMaxPumpedBytes; });
      shared->bytes.append(chunk.data(), static_cast<size_t>(got));
      shared->changed.notify_all();
    }
  }).detach();
}

bool InputPump::take(std::string& bytes) {
  std::unique_lock<std::mutex> lock(shared->mutex);
  shared->changed.wait(lock,
                       [&] { return !shared->bytes.empty() || shared->ended; });
  // The wait ended with no bytes, so the input has ended. Bytes read before the end are handed out
  // first.
  if (shared->bytes.empty()) return false;
  bytes.append(shared->bytes);
  shared->bytes.clear();
  // Wakes the reading thread, which may be waiting for room.
  shared->changed.notify_all();
  return true;
}
