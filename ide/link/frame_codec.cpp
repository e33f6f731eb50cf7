/*
 * Stuffs commands into CR-ended frames and filters the bytes that come back. NUL, CR and the
 * escape byte are sent as pairs, so a bare CR appears only at the frame's end. The decoder keeps
 * its state between calls, so a sequence may be split across reads.
 */
#include "frame_codec.hpp"

namespace tarn::link {

bool EncodeFrame(const uint8_t* command, size_t count, std::string& frame) {
  frame.clear();
  size_t needed = 2;  // CR and the NUL of the frame buffer
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = command[i];
    needed += (b == 0x00 || b == 0x0D || b == kEscape) ? 2 : 1;
  }
  // For 'A', 0x0D, 0x10 needed is 2 + 1 + 2 + 2 = 7: six frame bytes and the NUL. At most 2046
  // unstuffed bytes fit.
  if (needed > kFrameBufferSize) return false;
  frame.reserve(needed);
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = command[i];
    switch (b) {
      case 0x00:
        frame += char(kEscape);
        frame += char(0x01);
        break;
      case 0x0D:
        frame += char(kEscape);
        frame += char(0x02);
        break;
      case kEscape:
        frame += char(kEscape);
        frame += char(kEscape);
        break;
      default: frame += char(b); break;
    }
  }
  frame += '\r';
  return true;
}

bool ReplyDecoder::Feed(uint8_t b, std::string& out) {
  switch (state_) {
    case 0:
      if (b == kEscape) {
        state_ = 1;
        return false;
      }
      out += char(b);
      return true;
    case 1:
      if (b == 0xFF) {
        state_ = 2;
        return false;
      }
      // The escape was held back until now, so this call appends two bytes.
      out += char(kEscape);
      out += char(b);
      state_ = 0;
      return true;
    default:
      state_ = 0;  // the third byte of 0x10 0xFF x is dropped
      return false;
  }
}

bool MatchReplyTail(const std::string& reply, const char* word, int& mode) {
  size_t n = reply.size();
  if (n < 4 || reply[n - 1] != '\r') return false;
  if (reply[n - 4] != word[0] || reply[n - 3] != word[1]) return false;
  // A tail of '3' and CR gives 3; a third byte that is no digit gives a value outside 0 to 9.
  mode = static_cast<unsigned char>(reply[n - 2]) - '0';
  return true;
}

}  // namespace tarn::link
