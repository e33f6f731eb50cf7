// The serial frame (byte stuffing, CR end), the reply decoder and the reply-tail test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn::link {

// The frame is built in a buffer of this size, its NUL included.
constexpr size_t kFrameBufferSize = 2048;
constexpr uint8_t kEscape = 0x10;

// Writes the stuffed frame of exactly `count` command bytes, then CR (no NUL: the string
// carries its length). A NUL inside the command is encoded, not taken as an end.
// Returns false, leaving `frame` empty, when the frame and its NUL would not fit the frame
// buffer: such a command is refused instead of overrunning it.
bool EncodeFrame(const uint8_t* command, size_t count, std::string& frame);

// Decoder of the module's bytes. Escape pairs stay as they came (the echo is compared with
// the stuffed frame); only the three bytes 0x10 0xFF x vanish.
class ReplyDecoder {
 public:
  // Feeds one byte; appends what it yields to `out`. Returns true when something was appended.
  bool Feed(uint8_t b, std::string& out);
  int state() const { return state_; }
  void Reset() { state_ = 0; }

 private:
  int state_ = 0;
};

// True when `reply` ends in the two-letter word, a third byte and CR; then `mode` is that
// third byte minus '0'.
bool MatchReplyTail(const std::string& reply, const char* word, int& mode);

}  // namespace tarn::link
