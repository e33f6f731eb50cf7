// A save into the old file (here: a file with a second hard link) killed with SIGKILL part-way,
// by another process while the save waits between two writes: the file holds part of the new
// text, the old content is in a hidden copy, and the next look finds that copy, puts the old
// content back or drops it, and leaves no copy either way.
#include "checked_file_writer.hpp"
#include "cut_off_save.hpp"
#include "file_contents.hpp"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace tarn::storage {
namespace {

using tarn::testing::FileContents;

void writeBytes(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(tarn::testing::WriteFileContents(path, bytes)) << path.toStdString();
}

// Starts a save of `new_start` into `path` in a child, and kills the child with SIGKILL once
// those bytes are written and the save waits for its next piece.
void killSaveAfter(const QString& path, const QByteArray& new_start) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    CheckedFileWriter writer(path);
    if (writer.open() && writer.write(new_start) && ::write(ready[1], "w", 1) == 1)
      for (;;) ::pause();
    ::_exit(1);
  }
  ::close(ready[1]);
  char byte = 0;
  const ssize_t got = ::read(ready[0], &byte, 1);
  ::close(ready[0]);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_EQ(got, 1) << "the save did not get to its first write";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

class CutOffSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeBytes(file("main.tc"), kOld);
    ASSERT_EQ(::link(QFile::encodeName(file("main.tc")).constData(),
                     QFile::encodeName(file("second.tc")).constData()),
              0);
  }
  QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QStringList entries() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  const QByteArray kOld = QByteArray("old line\n").repeated(1000);
  const QByteArray kNewStart = QByteArray("new\n").repeated(100);
  QTemporaryDir dir_;
};

TEST_F(CutOffSaveTest, TheOldContentIsPutBackOrDroppedAndNoCopyStays) {
  for (const bool put_back : {true, false}) {
    SCOPED_TRACE(put_back ? "put back" : "kept as it is");
    writeBytes(file("main.tc"), kOld);
    killSaveAfter(file("main.tc"), kNewStart);
    const QByteArray mixed = kNewStart + kOld.mid(kNewStart.size());
    ASSERT_EQ(FileContents(file("main.tc")), mixed);
    ASSERT_EQ(entries().size(), 3) << entries().join(' ').toStdString();

    const std::optional<CutOffSave> found = findCutOffSave(file("main.tc"));

    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->file, file("main.tc"));
    ASSERT_EQ(found->copies.size(), 1);
    EXPECT_TRUE(QFileInfo(found->copies.first()).fileName().startsWith(".main.tc.before-save-"));
    EXPECT_EQ(FileContents(found->copies.first()), kOld);
    EXPECT_FALSE(findCutOffSave(file("second.tc")).has_value()) << "named by the save's name";
    if (put_back) {
      const FileWriteResult written = putOldContentBack(*found);
      ASSERT_TRUE(written.ok) << written.error.toStdString();
    } else {
      dropOldContentCopies(*found);
    }
    const QByteArray now = put_back ? kOld : mixed;
    EXPECT_EQ(FileContents(file("main.tc")), now);
    EXPECT_EQ(FileContents(file("second.tc")), now) << "the other name is the same file";
    EXPECT_EQ(entries(), QStringList({"main.tc", "second.tc"}));
    EXPECT_FALSE(findCutOffSave(file("main.tc")).has_value());
  }
}

// Killed twice before anyone looked: the newer copy (the content just before the last save) is
// offered, and the answer takes both.
TEST_F(CutOffSaveTest, CopiesOfSeveralKilledSavesGoTogether) {
  killSaveAfter(file("main.tc"), "first ");
  const QByteArray after_first = FileContents(file("main.tc"));
  // The first copy an hour older, so that the order does not hang on the clock's grain.
  const std::optional<CutOffSave> first = findCutOffSave(file("main.tc"));
  ASSERT_TRUE(first.has_value());
  QFile first_copy(first->copies.first());
  ASSERT_TRUE(first_copy.open(QIODevice::ReadWrite));
  ASSERT_TRUE(first_copy.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
  first_copy.close();
  killSaveAfter(file("main.tc"), "second ");

  const std::optional<CutOffSave> found = findCutOffSave(file("main.tc"));

  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->copies.size(), 2);
  EXPECT_EQ(FileContents(found->copies[0]), after_first);
  EXPECT_EQ(FileContents(found->copies[1]), kOld);
  ASSERT_TRUE(putOldContentBack(*found).ok);
  EXPECT_EQ(FileContents(file("main.tc")), after_first);
  EXPECT_EQ(entries(), QStringList({"main.tc", "second.tc"}));
}

TEST_F(CutOffSaveTest, ARunningSaveAndTheUsersOwnFilesAreNoCutOffSave) {
  writeBytes(file(".main.tc.before-save-mine.1"), "mine");
  writeBytes(file(".main.tc.before-save-"), "mine");
  CheckedFileWriter running(file("main.tc"));
  ASSERT_TRUE(running.open());
  ASSERT_TRUE(running.write("running"));
  ASSERT_EQ(entries().size(), 5) << entries().join(' ').toStdString();

  EXPECT_FALSE(findCutOffSave(file("main.tc")).has_value());

  ASSERT_TRUE(running.commit()) << running.errorString().toStdString();
  EXPECT_EQ(FileContents(file("second.tc")), "running");
}

TEST_F(CutOffSaveTest, ASaveThroughALinkIsFoundThroughTheLink) {
  ASSERT_TRUE(QDir().mkpath(file("elsewhere")));
  ASSERT_TRUE(QFile::link(file("main.tc"), file("elsewhere/link.tc")));
  killSaveAfter(file("elsewhere/link.tc"), kNewStart);

  const std::optional<CutOffSave> found = findCutOffSave(file("elsewhere/link.tc"));

  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->file, file("main.tc"));
  ASSERT_TRUE(putOldContentBack(*found).ok);
  EXPECT_EQ(FileContents(file("elsewhere/link.tc")), kOld);
  EXPECT_EQ(entries(), QStringList({"elsewhere", "main.tc", "second.tc"}));
}

}  // namespace
}  // namespace tarn::storage
