// One exchange over the serial port: frame out, echo, payload and reply tail back.
#include <cstring>

#include "link.hpp"

namespace tarn::link {
namespace {

constexpr size_t kReceiveChunk = 8192;
constexpr int kIncomplete = -1;
// A status line of the module: "#!", at most 29 characters, CR.
constexpr size_t kStatusLineMax = 32;
constexpr size_t kNoLine = std::string::npos;

}  // namespace

void Link::DrainInputToOutput() {
  uint8_t buf[kReceiveChunk];
  while (port_.IsOpen()) {
    size_t n = port_.BytesAvailable();
    if (n == 0) break;
    n = port_.Read(buf, n < kReceiveChunk ? n : kReceiveChunk);
    if (n == 0) break;
    HandToOutput(reinterpret_cast<const char*>(buf), n);
  }
}

// Tests the tails in their order once the reply ends in CR after the echo. Returns the result,
// or kIncomplete when the exchange must go on waiting.
int Link::TestReplyTails(const std::string& frame) {
  const size_t frame_len = frame.size();
  int mode = 0;
  if (MatchReplyTail(reply_, "OK", mode)) {
    link_mode_ = mode;
    if (reply_.size() < frame_len + 4) return kIncomplete;
    if (reply_.compare(0, frame_len, frame) != 0) {
      reply_.clear();
      return lrEchoMismatch;
    }
    reply_ = reply_.substr(frame_len, reply_.size() - frame_len - 4);
    return lrOk;
  }
  static const struct {
    const char* word;
    TLinkResult result;
  } kErrorTails[] = {{"??", lrErrorReply},
                     {"?L", lrLocked},
                     {"?P", lrProtection},
                     {"?I", lrParameter},
                     {"?B", lrRunning}};
  for (const auto& t : kErrorTails) {
    if (MatchReplyTail(reply_, t.word, mode)) {
      link_mode_ = mode;
      return t.result;
    }
  }
  return kIncomplete;
}

// The module writes its status lines ("#!START..." once the interpreter runs) into the same
// stream as the replies, whenever they happen: one can arrive before the echo of the next command
// or between the lines of its reply. Called at each CR of the reply: when the line that began at
// `line_start` is such a line, it goes to the module output and leaves the reply. Lines can begin
// only before the echo or after it; `line_start` then moves to the start of the next line, or to
// kNoLine when none can begin there.
bool Link::CutStatusLine(const std::string& frame, size_t& line_start) {
  if (line_start != kNoLine) {
    const size_t len = reply_.size() - line_start;
    bool status = len >= 3 && len <= kStatusLineMax && reply_.compare(line_start, 2, "#!") == 0;
    // A command that itself begins "#!" comes back as its echo.
    if (status && line_start == 0 && frame.compare(0, len, reply_) == 0) status = false;
    if (status) {
      HandToOutput(reply_.data() + line_start, len);
      reply_.resize(line_start);
      return true;
    }
  }
  line_start = reply_.size() >= frame.size() ? reply_.size() : kNoLine;
  return false;
}

TLinkResult Link::SendCommand(const uint8_t* command, size_t count, int timeout_ms) {
  if (!port_.IsOpen() || Aborted()) return lrPortClosed;
  std::string frame;
  if (!EncodeFrame(command, count, frame))
    return lrErrorReply;  // refused: it would not fit the frame buffer

  const std::string shown =
      LinkActivity::Printable(std::string_view(reinterpret_cast<const char*>(command), count));
  // Every end of the exchange: the link is idle again, and the activity says how it ended.
  auto end = [this, &shown](TLinkResult r) {
    link_idle_ = true;
    Note("exchange " + shown + " ended: " + LinkResultName(r));
    return r;
  };
  link_idle_ = false;
  reply_.clear();
  // What the module wrote before this exchange is its own output: hand it on, then start clean.
  DrainInputToOutput();
  port_.ClearInput();
  decoder_.Reset();

  // All but the last two bytes of a frame whose length is a multiple of 64, a pause, the rest.
  size_t remaining = frame.size(), sent = 0;
  while (remaining > 0) {
    size_t piece = (remaining % 64 == 0) ? remaining - 2 : remaining;
    if (!port_.Write(reinterpret_cast<const uint8_t*>(frame.data()) + sent, piece))
      return end(lrPortClosed);
    sent += piece;
    remaining -= piece;
    if (remaining > 0) clock_.SleepMs(1);
  }

  const uint64_t start = clock_.NowMs();
  const uint64_t timeout = static_cast<uint64_t>(Scaled(timeout_ms));
  Note("exchange " + shown +
       FormatText(": sent, waiting up to %llu ms for the reply",
                  static_cast<unsigned long long>(timeout)));
  uint8_t chunk[kReceiveChunk];
  size_t line_start = 0;
  for (;;) {
    uint64_t elapsed = clock_.NowMs() - start;
    if (elapsed < timeout) port_.WaitReadable(WaitSlice(timeout - elapsed));
    if (!port_.IsOpen() || Aborted()) return end(lrPortClosed);
    size_t n = port_.BytesAvailable();
    if (n > 0) {
      n = port_.Read(chunk, n < kReceiveChunk ? n : kReceiveChunk);
      Note("exchange " + shown +
           FormatText(": %zu bytes of the reply so far (decoder state %d)", reply_.size() + n,
                      decoder_.state()));
      for (size_t i = 0; i < n; ++i) {
        bool appended = decoder_.Feed(chunk[i], reply_);
        const char* rest = reinterpret_cast<const char*>(chunk) + i + 1;
        if (reply_.size() >= kReplyLimit) {
          HandToOutput(rest, n - i - 1);
          return end(lrErrorReply);
        }
        // A tail is recognised at each CR once the echo is complete; what follows it is the
        // module's own output.
        if (appended && decoder_.state() == 0 && reply_.back() == '\r' &&
            !CutStatusLine(frame, line_start) && reply_.size() > frame.size()) {
          int r = TestReplyTails(frame);
          if (r != kIncomplete) {
            HandToOutput(rest, n - i - 1);
            return end(static_cast<TLinkResult>(r));
          }
        }
      }
    }
    if (clock_.NowMs() - start >= timeout) return end(lrTimeout);
  }
}

TLinkResult Link::ExecCommand(std::string_view command, int timeout_ms) {
  TLinkResult r = SendCommand(command, timeout_ms);
  if (r == lrEchoMismatch) ShowLinkError(r);
  return r;
}

TLinkResult Link::SendRawLine(std::string_view text) {
  if (!port_.IsOpen()) return lrPortClosed;
  std::string frame;
  if (!EncodeFrame(reinterpret_cast<const uint8_t*>(text.data()), text.size(), frame))
    return lrErrorReply;
  DrainInputToOutput();
  port_.ClearInput();
  decoder_.Reset();
  port_.Write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  return lrOk;
}

bool Link::PollModuleOutput() {
  if (com_state_ != 2 || eth_device_ || !port_.IsOpen() || !link_idle_) return false;
  // Everything that waits, block by block, so that a fast line is read as fast as it sends;
  // the budget leaves the rest for the next poll, so one poll never runs for ever.
  uint8_t buf[kReceiveChunk];
  for (size_t taken = 0; port_.IsOpen();) {
    size_t n = port_.BytesAvailable();
    if (n == 0) break;
    n = port_.Read(buf, n < kReceiveChunk ? n : kReceiveChunk);
    if (n == 0) break;
    HandToOutput(reinterpret_cast<const char*>(buf), n);
    taken += n;
    if (taken >= kPollBudget) return true;
  }
  return false;
}

}  // namespace tarn::link
