// Saves on files and folders as they are on a shared Linux desktop: files another user owns or
// protects (the saves run as a second user), hard links, ACLs and attributes, links that lead
// nowhere, a nearly full disk, and hidden files left by a killed save.
#include "checked_file_writer.hpp"
#include "other_user.hpp"
#include "small_tmpfs.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tarn::storage {
namespace {

using tarn::testing::kNotRootMessage;
using tarn::testing::OtherUser;
using tarn::testing::OtherUserIds;
using tarn::testing::RunAsOtherUser;

// Drives writeFileWhole, and CheckedFileWriter where a save has to stop part-way, against real
// files, then judges the outcome from the disk as well as from the returned result. A case builds
// the state of file and folder, notes the facts that must survive, runs the save, and reads text,
// attributes and folder listing again. Cases about rights need root for the setup and a second
// user for the save, and skip without them. The listings include hidden names, so a working file
// left behind makes a case fail.
QByteArray name(const QString& path) {
  return QFile::encodeName(path);
}

// A file that cannot be opened gives a marker text, so a missing or locked file does not compare
// equal to an empty one.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Opening for writing truncates and refills an existing file, so its inode, owner and hard links
// stay. A failed ASSERT returns from this helper alone; the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Looks at a symbolic link itself, not at its target. The result of lstat is not checked: a path
// that is not there gives a struct of zeros.
struct stat statOf(const QString& path) {
  struct stat st {};
  ::lstat(name(path).constData(), &st);
  return st;
}

// The file's or folder's owner, group and mode, as set by root for the case.
void setOwnerAndMode(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
  // The owner goes first because Linux clears the set-user-ID and set-group-ID bits of a program
  // when its owner changes; in the other order, 04755 would end up as 0755.
  ASSERT_EQ(::chown(name(path).constData(), uid, gid), 0) << path.toStdString();
  ASSERT_EQ(::chmod(name(path).constData(), mode), 0) << path.toStdString();
}

// A POSIX ACL in the kernel's attribute form: owner rw, user `uid` rw, group r, mask rw, other -.
QByteArray aclGranting(uid_t uid) {
  QByteArray acl;
  // Least significant byte first: the version 2 becomes 02 00 00 00.
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) acl.append(char((v >> (8 * i)) & 0xFF));
  };
  // An entry takes eight bytes: two for the tag, two for the permissions, four for the id. Five
  // entries after the four-byte version make 44 bytes.
  auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    acl.append(char(tag & 0xFF)).append(char(tag >> 8));
    acl.append(char(perm & 0xFF)).append(char(perm >> 8));
    put32(id);
  };
  put32(2);  // version
  // The kernel refuses an ACL whose entries are out of this order. Entries that name nobody carry
  // 0xFFFFFFFF as their id. The mask has to include writing, since it limits what the named user
  // is granted.
  entry(0x01, 6, 0xFFFFFFFF);
  entry(0x02, 6, uid);
  entry(0x04, 4, 0xFFFFFFFF);
  entry(0x10, 6, 0xFFFFFFFF);
  entry(0x20, 0, 0xFFFFFFFF);
  return acl;
}

QByteArray attribute(const QString& path, const char* key) {
  char value[256];
  const ssize_t n = ::getxattr(name(path).constData(), key, value, sizeof value);
  return n < 0 ? QByteArray("<none>") : QByteArray(value, n);
}

// Folds success and failure into one text, "ok" or the reason, so a case can compare the outcome
// with a single string.
std::string saveAs(const OtherUserIds& user, const QString& path, const QByteArray& bytes) {
  return RunAsOtherUser(user, [&] {
    const FileWriteResult written = writeFileWhole(path, bytes);
    return written.ok ? std::string("ok") : written.error.toStdString();
  });
}

