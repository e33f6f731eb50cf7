#include "tool_runner.hpp"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tarn::build {

namespace {

void drain(QProcess& process, QProcess::ProcessChannel channel, const ToolSink& sink) {
  process.setReadChannel(channel);
  const QByteArray bytes = process.readAll();
  if (!bytes.isEmpty() && sink) sink(bytes);
}

bool isProgram(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

}  // namespace

ToolRun RunTool(const QString& program, const QStringList& arguments, const QString& work_folder,
                const ToolSink& on_output, const ToolSink& on_error,
                const std::function<void()>& on_started) {
  ToolRun run;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(work_folder);
  process.setProcessChannelMode(QProcess::SeparateChannels);

  QEventLoop loop;
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop,
                   [&] { drain(process, QProcess::StandardOutput, on_output); });
  QObject::connect(&process, &QProcess::readyReadStandardError, &loop,
                   [&] { drain(process, QProcess::StandardError, on_error); });
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) loop.quit();
  });

  process.start();
  if (!process.waitForStarted(-1)) {
    run.outcome = ToolRun::Outcome::NotStarted;
    run.error = process.errorString();
    return run;
  }
  // The tool's standard input is a pipe closed at once: a read ends at once, whatever the
  // environment's own standard input or null device holds.
  process.closeWriteChannel();
  if (on_started) on_started();
  if (process.state() != QProcess::NotRunning) loop.exec();
  // Output written just before the end may still wait in the pipes.
  process.waitForFinished(-1);
  drain(process, QProcess::StandardOutput, on_output);
  drain(process, QProcess::StandardError, on_error);

  if (process.exitStatus() == QProcess::CrashExit) {
    run.outcome = ToolRun::Outcome::Killed;
    run.error = process.errorString();
    return run;
  }
  run.outcome = ToolRun::Outcome::Finished;
  run.exit_code = static_cast<signed char>(process.exitCode() & 0xff);
  return run;
}

QString FindTool(const QString& name, const QString& program_folder, ToolSearch search,
                 const QString& folder) {
  if (!program_folder.isEmpty()) {
    const QString own = QDir(program_folder).filePath("bin/" + name);
    if (isProgram(own)) return own;
  }
  if (search == ToolSearch::Path) return QStandardPaths::findExecutable(name);
  if (folder.isEmpty()) return {};
  const QString beside = QDir(folder).filePath(name);
  return isProgram(beside) ? beside : QString();
}

QStringList ToolSearchFolders(const QString& program_folder, ToolSearch search,
                              const QString& folder) {
  QStringList folders;
  if (!program_folder.isEmpty()) folders << QDir::cleanPath(QDir(program_folder).filePath("bin"));
  if (search == ToolSearch::Path) {
    const QString path = qEnvironmentVariable("PATH");
    folders << path.split(QDir::listSeparator(), Qt::SkipEmptyParts);
  } else if (!folder.isEmpty()) {
    folders << QDir::cleanPath(folder);
  }
  return folders;
}

}  // namespace tarn::build
