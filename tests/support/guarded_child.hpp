#pragma once
// Work run in a forked child whose text comes back through a pipe: RunInChild is the frame (a
// set-up step in the child, an optional deadline at which a child still running is killed),
// RunGuarded runs work that may block for ever or read without end on faulty code (a named
// pipe, a link to /dev/zero) where it cannot hang or exhaust the test: with a deadline and,
// outside the sanitizer build, a bound on its memory.

#include <chrono>
#include <functional>
#include <string>

#include <poll.h>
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

struct ChildRun {
  bool exited = false;     // the child ended by itself (not by a signal)
  int status = -1;         // its exit status
  int signal = 0;          // the signal that ended it, when one did
  bool timed_out = false;  // it still ran at the deadline and was killed
  std::string text;        // what the work returned
};

// `setup` runs first in the child: a status other than 0 ends the child with it. `work` runs
// next; the text it returns comes back. seconds 0: no deadline.
inline ChildRun RunInChild(const std::function<int()>& setup,
                           const std::function<std::string()>& work, int seconds = 0) {
  ChildRun run;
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
    if (setup)
      if (const int status = setup(); status != 0) ::_exit(status);
    const std::string text = work();
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) ::_exit(4);
      done += size_t(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[4096];
  for (;;) {
    if (seconds > 0 && std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      run.timed_out = true;
      break;
    }
    pollfd ready{fds[0], POLLIN, 0};
    if (::poll(&ready, 1, 50) <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the child has ended
    run.text.append(buffer, size_t(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) {
      run.exited = true;
      run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status) && !run.timed_out) {
      run.signal = WTERMSIG(status);
    }
  }
  return run;
}

struct GuardedRun {
  bool finished = false;   // the work returned within the deadline
  bool timed_out = false;  // it was still running at the deadline (killed)
  int signal = 0;          // the signal that ended the child, when one did
  std::string text;        // what the work returned
};

inline GuardedRun RunGuarded(const std::function<std::string()>& work, int seconds = 60) {
  const ChildRun child = RunInChild(
      [] {
#ifndef TARN_GUARDED_CHILD_ASAN  // the sanitizer's shadow memory needs the address space
        const rlimit memory{rlim_t(4) << 30, rlim_t(4) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        return 0;
      },
      work, seconds);
  GuardedRun run;
  run.finished = child.exited && child.status == 0;
  run.timed_out = child.timed_out;
  run.signal = child.signal;
  run.text = child.text;
  return run;
}

}  // namespace tarn::testing