// Each test gets a new fixture and so an empty folder of its own, removed with everything in it
// when dir_ is destroyed.
class FileIdentityTest : public ::testing::Test {
 protected:
  // QTemporaryDir gives its folder rights for the owner alone, which would stop the second user
  // before any file. With 0755 that user can pass through but still cannot create anything
  // directly in it.
  void SetUp() override {
    // The folder of each case must be reachable by the second user.
    ASSERT_EQ(::chmod(name(dir_.path()).constData(), 0755), 0);
  }
  QTemporaryDir dir_;
  QString file(const QString& rel) const { return dir_.filePath(rel); }
  // Hidden brings in names that start with a dot; System brings in symbolic links whose target
  // does not exist, which Qt otherwise leaves out.
  QStringList entries(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
  }
};

// Each case: a folder and a file as root sets them up, then a save as the second user.
TEST_F(FileIdentityTest, AnotherUsersSaveKeepsOwnerModeAndRights) {
  const std::optional<OtherUserIds> other = OtherUser();
  if (!other) GTEST_SKIP() << kNotRootMessage;
  const uid_t me = other->uid;
  const gid_t my_group = other->gid;
  // The name serves as trace text and, with blanks turned into dashes, as the folder of the case,
  // so names must be unique.
  struct Case {
    const char* name;
    uid_t folder_owner;
    mode_t folder_mode;
    uid_t file_owner;
    gid_t file_group;
    mode_t file_mode;
    bool with_acl;        // the file grants the second user writing through an ACL
    bool with_attribute;  // the file carries a user.* attribute
    std::string refusal;  // empty: the save goes through
  };
  // Built from the system's error text rather than spelled out, so the comparison follows the
  // wording of the machine.
  const std::string denied = qt_error_string(EACCES).toStdString();
  // The first case must be refused although its user owns the folder and could swap the file for a
  // new one: the file's own mode decides. Where root owns the file, a new file made by the second
  // user would have the wrong owner. A sticky folder also forbids that user to rename over root's
  // file. In the set-ID cases the kernel drops those bits when an ordinary user writes into the
  // file, so an unchanged mode has to be brought about by the save.
  const Case cases[] = {
      {"own read-only file", me, 0755, me, my_group, 0444, false, false, denied},
      {"another user's read-only file in a shared folder", 0, 0777, 0, 0, 0444, false, false,
       denied},
      {"another user's writable file in a shared folder", 0, 0777, 0, 0, 0666, false, false, ""},
      {"another user's file in a sticky shared folder", 0, 01777, 0, 0, 0666, false, false, ""},
      {"another user's file writable through an ACL", 0, 0777, 0, 0, 0640, true, false, ""},
      {"own file with an attribute", me, 0755, me, my_group, 0640, false, true, ""},
      {"own set-user-ID program", me, 0755, me, my_group, 04755, false, false, ""},
      {"own set-group-ID program", me, 0755, me, my_group, 02755, false, false, ""},
      {"own set-user-ID program with an attribute", me, 0755, me, my_group, 06755, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = file(QString::fromLatin1(c.name).replace(u' ', u'-'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/main.tc";
    writeBytes(target, "old text");
    setOwnerAndMode(target, c.file_owner, c.file_group, c.file_mode);
    setOwnerAndMode(folder, c.folder_owner, c.folder_owner == me ? my_group : 0, c.folder_mode);
    const QByteArray acl = aclGranting(me);
    // The ACL comes after the chmod: on a file with an ACL, chmod sets the mask from the group
    // bits, and 0640 would cut the second user back to reading.
    if (c.with_acl) {
      ASSERT_EQ(::setxattr(name(target).constData(), "system.posix_acl_access", acl.constData(),
                           size_t(acl.size()), 0),
                0);
    }
    if (c.with_attribute) {
      // The length 7 leaves out the terminating zero.
      ASSERT_EQ(::setxattr(name(target).constData(), "user.origin", "board-3", 7, 0), 0);
    }
    // Taken after the ACL is set, because its mask shows up as the group bits of the mode: 0640
    // has become 0660 by now.
    const struct stat before = statOf(target);

    const std::string result = saveAs(*other, target, "new text");

    const struct stat after = statOf(target);
    // Checked for refused saves too: a refusal must leave the file's owner, group and mode alone
    // as well.
    EXPECT_EQ(after.st_uid, before.st_uid) << "the owner stays";
    EXPECT_EQ(after.st_gid, before.st_gid) << "the group stays";
    EXPECT_EQ(after.st_mode, before.st_mode) << "the mode stays";
    if (c.with_acl) {
      EXPECT_EQ(attribute(target, "system.posix_acl_access"), acl);
    }
    if (c.with_attribute) {
      EXPECT_EQ(attribute(target, "user.origin"), "board-3");
    }
    EXPECT_EQ(entries(folder), QStringList{"main.tc"}) << "no hidden file is left";
    if (c.refusal.empty()) {
      EXPECT_EQ(result, "ok");
      EXPECT_EQ(contents(target), "new text");
    } else {
      EXPECT_EQ(result, c.refusal);
      EXPECT_EQ(contents(target), "old text");
    }
  }
}

// The user may write to the file but may not create a file beside it. The save is expected to fail
// with the old text intact, and its reason must name both the folder and the missing right.
TEST_F(FileIdentityTest, AFolderThatTakesNoNewFileIsNamedWithWhatItLacks) {
  const std::optional<OtherUserIds> other = OtherUser();
  if (!other) GTEST_SKIP() << kNotRootMessage;
  ASSERT_TRUE(QDir().mkpath(file("locked")));
  const QString target = file("locked/main.tc");
  writeBytes(target, "old text");
  setOwnerAndMode(target, other->uid, other->gid, 0644);  // the user's own, writable file
  setOwnerAndMode(file("locked"), 0, 0, 0755);            // in root's folder

  const std::string result = saveAs(*other, target, "new text");

  EXPECT_NE(result, "ok");
  EXPECT_NE(result.find(file("locked").toStdString()), std::string::npos) << result;
  EXPECT_NE(result.find("write permission on the folder"), std::string::npos) << result;
  EXPECT_EQ(contents(target), "old text");
}

TEST_F(FileIdentityTest, AHardLinkedFileIsWrittenIntoAndEveryNameShowsTheNewText) {
  writeBytes(file("main.tc"), "old text");
  ASSERT_TRUE(QDir().mkpath(file("other")));
  ASSERT_EQ(::link(name(file("main.tc")).constData(), name(file("other/copy.tc")).constData()), 0);
  // Renaming a new file over main.tc would change this number and leave other/copy.tc with the old
  // text.
  const ino_t inode = statOf(file("main.tc")).st_ino;

  const FileWriteResult written = writeFileWhole(file("main.tc"), "new, longer text");

  ASSERT_TRUE(written.ok) << written.error.toStdString();
  EXPECT_EQ(contents(file("main.tc")), "new, longer text");
  EXPECT_EQ(contents(file("other/copy.tc")), "new, longer text");
  EXPECT_EQ(statOf(file("main.tc")).st_ino, inode);
  EXPECT_EQ(statOf(file("main.tc")).st_nlink, 2u);
  EXPECT_EQ(written.written.inode, std::uint64_t(inode));
  // "new, longer text" is 16 bytes long; the reported inode and size must describe the file as it
  // is after the save.
  EXPECT_EQ(written.written.size, 16);
  EXPECT_EQ(entries(dir_.path()), QStringList({"main.tc", "other"}));

  // Shorter again: the rest of the longer text does not stay behind.
  ASSERT_TRUE(writeFileWhole(file("other/copy.tc"), "short").ok);
  // Without truncation this would read "shortlonger text", since five bytes would cover just the
  // "new, " in front.
  EXPECT_EQ(contents(file("main.tc")), "short");
}

TEST_F(FileIdentityTest, ALinkThatLeadsNowhereIsToldAndNeverReplaced) {
  // The first argument is the target and the second the link, so loop-a.tc points to loop-b.tc and
  // the next line closes the circle.
  ASSERT_TRUE(QFile::link(file("loop-b.tc"), file("loop-a.tc")));
  ASSERT_TRUE(QFile::link(file("loop-a.tc"), file("loop-b.tc")));
  ASSERT_TRUE(QFile::link(file("gone/main.tc"), file("dangling.tc")));
  ASSERT_TRUE(QFile::link(file("missing.tc"), file("dangling-here.tc")));
  struct Case {
    const char* link;
    QString reason;
  };
  // In dangling.tc even the target's folder is missing. The folder for missing.tc exists, so
  // writing through that link would succeed in creating the file; it must be refused all the same.
  const Case cases[] = {
      {"loop-a.tc", QStringLiteral("Too many levels of symbolic links")},
      {"dangling.tc", "The symbolic link " + file("dangling.tc") + " points to " +
                          file("gone/main.tc") + ", which does not exist."},
      {"dangling-here.tc", "The symbolic link " + file("dangling-here.tc") + " points to " +
                               file("missing.tc") + ", which does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const FileWriteResult written = writeFileWhole(file(c.link), "new text");
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error, c.reason);
  }
  for (const char* link : {"loop-a.tc", "loop-b.tc", "dangling.tc", "dangling-here.tc"})
    EXPECT_TRUE(QFileInfo(file(link)).isSymLink()) << link;
  // The four links are all there is: neither missing.tc nor the folder "gone" has appeared.
  EXPECT_EQ(entries(dir_.path()).size(), 4) << "nothing was made";
}

// 64 KB of disk: a 40 KB file fits once, not twice.
TEST_F(FileIdentityTest, ANearlyFullDiskSaysTwoCopiesDoNotFit) {
  tarn::testing::SmallTmpfs disk(64);
  if (!disk.mounted()) GTEST_SKIP() << "needs root: mounts a small tmpfs";
  const QString target = disk.path() + "/main.tc";
  const QByteArray old(40 * 1024, 'o');
  // The unlinked round has to come first, because second.tc stays on the disk and gives main.tc
  // its second name from then on.
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "written into the linked file" : "replaced");
    writeBytes(target, old);
    if (linked) {
      ASSERT_EQ(::link(name(target).constData(), name(disk.path() + "/second.tc").constData()), 0);
    }

    // Old and new text need 80 KB together on a disk of 64 KB, though either fits alone.
    const FileWriteResult written = writeFileWhole(target, QByteArray(40 * 1024, 'n'));

    EXPECT_FALSE(written.ok);
    const std::string error = written.error.toStdString();
    EXPECT_NE(
        error.find("The disk that holds the folder " + disk.path().toStdString() + " is too full"),
        std::string::npos)
        << error;
    EXPECT_NE(error.find("second copy"), std::string::npos) << error;
    // The room as it is now, the partial copy gone.
    struct statvfs room {};
    ASSERT_EQ(::statvfs(name(disk.path()).constData(), &room), 0);
    // Measured after the save has cleaned up, so the message matches only if it reports the room
    // without the partial copy: about 24 KB beside the old 40 KB.
    const std::string free = std::to_string(std::uint64_t(room.f_bavail) * room.f_frsize);
    EXPECT_NE(error.find("(free: " + free + " bytes)"), std::string::npos) << error;
    EXPECT_GT(room.f_bavail, 0u);
    EXPECT_EQ(contents(target), old);
    EXPECT_EQ(entries(disk.path()),
              linked ? QStringList({"main.tc", "second.tc"}) : QStringList{"main.tc"});
  }
}

// A new file that does not fit makes no copy: the reason says the disk is full, not that two
// copies do not fit.
TEST_F(FileIdentityTest, ANewFileOnAFullDiskSaysTheDiskIsFull) {
  tarn::testing::SmallTmpfs disk(64);
  if (!disk.mounted()) GTEST_SKIP() << "needs root: mounts a small tmpfs";
  const QString target = disk.path() + "/main.tc";

  // 80 KB exceed the whole disk, and there is no old file whose content would need room next to
  // it.
  const FileWriteResult written = writeFileWhole(target, QByteArray(80 * 1024, 'n'));

  EXPECT_FALSE(written.ok);
  const std::string error = written.error.toStdString();
  EXPECT_NE(error.find("The disk that holds the folder " + disk.path().toStdString() + " is full"),
            std::string::npos)
      << error;
  EXPECT_EQ(error.find("copy"), std::string::npos) << error;
  EXPECT_EQ(entries(disk.path()), QStringList{});
}

TEST_F(FileIdentityTest, AHiddenFileOfAKilledSaveGoesAtTheNextSaveOfThatFileOnly) {
  writeBytes(file("main.tc"), "old text");
  writeBytes(file("other.tc"), "other");
  // A save killed after its first bytes, once for each file.
  for (const char* killed : {"main.tc", "other.tc"}) {
    // The save runs in a child so that SIGKILL ends it without any destructor, which leaves its
    // hidden file behind. Should opening or writing fail, _exit ends the child before it can
    // return into the test and remove the shared folder; WIFSIGNALED below then fails.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CheckedFileWriter writer(file(killed));
      if (writer.open() && writer.write("half")) ::kill(::getpid(), SIGKILL);
      ::_exit(1);
    }
    int status = 0;
    // Waiting makes sure the process is gone before the next save looks at what it left.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  const QStringList left = entries(dir_.path());
  // The two files and one hidden file for each of them.
  ASSERT_EQ(left.size(), 4) << left.join(' ').toStdString();
  const QStringList killed_save =
      left.filter(QRegularExpression(QStringLiteral("^\\.main\\.tc\\.")));
  ASSERT_EQ(killed_save.size(), 1);
  // Hidden files of the user's own that look alike, and the kept copy of an old content.
  const QStringList users = {".main.tc.backup", ".main.tc.saving-abc", ".main.tc.saving-abcdefg",
                             ".main.tc.before-save-Ab12Cd", ".main.tcx.saving-Ab12Cd"};
  // These are written after killed_save has been picked out, because most of them would match that
  // pattern too. They differ from a working file in the word after main.tc, in having three or
  // seven characters after "saving-", or in belonging to main.tcx.
  for (const QString& own : users) writeBytes(file(own), "mine");
  // A save of main.tc that is still running.
  CheckedFileWriter running(file("main.tc"));
  // Left open across the next save of the same file, whose cleanup must tell this live hidden file
  // from the killed one.
  ASSERT_TRUE(running.open());
  ASSERT_TRUE(running.write("running"));

  const FileWriteResult written = writeFileWhole(file("main.tc"), "new text");

  ASSERT_TRUE(written.ok) << written.error.toStdString();
  const QStringList now = entries(dir_.path());
  EXPECT_FALSE(now.contains(killed_save.first())) << "the killed save's file is gone";
  for (const QString& own : users) EXPECT_TRUE(now.contains(own)) << own.toStdString();
  EXPECT_EQ(now.filter(QStringLiteral(".other.tc.")).size(), 1) << "another file's is kept";
  const QStringList saving = now.filter(QStringLiteral(".main.tc.saving-"));
  // Four would mean that the killed save's file stayed, two that a file in use or one of the
  // user's was removed.
  EXPECT_EQ(saving.size(), 3) << saving.join(' ').toStdString();  // abc, abcdefg, running
  ASSERT_TRUE(running.commit()) << running.errorString().toStdString();
  // The running save commits last, so its text replaces "new text".
  EXPECT_EQ(contents(file("main.tc")), "running");
}

}  // namespace
}  // namespace tarn::storage
