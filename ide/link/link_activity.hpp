// What the link's thread is doing now (an exchange and the command it waits for, a pause, a
// box the window has not answered yet, the time between jobs), noted by the link's thread and
// read from any other: it tells what a worker that did not become idle was waiting for.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace tarn::link {

class LinkActivity {
 public:
  // Noted on the link's thread; the time it began is kept with it.
  void Note(std::string what);
  // "what, for N ms" (the time since it was noted).
  std::string Describe() const;
  // A command as it may be shown: printable characters, the rest as "\xNN", at most `limit`
  // characters of it and its length.
  static std::string Printable(std::string_view command, size_t limit = 16);

 private:
  mutable std::mutex mu_;
  std::string what_ = "nothing yet";
  std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

}  // namespace tarn::link
