// tarn_build_project, the environment's F9 on the command line, run as a program on real
// project folders with the real tools.
#include "real_tools.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray projectText(const char* name, const QList<QByteArray>& files) {
  QByteArray text = "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n<PrjName value=\"" +
                    QByteArray(name) + "\"/>\n<Files>\n";
  for (qsizetype n = 0; n < files.size(); ++n)
    text += "<" + QByteArray::number(n) + " value=\"" + files[n] + "\"/>\n";
  return text + "</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n";
}

// Only "/" separates folders. "back\slash/mine.tprj" is its own project beside
// "back/slash/mine.tprj": the build takes its own sources, also the one with "\" in its name
// (it comes first and holds the routine main calls), writes its outputs into its own folder and
// names that source as it is named.
TEST(BuildProjectMain, ABackslashInTheFolderAndInASourceNameIsPartOfTheName) {
  if (!tarn::build::HaveRealTools(tarn::build::RealTools())) GTEST_SKIP() << "gpp or avra missing";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString mine = dir.filePath("back\\slash/");
  const QString other = dir.filePath("back/slash/");
  writeFile(mine + "mine.tprj", projectText("mine", {"with\\slash.tc", "main.tc"}));
  writeFile(mine + "main.tc",
            "void main(void) {\n"
            "  helper();\n"
            "}\n");
  writeFile(mine + "with\\slash.tc", "int counter;\nvoid helper(void) {\n  counter = 1;\n}\n");
  writeFile(other + "mine.tprj", projectText("other", {"broken.tc"}));
  writeFile(other + "broken.tc", "this is no program\n");
  const QByteArray other_project = readFile(other + "mine.tprj");

  QProcess build;
  build.setWorkingDirectory(dir.path());
  build.start(QStringLiteral(TARN_BUILD_PROJECT_PATH), {"back\\slash/mine.tprj"});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QString out =
      QString::fromUtf8(build.readAllStandardOutput() + build.readAllStandardError());
  EXPECT_EQ(build.exitCode(), 0) << out.toStdString();
  EXPECT_FALSE(out.contains("Error")) << out.toStdString();
  EXPECT_TRUE(QFileInfo(mine + "mine.bc").isFile()) << out.toStdString();
  EXPECT_EQ(QDir(other).entryList(QDir::Files), QStringList({"broken.tc", "mine.tprj"}));
  EXPECT_EQ(readFile(other + "mine.tprj"), other_project);

  // A fault in that source is told in its own name.
  writeFile(mine + "with\\slash.tc", "void helper(void) {\n  missing = 1;\n}\n");
  build.start(QStringLiteral(TARN_BUILD_PROJECT_PATH), {"back\\slash/mine.tprj"});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QString failed = QString::fromUtf8(build.readAllStandardOutput());
  EXPECT_EQ(build.exitCode(), 1) << failed.toStdString();
  EXPECT_TRUE(failed.contains(mine + "with\\slash.tc(2,3): Semantic Error"))
      << failed.toStdString();
}

// A project whose library selection names a library the program folder's Libraries lacks (it
// ships empty): the build stops before the tools run, exit status 2, and says on one line which
// library is missing and where the selection is changed.
TEST(BuildProjectMain, ASelectedLibraryThatIsMissingIsNamedWithTheWayToChangeIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath("program/");
  QDir().mkpath(program + "Libraries");
  writeFile(program + "Interpreter/interp_kaldo.bin", QByteArray(3000, 'Z'));
  QByteArray project = projectText("lib", {"main.tc"});
  project.replace("</Projects>",
                  "</Projects>\n<LibraryForm.rsPropSaver1>\n"
                  "<LMDCheckListBox1.Items value=\"IntFunc_Lib.tc&cr;&lf;LCD_Lib.tc&cr;&lf;\"/>\n"
                  "<LMDStrList1.Items value=\"1&cr;&lf;0&cr;&lf;\"/>\n"
                  "</LibraryForm.rsPropSaver1>");
  writeFile(dir.filePath("prj/lib.tprj"), project);
  writeFile(dir.filePath("prj/main.tc"), "void main(void) {\n}\n");

  QProcess build;
  build.start(QStringLiteral(TARN_BUILD_PROJECT_PATH),
              {"--program-folder", program, dir.filePath("prj/lib.tprj")});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QByteArray out = build.readAllStandardOutput();
  const QByteArray err = build.readAllStandardError();
  EXPECT_EQ(build.exitCode(), 2) << out.toStdString() << err.toStdString();
  EXPECT_EQ(QString::fromUtf8(err),
            "Library " + program +
                "Libraries/IntFunc_Lib.tc does not exist: change the selection of libraries "
                "under Project > Options > Configure Libraries\n");
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("prj/lib.inc")));
}

}  // namespace
