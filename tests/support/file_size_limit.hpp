#pragma once
// Writes cut short by a file-size limit, the way a full disk cuts them: SIGXFSZ is ignored, so
// a write across the limit writes what fits and the next one fails with EFBIG ("File too
// large") instead of ending the process. RunUnderFileSizeLimit limits a forked child only;
// ScopedFileSizeLimit limits this process for a while (for work that needs its event loop or
// windows), so nothing else may be written meanwhile.

#include "guarded_child.hpp"

#include <csignal>
#include <functional>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarn::testing {

struct LimitedRun {
  bool exited = false;  // the child ended by itself (not by a signal)
  int status = -1;      // its exit status
  std::string text;     // what the work returned
};

// `work` runs in the child; the text it returns comes back through a pipe.
inline LimitedRun RunUnderFileSizeLimit(rlim_t limit, const std::function<std::string()>& work) {
  const ChildRun child = RunInChild(
      [limit] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit size{};
        ::getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = limit;
        return ::setrlimit(RLIMIT_FSIZE, &size) != 0 ? 3 : 0;
      },
      work);
  LimitedRun run;
  run.exited = child.exited;
  run.status = child.status;
  run.text = child.text;
  return run;
}

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t limit) {
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    lowered.rlim_cur = limit;
    set_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = SIG_DFL;
  bool set_ = false;
};

}  // namespace tarn::testing
