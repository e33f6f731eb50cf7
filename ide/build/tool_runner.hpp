// Runs one console tool of the build: the program with an argument vector (no shell), in a given
// working folder, with standard input closed. Both output channels are handed on as they arrive;
// the caller's thread keeps its events going meanwhile, so a window stays live.
#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarn::build {

// Receives one piece of a channel's output.
using ToolSink = std::function<void(QByteArrayView)>;

// Ends the tool that runs, on request of the window (closing it during a build). A request
// holds until reset: a tool about to start then does not start.
class ToolStop : public QObject {
  Q_OBJECT

 public:
  void request();
  void reset() { requested_ = false; }
  bool requested() const { return requested_; }

 signals:
  void stopRequested();

 private:
  bool requested_ = false;
};

struct ToolRun {
  enum class Outcome {
    Finished,    // the program ran and ended; exit_code holds its status
    NotStarted,  // the program could not be started (missing, not executable)
    Killed,      // the program ended by a signal or with a status that cannot be read
    Stopped,     // ended on request (ToolStop); not started when the request came first
  };
  Outcome outcome = Outcome::NotStarted;
  int exit_code = 0;  // the exit status as a signed 8-bit value (255 is -1)
  int signal = 0;     // Killed: the signal that ended it, when known
  QString error;      // why it did not start or how it ended, for a message line
};

// Runs the program and waits for its end, handing standard output to on_output and the error
// output to on_error (either may be empty: that channel is read and dropped). on_started, when
// given, is called once the program runs, before its end is awaited. Needs a QCoreApplication;
// events of the calling thread are processed while the program runs.
//
// The program runs in a process group of its own and is killed with this process: it never
// outlives the environment, even one that is killed. (The kernel ties it to the calling thread:
// call this from a thread that lives as long as the program, the window's.) A stop request, or an exception thrown by
// a sink or hook, kills the whole group before RunTool returns (the exception is then thrown
// on).
ToolRun RunTool(const QString& program, const QStringList& arguments, const QString& work_folder,
                const ToolSink& on_output, const ToolSink& on_error,
                const std::function<void()>& on_started = {}, ToolStop* stop = nullptr);

// Where a tool is looked for when program_folder's "bin" folder does not hold it.
enum class ToolSearch { Path, Folder };

// A tool program: in program_folder's "bin" folder when there, else found by name on PATH
// (ToolSearch::Path) or in folder (ToolSearch::Folder). Empty when it is not found.
QString FindTool(const QString& name, const QString& program_folder, ToolSearch search,
                 const QString& folder = QString());
// The folders FindTool looks in, in its order (PATH as it is now).
QStringList ToolSearchFolders(const QString& program_folder, ToolSearch search,
                              const QString& folder = QString());

}  // namespace tarn::build
