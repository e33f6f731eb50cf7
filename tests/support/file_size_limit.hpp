#pragma once
// Writes cut short by a file-size limit, the way a full disk cuts them: SIGXFSZ is ignored, so
// a write across the limit writes what fits and the next one fails with EFBIG ("File too
// large") instead of ending the process. RunUnderFileSizeLimit limits a forked child only;
// ScopedFileSizeLimit limits this process for a while (for work that needs its event loop or
// windows), so nothing else may be written meanwhile.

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
  LimitedRun run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit size{};
    ::getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(3);
    const std::string text = work();
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) ::_exit(4);
      done += size_t(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    run.text.append(buffer, size_t(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.exited = true;
    run.status = WEXITSTATUS(status);
  }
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
