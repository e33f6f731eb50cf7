// A source reaches the byte code with the bytes its file holds, through the real preprocessor
// and compiler: string literals of a UTF-8 file (no byte-order mark) stay UTF-8, those of a
// Windows-1252 file stay Windows-1252, and a header named in UTF-8 inside a UTF-8 file is found.
#include "build_driver.hpp"

#include "real_tools.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

class SourceBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_ = RealTools();
    if (!HaveRealTools(tools_)) GTEST_SKIP() << "gpp or avra missing";
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prog/Interpreter"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prj"));
    QFile image(dir_.filePath("prog/Interpreter/interp_kaldo.bin"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(4096, 'x'));
  }

  void write(const QString& name, const QByteArray& bytes) {
    QFile f(dir_.filePath("prj/" + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Builds the project of `files` and returns its byte code (empty when none was written).
  QByteArray build(const QStringList& files) {
    BuildProject project;
    project.chip = 1;
    project.language = 2;
    project.folder = dir_.filePath("prj");
    project.name = "bytes";
    project.program_folder = dir_.filePath("prog");
    for (const QString& name : files) project.files << dir_.filePath("prj/" + name);
    BuildDriver driver(log_, tools_);
    driver.run(project);
    QFile code(dir_.filePath("prj/bytes.bc"));
    return code.open(QIODevice::ReadOnly) ? code.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  BuildTools tools_;
  MessageLog log_;
};

TEST_F(SourceBytesTest, LiteralsKeepTheBytesOfTheirFile) {
  const QByteArray utf8_text =
      "Gr\xC3\xB6\xC3\x9F"
      "e \xE2\x86\x92 \xE2\x82\xAC";                  // Größe → €
  const QByteArray cp1252_text = "Ma\xDF \x80 \xE4";  // Maß € ä
  write(
      "Ma\xC3\x9F"
      "e.h",
      "#define UNIT \"" + utf8_text + "\"\n");
  write("main.tc",
        "#include \"Ma\xC3\x9F"
        "e.h\"\nchar a[24];\nvoid main(void)\n{\n"
        "    a = UNIT;\n}\n");
  write("old.tbas", "Dim b(12) As Char\nSub Old()\n    b = \"" + cp1252_text + "\"\nEnd Sub\n");
  const QByteArray code = build({"main.tc", "old.tbas"});
  ASSERT_FALSE(code.isEmpty()) << log_.lines().join('\n').toStdString();
  EXPECT_TRUE(code.contains(utf8_text)) << code.toHex().toStdString();
  EXPECT_TRUE(code.contains(cp1252_text)) << code.toHex().toStdString();
}

}  // namespace
}  // namespace tarn::build
