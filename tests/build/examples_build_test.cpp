// Every example project of examples/ builds through the build driver with the real gpp,
// tarncomp and avra as F9 builds it: a byte code, and no message but the counts.
#include "build_driver.hpp"
#include "library_selection.hpp"
#include "project.hpp"
#include "real_tools.hpp"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

// What F9 builds of an opened project, in the given language, with its selected libraries.
BuildProject BuildOf(project::Project& project, const QString& program_folder, int language) {
  BuildProject build;
  build.chip = project.prj_chip;
  build.options = project.prj_options;
  build.language = language;
  build.folder = project.prj_folder;
  build.name = project.prj_name;
  build.files = project.prj_files;
  build.program_folder = program_folder;
  build.libraries = project::SelectedLibraryPaths(
      project::LoadLibrarySelection(project.rsProjStorage), build.program_folder);
  return build;
}

TEST(Examples, EveryProjectBuildsWithoutAMessage) {
  const BuildTools tools = RealTools();
  if (!HaveRealTools(tools)) GTEST_SKIP() << "gpp or avra missing";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A program folder with an interpreter image for every module (only its length counts).
  ASSERT_TRUE(QDir(dir.path()).mkpath("prog/Interpreter"));
  for (const char* name :
       {"interp_kaldo.bin", "interp_virna.bin", "interp_virnanet.bin", "interp_orska.bin"}) {
    QFile image(dir.filePath(QString("prog/Interpreter/") + name));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(2 + 48 * 532, '\x5a'));
  }
  // The examples copied, so that the outputs stay out of the source tree.
  ASSERT_TRUE(QDir(dir.path()).mkpath("examples"));
  QDirIterator it(TARN_EXAMPLES_DIR, QDir::Files);
  while (it.hasNext()) {
    const QString source = it.next();
    ASSERT_TRUE(QFile::copy(source, dir.filePath("examples/" + it.fileName())));
  }
  int projects = 0;
  for (const QFileInfo& file : QDir(dir.filePath("examples")).entryInfoList({"*.tprj"})) {
    SCOPED_TRACE(file.fileName().toStdString());
    ++projects;
    project::Project project;
    ASSERT_EQ(project.LoadProject(file.absoluteFilePath()), project::LoadResult::Opened);
    const BuildProject build = BuildOf(project, dir.filePath("prog"), 2);
    MessageLog log;
    BuildDriver driver(log, tools);
    const BuildResult result = driver.run(build);
    const std::string lines = log.lines().join("\n").toStdString();
    EXPECT_TRUE(result.box.isEmpty()) << result.box.toStdString();
    EXPECT_TRUE(result.succeeded) << lines;
    EXPECT_EQ(result.first_location, -1) << lines;
    EXPECT_TRUE(QFileInfo::exists(QDir(build.folder).filePath(build.name + ".bc"))) << lines;
    for (const QString& line : log.lines()) {
      EXPECT_FALSE(line.contains("Error") || line.contains("Warning") || line.contains("Message"))
          << line.toStdString();
    }
  }
  EXPECT_GT(projects, 0);
}

// A German build says nothing in English: the lines that a German and an English build of one
// project share hold only names and numbers (the compiler's banner is one text for both).
TEST(Examples, GermanBuildShowsNoEnglishLine) {
  const BuildTools tools = RealTools();
  if (!HaveRealTools(tools)) GTEST_SKIP() << "gpp or avra missing";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath("prog/Interpreter"));
  QFile image(dir.filePath("prog/Interpreter/interp_kaldo.bin"));
  ASSERT_TRUE(image.open(QIODevice::WriteOnly));
  image.write(QByteArray(2 + 48 * 532, '\x5a'));
  image.close();
  for (const char* name : {"hello.tprj", "hello.tc", "hello.tbas"})
    ASSERT_TRUE(QFile::copy(QString(TARN_EXAMPLES_DIR "/") + name, dir.filePath(name)));
  auto buildIn = [&](int language) {
    project::Project project;
    EXPECT_EQ(project.LoadProject(dir.filePath("hello.tprj")), project::LoadResult::Opened);
    const BuildProject build = BuildOf(project, dir.filePath("prog"), language);
    MessageLog log;
    BuildDriver driver(log, tools);
    const BuildResult result = driver.run(build);
    EXPECT_TRUE(result.succeeded) << result.box.toStdString()
                                  << log.lines().join("\n").toStdString();
    return log.lines();
  };
  const QStringList german = buildIn(1);
  const QStringList english = buildIn(2);
  ASSERT_FALSE(german.isEmpty());
  const QStringList names = {"Tarnis", "Pro", "Compiler", "TarnC", "TarnBasic"};
  for (const QString& line : german) {
    if (!english.contains(line)) continue;
    for (const QString& word : line.split(QRegularExpression("[^A-Za-z]+"), Qt::SkipEmptyParts))
      EXPECT_TRUE(names.contains(word)) << "English in the German build: " << line.toStdString();
  }
}

}  // namespace
}  // namespace tarn::build
