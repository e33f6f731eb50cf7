#pragma once
// The main window's debugger: the debug menu (debug run, the two steps, the stop request,
// leaving debug mode, clearing the breakpoints), the editor popup's "Insert Variable" and
// "Show Array", the variable window beside the module output, the array windows in the window
// menu, and the symbol data after each build. The debugger itself is tarn::debug::DebuggerCore;
// its requests run as jobs on the board link's worker, so the window never waits for the module.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class TMainForm;

namespace tarn::debug {
class ArrayWindowsUi;
class DebuggerCore;
class VariableWindow;
class WorkerDebugPort;
}  // namespace tarn::debug

class DebugController : public QObject {
  Q_OBJECT

 public:
  explicit DebugController(TMainForm& form);
  ~DebugController() override;

  tarn::debug::DebuggerCore& core() { return *core_; }
  tarn::debug::VariableWindow* variableWindow() const { return debugTreeList1; }
  tarn::debug::ArrayWindowsUi& arrayWindows() { return *array_ui_; }
  // The Output page: the module output and the variable window side by side.
  QSplitter* outputPage() const { return LMDTabSheet2; }
  QMenu* menu() const { return menu_; }
  // The open array windows, in the order they were opened (the window list shows them).
  QList<QWidget*> listedWindows() const;

  QAction* Debug1 = nullptr;        // Shift+F10
  QAction* StepInto1 = nullptr;     // Shift+F8
  QAction* StepOver1 = nullptr;     // F8
  QAction* DebugStop1 = nullptr;    // leave debug mode
  QAction* Stop1 = nullptr;         // "#!WAIT"
  QAction* ClearBreak1 = nullptr;   // clear the breakpoints
  QAction* ToVarWindow1 = nullptr;  // editor popup: the word at the caret as a watch
  QAction* ShowArray1 = nullptr;    // editor popup: an array window for the word at the caret

  void Debug1Execute();
  void StepExecute(int mode);
  void ToVarWindow1Execute();
  void ShowArray1Execute();
  // Enables the actions by the link's and the debugger's state.
  void updateActions();

 private:
  class Env;

  void buildActions();
  void buildOutputPage();
  void connectLink();
  void retranslate();
  // Ends debug mode when the link's port closed or was opened anew under a debug run.
  void followLink();
  void symbolsLoaded();
  void showLateHint(const QString& hint);
  // The word at the active editor's caret with the editor's path and caret line.
  bool caretWord(std::string& word, std::string& path, int& line) const;
  bool projectOpen() const;

  TMainForm& form_;
  std::unique_ptr<Env> env_;
  std::unique_ptr<tarn::debug::WorkerDebugPort> port_;
  std::unique_ptr<tarn::debug::DebuggerCore> core_;
  std::unique_ptr<tarn::debug::ArrayWindowsUi> array_ui_;
  tarn::debug::VariableWindow* debugTreeList1 = nullptr;
  QSplitter* LMDTabSheet2 = nullptr;
  QMenu* menu_ = nullptr;
  bool last_debug_mode_ = false;
  bool last_halted_ = false;
  unsigned seen_port_opens_ = 0;
  QList<QPointer<QWidget>> listed_windows_;
};
