/*
 * Checks that files handed to a FileRemover are gone once wait returns or the remover is
 * destroyed. The fixture fills a temporary folder, and each test then counts what is left there.
 */
#include "file_remover.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

class FileRemoverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QStringList make(int count, const QString& stem) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
      paths << dir_.filePath(QString("%1%2").arg(stem).arg(i));
      QFile f(paths.last());
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(4096, 'x'));
    }
    return paths;
  }
  int left() const { return int(QDir(dir_.path()).entryList(QDir::Files).size()); }

  QTemporaryDir dir_;
};

TEST_F(FileRemoverTest, WaitReturnsWhenEveryFileHandedOverIsGone) {
  FileRemover remover;
  remover.remove(make(40, "a"));
  // A path without a file must not keep wait from returning.
  remover.remove({dir_.filePath("never_there")});
  remover.remove(make(40, "b"));
  remover.wait();
  EXPECT_EQ(left(), 0);
  // It goes on working after a wait.
  remover.remove(make(3, "c"));
  remover.wait();
  EXPECT_EQ(left(), 0);
}

TEST_F(FileRemoverTest, EndWaitsForTheFilesHandedOver) {
  {
    FileRemover remover;
    // No wait is called: the end of the scope destroys the remover, and that alone must see the
    // files gone.
    remover.remove(make(60, "a"));
  }
  EXPECT_EQ(left(), 0);
  FileRemover unused;
  // With nothing handed over, wait must return instead of blocking.
  unused.wait();
}

}  // namespace
}  // namespace tarn::build
