#include "text_file.hpp"

#include "guarded_child.hpp"
#include "regular_file.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace tarn::editor {
namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class TextFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
};

TEST_F(TextFileTest, ReadsTheEncodingAndTheFileTime) {
  writeBytes(file("a.tc"), "x = \xE4;");
  const ReadResult read = readTextFile(file("a.tc"));
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.content.text, QString::fromUtf8("x = ä;"));
  EXPECT_EQ(read.content.encoding, TextEncoding::CodePage);
  EXPECT_TRUE(read.modified.isValid());
}

TEST_F(TextFileTest, SavingAHardLinkedFileKeepsTheLinkAndTellsTheFileWritten) {
  // A second name of the file shows the new text too: a file with two names is written into
  // (after a copy of its old content), not replaced by a new file that only one name would get.
  writeBytes(file("a.tc"), "old");
  ASSERT_EQ(::link(QFile::encodeName(file("a.tc")).constData(),
                   QFile::encodeName(file("second-name")).constData()),
            0);
  const WriteResult written = writeTextFile(file("a.tc"), "new", TextEncoding::CodePage);
  ASSERT_TRUE(written.ok) << written.error.toStdString();
  EXPECT_EQ(contents(file("a.tc")), "new");
  EXPECT_EQ(contents(file("second-name")), "new");
  EXPECT_EQ(written.stamp, fileStampOf(file("a.tc")));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
      << "no hidden file is left";
}

TEST_F(TextFileTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
  writeBytes(file("a.tc"), "old");
  ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
  const QString cases[] = {file("missing/a.tc"), file("sub")};
  for (const QString& target : cases) {
    const WriteResult written = writeTextFile(target, "new", TextEncoding::CodePage);
    EXPECT_FALSE(written.ok) << target.toStdString();
    EXPECT_FALSE(written.error.isEmpty());
  }
  if (::geteuid() != 0) {
    // A folder the user may not write into: the old file stays as it was.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const WriteResult written = writeTextFile(file("a.tc"), "new", TextEncoding::CodePage);
    QFile::setPermissions(dir_.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(written.ok);
  }
  EXPECT_EQ(contents(file("a.tc")), "old");
}

TEST_F(TextFileTest, SavingKeepsThePermissionsAndWritesThroughALink) {
  writeBytes(file("a.tc"), "old");
  const auto permissions =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(file("a.tc"), permissions));
  ASSERT_TRUE(QFile::link(file("a.tc"), file("link.tc")));
  ASSERT_TRUE(writeTextFile(file("link.tc"), "new", TextEncoding::CodePage).ok);
  EXPECT_TRUE(QFileInfo(file("link.tc")).isSymLink());
  EXPECT_EQ(contents(file("a.tc")), "new");
  const auto checked = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
  EXPECT_EQ(QFile::permissions(file("a.tc")) & checked, permissions);
}

TEST_F(TextFileTest, ATextTheEncodingCannotHoldIsNotWritten) {
  writeBytes(file("a.tc"), "old \xE4");
  const WriteResult refused =
      writeTextFile(file("a.tc"), QString::fromUtf8("π"), TextEncoding::CodePage);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.unencodable);
  EXPECT_EQ(contents(file("a.tc")), QByteArray("old \xE4"));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
  const WriteResult written =
      writeTextFile(file("a.tc"), QString::fromUtf8("π"), TextEncoding::Utf8);
  EXPECT_TRUE(written.ok);
  EXPECT_EQ(contents(file("a.tc")), QString::fromUtf8("π").toUtf8());
}

TEST_F(TextFileTest, AFolderIsNoReadableFile) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
  const ReadResult read = readTextFile(file("sub"));
  EXPECT_FALSE(read.ok);
  EXPECT_FALSE(read.error.isEmpty());
}

// What the editor opens (command line, File > Open, recent files, the project's first source)
// and what Project Search reads: a named pipe, a link to /dev/zero or a file over the bound is
// refused at once, naming it and what it is. In a guarded child: faulty code blocks or grows.
TEST_F(TextFileTest, PipesDevicesAndFilesOverTheBoundAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe.tc")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", file("zero.tc")));
  {
    QFile big(file("big.tc"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(MAX_READ_FILE_BYTES) + 1));  // sparse: no disk space
  }
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"pipe.tc", "is a named pipe (FIFO), not a regular file"},
      {"zero.tc", "is a symbolic link to a character device"},
      {"big.tc", "is 33554433 bytes large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tarn::testing::GuardedRun run = tarn::testing::RunGuarded([&] {
      const ReadResult read = readTextFile(file(c.name));
      return read.ok ? std::string("read") : read.error.toStdString();
    });
    ASSERT_FALSE(run.timed_out) << "the read blocked";
    ASSERT_TRUE(run.finished) << "the child ended by signal " << run.signal;
    EXPECT_NE(run.text.find(file(c.name).toStdString()), std::string::npos) << run.text;
    EXPECT_NE(run.text.find(c.said), std::string::npos) << run.text;
  }
}

}  // namespace
}  // namespace tarn::editor
