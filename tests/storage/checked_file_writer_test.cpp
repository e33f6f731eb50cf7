/*
 * Checks that writing a file either replaces the target whole or leaves it as it was, with the
 * system's reason in the error text. The tests go through writeFileWhole or drive a
 * CheckedFileWriter by hand through open, write and commit. Each test works in its own temporary
 * folder and looks at the target's content, and in several cases at the folder's listing, where a
 * forgotten temporary file would show. Writes that break off midway are produced by
 * RunUnderFileSizeLimit, which hands back the text returned by the callback.
 */
#include "checked_file_writer.hpp"
#include "file_size_limit.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace tarn::storage {
namespace {

using tarn::testing::RunUnderFileSizeLimit;

constexpr rlim_t kLimit = 4096;

QByteArray contents(const QString& path) {
  QFile f(path);
  // The marker text keeps a file that cannot be opened apart from one that is empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  // ASSERT macros can only be used in functions returning void, and they leave this helper only,
  // not the test that calls it.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  // The mask drops the file type and keeps the permission bits along with the set-id and sticky
  // bits.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class CheckedFileWriterTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QStringList entries() const {
    // Hidden entries are listed too, so that a temporary file whose name starts with a dot is not
    // overlooked.
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};

// 13 KB under a 4 KB limit: the file system takes the first 4,096 bytes, then refuses.
TEST_F(CheckedFileWriterTest, AWriteCutShortLeavesTheOldFileAndNamesTheReason) {
  struct Case {
    const char* name;
    bool old_file;
    bool in_pieces;
  };
  const Case cases[] = {
      {"replacing, whole", true, false},
      {"replacing, in pieces", true, true},
      {"new file, whole", false, false},
  };
  const QByteArray big(13 * 1024, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = file("a.tc");
    QFile::remove(target);
    if (c.old_file) writeBytes(target, "old text");
    const auto run = RunUnderFileSizeLimit(kLimit, [&] {
      if (!c.in_pieces) return writeFileWhole(target, big).error.toStdString();
      CheckedFileWriter writer(target);
      bool ok = writer.open();
      // Each piece of 1,024 bytes is well below the limit. Four of them fill it, so the error
      // comes from their sum and not from one large write.
      for (int i = 0; ok && i < 13; ++i) ok = writer.write(big.left(1024));
      // commit stands first so that it runs even after a failed write: it must then neither touch
      // the target nor replace the first error, which is compared below.
      ok = writer.commit() && ok;
      return ok ? std::string() : writer.errorString().toStdString();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.text, qt_error_string(EFBIG).toStdString());
    if (c.old_file)
      EXPECT_EQ(contents(target), "old text");
    else
      EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(entries().size(), c.old_file ? 1 : 0) << "no temporary file is left";
  }
}

TEST_F(CheckedFileWriterTest, AFileWithinTheLimitIsWrittenWhole) {
  writeBytes(file("a.tc"), "old text");
  const auto run = RunUnderFileSizeLimit(kLimit, [&] {
    // Exactly 4,096 bytes is the largest content that the limit still allows.
    const FileWriteResult written = writeFileWhole(file("a.tc"), QByteArray(kLimit, 'y'));
    return written.ok ? std::string("ok") : written.error.toStdString();
  });
  EXPECT_EQ(run.text, "ok");
  EXPECT_EQ(contents(file("a.tc")), QByteArray(kLimit, 'y'));
  EXPECT_EQ(entries(), QStringList{"a.tc"});
}

TEST_F(CheckedFileWriterTest, AFileThatCannotBeStartedNamesTheReason) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
  struct Case {
    QString target;
    int error_number;
  };
  const Case cases[] = {
      {file("missing/a.tc"), ENOENT},
      {file("sub"), EISDIR},
  };
  for (const Case& c : cases) {
    const FileWriteResult written = writeFileWhole(c.target, "new");
    EXPECT_FALSE(written.ok) << c.target.toStdString();
    EXPECT_EQ(written.error, qt_error_string(c.error_number)) << c.target.toStdString();
  }
  // The refused write must not have removed or replaced the folder that stood at the target path.
  EXPECT_TRUE(QFileInfo(file("sub")).isDir());
}

TEST_F(CheckedFileWriterTest, AFolderWithoutWriteAccessKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  writeBytes(file("a.tc"), "old");
  // Mode 0500 allows entering and listing the folder but not creating files in it. The old file
  // itself stays writable, so the test also shows that the writer does not fall back to
  // overwriting it in place. The mode is restored before the checks, so that the temporary folder
  // can be cleaned up.
  ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0500), 0);
  const FileWriteResult written = writeFileWhole(file("a.tc"), "new");
  ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
  EXPECT_FALSE(written.ok);
  EXPECT_TRUE(written.error.contains(dir_.path())) << written.error.toStdString();
  EXPECT_EQ(contents(file("a.tc")), "old");
}

TEST_F(CheckedFileWriterTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
  for (const FileSync sync : {FileSync::ToDisk, FileSync::None}) {
    SCOPED_TRACE(sync == FileSync::ToDisk ? "synced" : "scratch");
    // The second round finds the file made by the first one, and it must be new again for the
    // umask to matter.
    QFile::remove(file("new.tc"));
    writeBytes(file("kept.tc"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file("kept.tc")).constData(), 0640), 0);
    // A new file starts from 0666, and the mask 027 reduces that to 0640. The mask belongs to the
    // whole process, so it is put back before an assertion can leave the test.
    const mode_t mask = ::umask(027);
    const bool kept = writeFileWhole(file("kept.tc"), "new", sync).ok;
    const bool made = writeFileWhole(file("new.tc"), "new", sync).ok;
    ::umask(mask);
    ASSERT_TRUE(kept && made);
    EXPECT_EQ(contents(file("kept.tc")), "new");
    EXPECT_EQ(modeOf(file("kept.tc")), 0640u);
    EXPECT_EQ(modeOf(file("new.tc")), 0640u);
    EXPECT_EQ(entries(), QStringList({"kept.tc", "new.tc"}));
  }
}

TEST_F(CheckedFileWriterTest, ALinkStaysALinkAndItsTargetIsReplaced) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("real"));
  writeBytes(file("real/a.tc"), "old");
  ASSERT_TRUE(QFile::link(file("real/a.tc"), file("link.tc")));
  const FileWriteResult written = writeFileWhole(file("link.tc"), "new");
  ASSERT_TRUE(written.ok) << written.error.toStdString();
  // Renaming a new file over the link's own path would turn the link into a regular file and leave
  // the old text in real/a.tc.
  EXPECT_TRUE(QFileInfo(file("link.tc")).isSymLink());
  EXPECT_EQ(contents(file("real/a.tc")), "new");
  EXPECT_EQ(QDir(file("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.tc"});
}

TEST_F(CheckedFileWriterTest, ACancelledOrDroppedWriterLeavesTheTargetAlone) {
  writeBytes(file("a.tc"), "old");
  {
    CheckedFileWriter writer(file("a.tc"));
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("new"));
    writer.cancel();
    // A cancelled writer must refuse the commit, even though its write succeeded.
    EXPECT_FALSE(writer.commit());
  }
  {
    // This writer is destroyed without commit or cancel, so its destructor has to discard what was
    // written.
    CheckedFileWriter writer(file("a.tc"));
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("new"));
  }
  EXPECT_EQ(contents(file("a.tc")), "old");
  EXPECT_EQ(entries(), QStringList{"a.tc"});
}

}  // namespace
}  // namespace tarn::storage
