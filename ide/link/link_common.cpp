// Construction and the small helpers every part of the link uses.
#include <algorithm>
#include <cmath>

#include "link.hpp"

namespace tarn::link {

Link::Link(const LinkDeps& deps, LinkOptions options)
    : port_(deps.port),
      socket_(deps.socket),
      clock_(deps.clock),
      ports_(deps.ports),
      ui_(deps.ui),
      settings_(deps.settings),
      options_(options),
      mem_cache_(kMemCacheWords, 0xFFFF) {
  port_.SetErrorHandler([this](const std::string&) { PortLost(); });
}

Link::~Link() {
  // The port must still exist here; its handler captures this and would otherwise call into a
  // destroyed link.
  port_.SetErrorHandler({});
}

// A positive time stays at least 1 ms: 10 ms at scale 0.01 rounds to 0 and returns 1.
int Link::Scaled(int ms) const {
  if (ms <= 0) return 0;
  long v = std::lround(ms * options_.time_scale);
  return v < 1 ? 1 : static_cast<int>(v);
}

// When the link has an abort flag, the pause is slept in slices with a check before each, so an
// abort ends it after at most one slice.
void Link::Pause(int ms) {
  int left = Scaled(ms);
  if (!abort_) {
    clock_.SleepMs(left);
    return;
  }
  while (left > 0 && !Aborted()) {
    const int step = std::min(left, kAbortSliceMs);
    clock_.SleepMs(step);
    left -= step;
  }
}

// Compared as 64 bits before narrowing; without an abort flag left_ms comes back whole and must
// fit an int.
int Link::WaitSlice(uint64_t left_ms) const {
  const uint64_t limit = abort_ ? static_cast<uint64_t>(kAbortSliceMs) : left_ms;
  return static_cast<int>(std::min(left_ms, limit));
}

void Link::Message(BoxKind kind, const std::string& key, const std::string& arg) {
  std::string text = Text(key);
  // A text with a percent sign is used as a format, so it may take no argument but one %s.
  if (text.find('%') != std::string::npos) text = FormatText(text.c_str(), arg.c_str());
  ui_.ShowMessage(kind, key, text);
}

void Link::MessageInt(BoxKind kind, const std::string& key, int value) {
  ui_.ShowMessage(kind, key, FormatText(Text(key).c_str(), value));
}

void Link::ShowLinkError(int result) {
  // The port is closed because the terminal window has it: that is what the user needs to know.
  if (result == lrPortClosed && port_lent_) {
    Message(BoxKind::Error, "IDS_1009", com_port_.value_or(std::string()));
    return;
  }
  std::string key = LinkResultKey(result);
  if (!key.empty()) ui_.ShowMessage(BoxKind::Error, key, Text(key));
}

// An echo mismatch stays silent here, although ShowLinkError has a text for it.
void Link::ReportFailure(int result) {
  if (result != lrEchoMismatch) ShowLinkError(result);
}

void Link::HandToOutput(const char* data, size_t count) {
  if (count > 0 && output_handler_) output_handler_(std::string_view(data, count));
}

void Link::Progress(bool visible, int position, const std::string& text, ProgressColour colour) {
  ui_.ShowProgress(ProgressState{visible, position, text, colour});
}

}  // namespace tarn::link
