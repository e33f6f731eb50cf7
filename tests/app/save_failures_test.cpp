// Every kind of file the environment saves, saved for real by a child process whose writes the
// file system cuts short (a file-size limit, as a full disk would): the old file stays as it was,
// no temporary file is left, and the user is told the file's name and the system's reason.

#include "../project/project_test_host.hpp"
#include "file_size_limit.hpp"
#include "ide_settings.hpp"
#include "project.hpp"
#include "text_file.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarn::project::Project;
using tarn::project::testing::ReadFile;
using tarn::project::testing::RecordingHost;

constexpr rlim_t kLimit = 4096;

// The old project file: one source, no to-do list.
QString writeSmallProject(const QString& dir) {
  const QString path = dir + "/demo.tprj";
  RecordingHost host;
  Project project(&host);
  project.prj_name = "demo";
  project.prj_path = path;
  project.prj_files = QStringList{dir + "/main.tc"};
  project.SaveProject();
  return path;
}

std::string projectMessages(const RecordingHost& host) {
  return host.messages.join('\n').toStdString();
}

struct SaveCase {
  const char* name;
  // Writes the old file; returns its path.
  std::function<QString(const QString& dir)> prepare;
  // The save as the environment makes it, in the child; returns what the user is told.
  std::function<std::string(const QString& path)> save;
  bool names_file;  // the text names the file (a source's name is added by its window)
};

class SaveFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    old_config_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", old_config_); }

  QTemporaryDir dir_;
  QByteArray old_config_;
};

// Every kind of file: its old version, and a save that writes more than kLimit bytes.
std::vector<SaveCase> saveCases() {
  return {
      {"source file",
       [](const QString& dir) {
         const QString path = dir + "/main.tc";
         tarn::editor::writeTextFile(path, "void main(void) {\n}\n",
                                     tarn::editor::TextEncoding::CodePage);
         return path;
       },
       [](const QString& path) {
         const auto written = tarn::editor::writeTextFile(path, QString(13 * 1024, u'x'),
                                                          tarn::editor::TextEncoding::CodePage);
         return written.ok ? std::string() : written.error.toStdString();
       },
       false},
      {"project file", writeSmallProject,
       [](const QString& path) {
         RecordingHost host;
         Project project(&host);
         project.LoadProject(path);
         for (int i = 0; i < 200; ++i)
           project.AddFileToProject(QFileInfo(path).path() + QString("/source_%1.tc").arg(i));
         project.SaveProject();
         return projectMessages(host);
       },
       true},
      {"to-do list", writeSmallProject,
       [](const QString& path) {
         RecordingHost host;
         Project project(&host);
         project.LoadProject(path);
         tarn::project::TodoItem item;
         item.Subject = QString(13 * 1024, u't');
         project.todo_items.push_back(item);
         project.TodoListEdited();
         project.SaveProjectIfModified();
         return projectMessages(host);
       },
       true},
      {"settings file",
       [](const QString&) {
         IdeSettings settings;
         settings.writeInteger("\\IDEVersion", 1);
         settings.save();
         return settings.fileName();
       },
       [](const QString&) {
         IdeSettings settings;
         settings.load();
         settings.writeBinary("\\MainForm.rsMainPropSaver\\Bar_Layout", QByteArray(5000, 'b'));
         QString error;
         settings.save(&error);
         return error.toStdString();
       },
       true},
  };
}

TEST_F(SaveFailuresTest, ASaveCutShortKeepsTheOldFileAndTellsWhy) {
  for (const SaveCase& c : saveCases()) {
    SCOPED_TRACE(c.name);
    const QString path = c.prepare(dir_.path());
    const QByteArray old = ReadFile(path);
    ASSERT_FALSE(old.isEmpty());
    ASSERT_LT(old.size(), qsizetype(kLimit));
    const QStringList entries = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);

    const auto run = tarn::testing::RunUnderFileSizeLimit(kLimit, [&] { return c.save(path); });

    ASSERT_TRUE(run.exited);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), entries)
        << "no temporary file is left";
    EXPECT_NE(run.text.find(qt_error_string(EFBIG).toStdString()), std::string::npos) << run.text;
    if (c.names_file) {
      EXPECT_NE(run.text.find(QFileInfo(path).fileName().toStdString()), std::string::npos)
          << run.text;
    }
  }
}

// A file with a second name (a hard link from another folder) keeps it: both names show the
// saved version, and the file stays one file.
TEST_F(SaveFailuresTest, EveryKindOfFileKeepsASecondName) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("second"));
  for (const SaveCase& c : saveCases()) {
    SCOPED_TRACE(c.name);
    const QString path = c.prepare(dir_.path());
    const QString second = dir_.filePath("second/" + QFileInfo(path).fileName());
    QFile::remove(second);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()),
              0);
    const QByteArray old = ReadFile(path);

    const std::string told = c.save(path);

    EXPECT_EQ(told, "");
    EXPECT_NE(ReadFile(path), old);
    EXPECT_EQ(ReadFile(second), ReadFile(path));
    struct stat first_name {};
    struct stat second_name {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &first_name), 0);
    ASSERT_EQ(::stat(QFile::encodeName(second).constData(), &second_name), 0);
    EXPECT_EQ(first_name.st_ino, second_name.st_ino);
  }
}

}  // namespace
