#include "tool_runner.hpp"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <exception>

namespace tarn::build {

void ToolStop::request() {
  requested_ = true;
  emit stopRequested();
}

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

// Runs in the child between fork and exec (async-signal-safe calls only): the tool leads a
// process group of its own, so that it can be killed with whatever it started, and the kernel
// kills it when the environment dies, however it dies. A parent that died before the request
// took effect is seen as a new parent. The file-size signal the environment ignores for itself
// is the tool's default again, as when started from a shell.
void leadOwnGroupAndDieWithParent(pid_t parent) {
  ::signal(SIGXFSZ, SIG_DFL);
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
}

// While it is armed, the tool's whole process group is killed when this goes out of scope:
// on a stop request and when an exception leaves RunTool.
class ToolGroup {
 public:
  explicit ToolGroup(QProcess& process) : process_(process), pid_(pid_t(process.processId())) {}
  ~ToolGroup() { kill(); }
  ToolGroup(const ToolGroup&) = delete;
  ToolGroup& operator=(const ToolGroup&) = delete;

  void kill() {
    if (!armed_) return;
    armed_ = false;
    if (process_.state() == QProcess::NotRunning) return;
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
    process_.kill();
    process_.waitForFinished(-1);
  }
  void disarm() { armed_ = false; }

 private:
  QProcess& process_;
  pid_t pid_;
  bool armed_ = true;
};

}  // namespace

ToolRun RunTool(const QString& program, const QStringList& arguments, const QString& work_folder,
                const ToolSink& on_output, const ToolSink& on_error,
                const std::function<void()>& on_started, ToolStop* stop) {
  ToolRun run;
  if (stop && stop->requested()) {
    run.outcome = ToolRun::Outcome::Stopped;
    return run;
  }
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(work_folder);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent] { leadOwnGroupAndDieWithParent(parent); });

  QEventLoop loop;
  // An exception of a sink must not cross the event loop: it is kept and thrown on once the
  // tool is killed.
  std::exception_ptr failure;
  const auto guarded = [&](QProcess::ProcessChannel channel, const ToolSink& sink) {
    if (failure) return;
    try {
      drain(process, channel, sink);
    } catch (...) {
      failure = std::current_exception();
      loop.quit();
    }
  };
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop,
                   [&] { guarded(QProcess::StandardOutput, on_output); });
  QObject::connect(&process, &QProcess::readyReadStandardError, &loop,
                   [&] { guarded(QProcess::StandardError, on_error); });
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) loop.quit();
  });
  if (stop) QObject::connect(stop, &ToolStop::stopRequested, &loop, &QEventLoop::quit);

  process.start();
  if (!process.waitForStarted(-1)) {
    run.outcome = ToolRun::Outcome::NotStarted;
    run.error = process.errorString();
    return run;
  }
  ToolGroup group(process);
  // The tool's standard input is a pipe closed at once: a read ends at once, whatever the
  // environment's own standard input or null device holds.
  process.closeWriteChannel();
  if (on_started) on_started();
  const auto stopped = [&] { return stop && stop->requested(); };
  if (process.state() != QProcess::NotRunning && !stopped()) loop.exec();
  if (failure) std::rethrow_exception(failure);
  if (stopped()) {
    group.kill();
    run.outcome = ToolRun::Outcome::Stopped;
    return run;
  }
  // Output written just before the end may still wait in the pipes.
  process.waitForFinished(-1);
  group.disarm();
  drain(process, QProcess::StandardOutput, on_output);
  drain(process, QProcess::StandardError, on_error);

  if (process.exitStatus() == QProcess::CrashExit) {
    run.outcome = ToolRun::Outcome::Killed;
    run.error = process.errorString();
    // For a program ended by a signal, the exit code is that signal.
    run.signal = process.exitCode();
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
