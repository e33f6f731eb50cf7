/*
 * Runs GppSources on real files in a temporary project and checks what one source() call leaves
 * behind: the returned lines, the header copies in the scratch folder, the include map and any
 * write failure. Both tests call source() first and query the object afterwards.
 */
#include "gpp_sources.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

class GppSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // write() creates files but no folders, so prj/inc must exist before a header goes there.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prj/inc") && QDir(dir_.path()).mkpath("scratch"));
  }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // A file that can't be opened reads as empty, so a missing copy fails the comparison with its
  // expected text.
  QByteArray read(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
};

TEST_F(GppSourcesTest, IncludesNameTheirPreparedCopies) {
  const QString a = write("prj/inc/a.h", "#include \"b.h\" // b\nint a;\n");
  const QString b = write("prj/inc/b.h", "#include \"a.h\"\n  #  include <gone.h>\n");
  const QString main = write("prj/main.tc", "#include \"inc/a.h\"\n/* x */ int m;\n");
  GppSources sources(dir_.filePath("prj"), dir_.filePath("scratch"));
  const std::optional<QList<QByteArray>> lines = sources.source(main);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 2);
  // The seven characters of the comment become blanks, which with the blank after it put "int" at
  // column 8, where it stood in the source.
  EXPECT_EQ(lines->at(1), "        int m;");

  // One copy per header, even though they include each other, each named after its header.
  const IncludeMap& map = sources.includes();
  ASSERT_EQ(map.originals.size(), 2);
  // The map runs from copy to cleaned header path, so finding a header's copy is a reverse lookup
  // by value.
  const QString copy_a = map.originals.key(QDir::cleanPath(a));
  const QString copy_b = map.originals.key(QDir::cleanPath(b));
  EXPECT_EQ(QFileInfo(copy_a).fileName(), "a.h");
  EXPECT_EQ(lines->at(0), "#include \"" + copy_a.toUtf8() + "\"");
  EXPECT_EQ(read(copy_a), "#include \"" + copy_b.toUtf8() + "\"\nint a;\n");
  // An include found nowhere stays as written, and its file and line are known.
  EXPECT_EQ(read(copy_b), "#include \"" + copy_a.toUtf8() + "\"\n  #  include <gone.h>\n");
  // The key's line counts from 1: the include of gone.h is the second line of b.h.
  EXPECT_EQ(map.missing.value({QDir::cleanPath(b), 2}), "gone.h");
  EXPECT_TRUE(sources.failedWrite().isEmpty());
}

TEST_F(GppSourcesTest, ACopyThatCannotBeWrittenIsReported) {
  write("prj/a.h", "int a;\n");
  const QString main = write("prj/main.tc", "#include \"a.h\"\n");
  // The scratch folder is a file: no copy can go there.
  const QString scratch = write("blocked", "");
  GppSources sources(dir_.filePath("prj"), scratch);
  // A failed copy does not make source() itself fail; the failure shows only through failedWrite()
  // and its reason.
  ASSERT_TRUE(sources.source(main));
  EXPECT_TRUE(sources.failedWrite().startsWith(scratch + "/"))
      << sources.failedWrite().toStdString();
  EXPECT_FALSE(sources.failedWriteReason().isEmpty());
}

}  // namespace
}  // namespace tarn::build
