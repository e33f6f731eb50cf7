#pragma once
// Work done as a second, unprivileged user, so that the system's own permission checks apply
// (root passes them all). The user "tarnother" is made by scripts/setup.sh, or here when
// missing; a forked child drops to it (setgroups, setgid, setuid) and runs the work. Only root
// can do this: OtherUser() is empty elsewhere and the tests skip with a message.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarn::testing {

inline constexpr char kOtherUserName[] = "tarnother";
inline constexpr char kNotRootMessage[] =
    "needs root: the save runs as a second user made with useradd";

struct OtherUserIds {
  uid_t uid = 0;
  gid_t gid = 0;
};

// The second user, made when missing. Several test processes may try at once: useradd then
// fails for all but one, and the user is looked up again until it is there.
inline std::optional<OtherUserIds> OtherUser() {
  if (::geteuid() != 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    if (const passwd* entry = ::getpwnam(kOtherUserName))
      return OtherUserIds{entry->pw_uid, entry->pw_gid};
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    (void)std::system(
        "useradd --system --no-create-home --shell /usr/sbin/nologin tarnother "
        ">/dev/null 2>&1");
  }
}

// Runs `work` in a child as `user`; the text it returns comes back through a pipe.
// "<could not become the other user>" when the child could not drop to it.
inline std::string RunAsOtherUser(const OtherUserIds& user,
                                  const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  const pid_t pid = ::fork();
  if (pid < 0) return "<no fork>";
  if (pid == 0) {
    ::close(fds[0]);
    std::string text = "<could not become the other user>";
    if (::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0)
      text = work();
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) ::_exit(4);
      done += size_t(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    text.append(buffer, size_t(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return text;
}

}  // namespace tarn::testing
