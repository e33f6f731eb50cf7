// The single-instance guard belongs to one user: without XDG_RUNTIME_DIR, users on one machine
// each get their own guard, and a guard left behind by another user's crashed environment
// does not stand in the way. Each user's environment runs in a forked child that takes that
// user's identity, as a second login would; making the users needs root.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>

#include "app_paths.hpp"
#include "single_instance.hpp"

namespace {

// The user `name`, made when missing; null when that is not possible.
passwd* User(const char* name) {
  if (passwd* pw = getpwnam(name)) return pw;
  const std::string cmd = std::string("useradd -M -r -s /usr/sbin/nologin ") + name;
  if (std::system(cmd.c_str()) != 0) return nullptr;
  return getpwnam(name);
}

enum class Leave { Released, Stale };

// Runs the guard as `user` in a forked child: true when that child got the guard. A stale
// guard is left as a crashed environment leaves it (the process ends while holding it).
bool GuardAs(const passwd& user, Leave leave) {
  const uid_t uid = user.pw_uid;
  const gid_t gid = user.pw_gid;
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    auto* guard = new SingleInstance(RuntimeFolder());
    const bool got = guard->acquire();
    if (leave == Leave::Released) delete guard;
    _exit(got ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SingleInstanceTest, EachUserHasOwnGuardWithoutRuntimeDir) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a second user and run as it";
  passwd* first = User("tarn_guard_one");
  ASSERT_NE(first, nullptr) << "useradd failed";
  const passwd one = *first;
  passwd* second = User("tarn_guard_two");
  ASSERT_NE(second, nullptr) << "useradd failed";
  const passwd two = *second;

  qunsetenv("XDG_RUNTIME_DIR");
  qunsetenv("TMPDIR");

  // This user's environment runs and holds its guard.
  SingleInstance mine(RuntimeFolder());
  ASSERT_TRUE(mine.acquire()) << mine.lockPath().toStdString();

  // Another user starts one beside it, ends, and starts again: the guard is that user's own.
  EXPECT_TRUE(GuardAs(one, Leave::Released)) << "a second user was told another instance runs";
  // That user's environment crashes and leaves its guard behind; a third user is not blocked.
  EXPECT_TRUE(GuardAs(one, Leave::Stale));
  EXPECT_TRUE(GuardAs(two, Leave::Released)) << "another user's stale guard blocked";

  // This user's guard still tells a second start of its own.
  SingleInstance again(RuntimeFolder());
  EXPECT_FALSE(again.acquire());
  EXPECT_NE(mine.lockPath(), QDir::temp().filePath(QStringLiteral("TARNIS_PROF")));
  mine.release();
}

}  // namespace
