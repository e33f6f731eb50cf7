/*
 * Keeps one description and the moment it began under a single mutex, so a reader never pairs a
 * new text with an old time.
 */
#include "link_activity.hpp"

#include "link_texts.hpp"

namespace tarn::link {

void LinkActivity::Note(std::string what) {
  // Read before the lock, so time spent waiting for a reader still counts towards the duration.
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mu_);
  what_ = std::move(what);
  since_ = now;
}

std::string LinkActivity::Describe() const {
  std::lock_guard lock(mu_);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - since_)
                      .count();
  return what_ + FormatText(", for %lld ms", static_cast<long long>(ms));
}

// The limit counts input bytes, not shown characters: byte 0x0D uses up one but prints as four.
std::string LinkActivity::Printable(std::string_view command, size_t limit) {
  std::string out = "\"";
  for (size_t i = 0; i < command.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(command[i]);
    out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : FormatText("\\x%02X", c);
  }
  out += command.size() > limit ? "...\"" : "\"";
  return out + FormatText(" (%zu bytes)", command.size());
}

}  // namespace tarn::link
