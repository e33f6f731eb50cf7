// tarn_build_project: builds a project file as the environment's F9 does, through the same
// build driver and tools, and prints the message list. A program of the build tree (the
// scripts and tests use it); it is not part of the program folder.
//
//   tarn_build_project [--program-folder DIR] [--german] PROJECT.tprj
//
// The program folder defaults to the one built beside tarnide. Exit status: 0 when the byte
// code was written (the tools ended with status 0 and, with assembler files, it was linked),
// 1 when the build reported errors, 2 when it could not run (a message says why).
#include "build_driver.hpp"
#include "library_selection.hpp"
#include "project.hpp"
#include "project_host.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <new>

namespace {

// What opening the project reports (a file that does not parse, a named pipe, a device), kept
// for the line that says why it did not open.
class ReasonHost : public tarn::project::ProjectHost {
 public:
  void showProjectMessage(const QString& text, int) override { reasons << text; }
  QStringList reasons;
};

// Why the project file cannot be opened when there is none or it is a folder; anything else
// that is no regular file is told by the project's own reader, which never waits on it.
QString notAFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("there is no such file");
  if (info.isDir()) return QStringLiteral("it is a folder");
  return {};
}

int usage(QTextStream& err) {
  err << "usage: tarn_build_project [--program-folder DIR] [--german] PROJECT.tprj\n";
  return 2;
}

}  // namespace

int runBuild(QCoreApplication& app);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Every read of the build is bounded; should memory still run out, the build ends with a
  // message and status 2, never with an abort.
  try {
    return runBuild(app);
  } catch (const std::bad_alloc&) {
    QTextStream(stderr) << "out of memory\n";
    return 2;
  }
}

int runBuild(QCoreApplication& app) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QString program_folder = QStringLiteral(TARN_PROGRAM_FOLDER);
  int language = 2;
  QString project_path;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == u"--program-folder" && i + 1 < args.size())
      program_folder = args[++i];
    else if (args[i] == u"--german")
      language = 1;
    else if (project_path.isEmpty() && !args[i].startsWith(u'-'))
      project_path = QFileInfo(args[i]).absoluteFilePath();
    else
      return usage(err);
  }
  if (project_path.isEmpty()) return usage(err);
  if (!program_folder.endsWith(u'/')) program_folder += u'/';

  ReasonHost host;
  tarn::project::Project project(&host);
  QString why = notAFile(project_path);
  if (why.isEmpty()) {
    const tarn::project::LoadResult loaded = project.LoadProject(project_path);
    if (loaded == tarn::project::LoadResult::NoProject && host.reasons.isEmpty())
      why = QFileInfo(project_path).size() == 0 ? QStringLiteral("the file is empty")
                                                : QStringLiteral("the file holds no project");
    else if (loaded != tarn::project::LoadResult::Opened)
      why = host.reasons.isEmpty() ? QStringLiteral("the file cannot be read")
                                   : host.reasons.join(u' ');
  }
  if (!why.isEmpty()) {
    err << "cannot open project " << project_path << ": " << why.replace(u'\n', u' ') << "\n";
    return 2;
  }
  tarn::build::BuildProject build;
  build.chip = project.prj_chip;
  build.options = project.prj_options;
  build.language = language;
  build.folder = project.prj_folder;
  build.name = project.prj_name;
  build.files = project.prj_files;
  build.libraries = tarn::project::SelectedLibraryPaths(
      tarn::project::LoadLibrarySelection(project.rsProjStorage), program_folder);
  build.program_folder = program_folder;

  tarn::build::MessageLog log;
  QObject::connect(&log, &tarn::build::MessageLog::lineAdded, [&](int index) {
    out << log.line(index) << "\n";
    out.flush();
  });
  const QString compiler_folder = QStringLiteral(TARN_COMPILER_FOLDER);
  tarn::build::BuildDriver driver(log,
                                  tarn::build::FindBuildTools(program_folder, compiler_folder));
  driver.setToolFolders(tarn::build::BuildToolFolders(program_folder, compiler_folder));
  const tarn::build::BuildResult result = driver.run(build);
  if (!result.box.isEmpty()) {
    err << result.box << "\n";
    return 2;
  }
  if (!result.finished) return 2;
  return result.succeeded ? 0 : 1;
}
