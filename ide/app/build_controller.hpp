#pragma once
// The main window's build: the Compile action, the message list with its located lines, the
// next/previous error actions and the marked source line. The build itself runs in
// tarn::build::BuildDriver; this controller gathers the project, asks about unsaved files,
// shows what the driver reports and opens the sources its messages name.

#include "build_driver.hpp"
#include "message_log.hpp"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QTimer;
class TMainForm;

namespace tarn::editor {
class TMDIChild;
}

class BuildController : public QObject {
  Q_OBJECT

 public:
  explicit BuildController(TMainForm& form);

  // --- actions
  QAction* Compile1 = nullptr;    // "&Kompilieren", F9
  QAction* NextError1 = nullptr;  // "Nächster Fehler", F11
  QAction* PrevError1 = nullptr;  // "Vorheriger Fehler", Shift+F11
  // "Übersetzung abbrechen": enabled while a build runs; Escape, or F9 once more.
  QAction* StopBuild1 = nullptr;
  QMenu* menu() const { return menu_; }

  void Compile1Execute();
  void NextError1Execute();
  void PrevError1Execute();
  void HTMListBox2DblClick();
  void updateActions();
  // Empties the message list and forgets its error navigation (Next and Previous Error
  // disabled until the next build finds a located line).
  void ClearMessages();

  // --- message list and marked line
  tarn::build::MessageLog& messages() { return log_; }
  int FindMessageLocation(int index, int direction, bool select);
  void UpdateErrorNavigation(int index);
  void GotoNextLocation(int index);
  void ShowSourceLine(const QString& path, int line, int column);
  void MarkLine(int line, int kind, tarn::editor::TMDIChild* child);

  // --- a build in progress
  bool building() const { return building_; }
  // Ends the running build: its tool is killed and nothing after it runs. Nothing when no build
  // runs.
  void StopBuild();
  bool stopping() const { return building_ && stop_.requested(); }
  // Asks whether the running build may be ended so that the window can close.
  bool confirmStopForClose();
  // Runs `then` at once when no build runs, else when the running one has ended. Closing,
  // opening and transferring go through here so that they never cut a build short.
  void afterBuild(std::function<void()> then);

  // The libraries the build reads (the checked entries of the library list, in order). By
  // default the open project's library selection.
  void setLibrarySource(std::function<QStringList()> source) {
    library_source_ = std::move(source);
  }
  // The tools; by default looked for at every build in the program folder's "bin", then on
  // PATH (gpp, avra) or beside the environment (tarncomp).
  void setTools(tarn::build::BuildTools tools) { tools_ = std::move(tools); }
  // The clock of the __DATE__ and __TIME__ lines.
  void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

 signals:
  // The build wrote a new symbol file (also when the compiler reported errors).
  void symbolFileRebuilt(const QString& path);
  void buildFinished();

 private:
  void retranslate();
  void lineAdded(int index);
  // Puts the lines that arrived since the last call into the list widget, in one step.
  void flushMessages();
  void runBuild(const tarn::build::BuildProject& p);
  tarn::build::BuildProject project() const;
  bool saveModifiedFiles(int modified);
  // A build that ended with a message box: the box's text goes into the list as well. When the
  // build ended before it cleared the list, the previous build's lines go first, and the list
  // shows the project's title line and the reason.
  void listFailure(const QString& reason, bool cleared);

  TMainForm& form_;
  tarn::build::MessageLog log_;
  QMenu* menu_ = nullptr;
  bool building_ = false;
  tarn::build::ToolStop stop_;
  // While a build runs, lines reach the widget in batches: one insertion and one scroll per
  // batch, never one per line.
  QTimer* flush_timer_ = nullptr;
  int shown_lines_ = 0;  // lines of log_ the widget holds
  QList<std::function<void()>> after_build_;
  std::function<QStringList()> library_source_;
  std::optional<tarn::build::BuildTools> tools_;
  std::function<QDateTime()> now_;
};
