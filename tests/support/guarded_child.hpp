#pragma once
// Work that may block for ever or read without end on faulty code (a named pipe, a link to
// /dev/zero), run where it cannot hang or exhaust the test: in a forked child with a deadline
// and, outside the sanitizer build, a bound on its memory. The work returns a text that comes
// back through a pipe; a child that blocks is killed at the deadline.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_GUARDED_CHILD_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARN_GUARDED_CHILD_ASAN 1
#endif

namespace tarn::testing {

struct GuardedRun {
  bool finished = false;   // the work returned within the deadline
  bool timed_out = false;  // it was still running at the deadline (killed)
  int signal = 0;          // the signal that ended the child, when one did
  std::string text;        // what the work returned
};

inline GuardedRun RunGuarded(const std::function<std::string()>& work, int seconds = 60) {
  GuardedRun run;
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
#ifndef TARN_GUARDED_CHILD_ASAN  // the sanitizer's shadow memory needs the address space
    const rlimit memory{rlim_t(4) << 30, rlim_t(4) << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    const std::string text = work();
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  std::string text;
  for (;;) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  ::close(fds[0]);
  if (WIFSIGNALED(status) && !run.timed_out) run.signal = WTERMSIG(status);
  run.finished = !run.timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.text = text;
  return run;
}

}  // namespace tarn::testing
