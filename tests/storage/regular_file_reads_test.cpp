// The files the environment reads whole (project file, IDE.cfg, sources, symbol file) are read
// only when they are regular files within the bound: a named pipe, a device, a folder or a link
// to one is refused at once, naming it and what it is; a file over the bound with its size.
// Each read runs in a guarded child: on faulty code it blocks or grows without end.

#include "guarded_child.hpp"
#include "regular_file_reader.hpp"
#include "storage_test_util.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OddFile {
  const char* name;
  const char* said;  // what the refusal says the file is
};

// The odd files of the cases below, made for real in `folder`.
void makeOddFiles(const QString& folder) {
  const QByteArray f = QFile::encodeName(folder);
  ASSERT_EQ(::mkfifo(f + "/pipe.tprj", 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", f + "/zero.tprj"), 0);
  ASSERT_EQ(::symlink(f + "/pipe.tprj", f + "/to_pipe.tprj"), 0);
  ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.tprj")));
  ASSERT_EQ(::symlink(f + "/folder.tprj", f + "/to_folder.tprj"), 0);
  QFile big(folder + QStringLiteral("/big.tprj"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(qint64(MAX_READ_FILE_BYTES) + 1));  // sparse: no disk space
}

const OddFile kOddFiles[] = {
    {"pipe.tprj", "is a named pipe (FIFO), not a regular file"},
    {"zero.tprj", "is a symbolic link to a character device"},
    {"to_pipe.tprj", "is a symbolic link to a named pipe (FIFO)"},
    {"folder.tprj", "is a folder, not a regular file"},
    {"to_folder.tprj", "is a symbolic link to a folder"},
    {"big.tprj", "is 33554433 bytes large; files over 33554432 bytes are not read"},
};

TEST(StorageRegularFiles, ProjectAndSettingsFilesThatAreNoRegularFilesAreRefusedAtOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  makeOddFiles(dir.path());
  for (const OddFile& odd : kOddFiles) {
    SCOPED_TRACE(odd.name);
    const QString path = dir.path() + QLatin1Char('/') + QLatin1String(odd.name);
    const tarn::testing::GuardedRun run = tarn::testing::RunGuarded([&] {
      TrsXMLData data;
      TrsXMLData::ConfigureProjectFile(data);
      data.FileName = path;
      TrsStorage s;
      s.SetStorageData(&data);
      try {
        s.Load();
      } catch (const TrsException& e) {
        return e.Message().toStdString();
      }
      return std::string("loaded");
    });
    ASSERT_FALSE(run.timed_out) << "the load blocked";
    ASSERT_TRUE(run.finished) << "the child ended by signal " << run.signal;
    EXPECT_NE(run.text.find(path.toStdString()), std::string::npos) << run.text;
    EXPECT_NE(run.text.find(odd.said), std::string::npos) << run.text;
  }
}

TEST(StorageRegularFiles, RegularFilesAndLinksToThemAreReadWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.path() + QStringLiteral("/p.tprj");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Document("  <K value=\"1\"/>\r\n"));
  file.close();
  const QString link = dir.path() + QStringLiteral("/link.tprj");
  ASSERT_TRUE(QFile::link(path, link));
  for (const QString& name : {path, link}) {
    const tarn::storage::RegularFileRead read = tarn::storage::readRegularFile(name);
    EXPECT_TRUE(read.ok) << read.reason.toStdString();
    EXPECT_EQ(read.bytes, Document("  <K value=\"1\"/>\r\n"));
  }
  const tarn::storage::RegularFileRead missing =
      tarn::storage::readRegularFile(dir.path() + QStringLiteral("/none"));
  EXPECT_TRUE(missing.missing);
  EXPECT_FALSE(missing.ok);
  // The bound counts what the file holds when it is read.
  const tarn::storage::RegularFileRead bounded = tarn::storage::readRegularFile(path, 10);
  EXPECT_FALSE(bounded.ok);
  EXPECT_TRUE(bounded.reason.contains(QStringLiteral("files over 10 bytes")))
      << bounded.reason.toStdString();
}

}  // namespace
