#pragma once
// Work done as a second, unprivileged user, so that the system's own permission checks apply
// (root passes them all). The user "tarnother" is made by scripts/setup.sh, or here when
// missing; a forked child drops to it (setgroups, setgid, setuid) and runs the work. Only root
// can do this: OtherUser() is empty elsewhere and the tests skip with a message.

#include "guarded_child.hpp"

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
  return RunInChild({},
                    [&] {
                      if (::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 &&
                          ::setuid(user.uid) == 0)
                        return work();
                      return std::string("<could not become the other user>");
                    })
      .text;
}

}  // namespace tarn::testing
