#include "main_form_debug.hpp"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

#include "active_language.hpp"
#include "array_window.hpp"
#include "array_windows_ui.hpp"
#include "build_controller.hpp"
#include "debugger_core.hpp"
#include "editor_control.hpp"
#include "lang_table.hpp"
#include "main_form.hpp"
#include "main_form_link.hpp"
#include "message_box.hpp"
#include "terminal_view.hpp"
#include "tmdi_child.hpp"
#include "variable_window.hpp"
#include "worker_debug_port.hpp"

using tarn::debug::ArrayWindowsUi;
using tarn::debug::BoxKind;
using tarn::debug::DebuggerCore;
using tarn::debug::Language;
using tarn::debug::VariableWindow;
using tarn::debug::WorkerDebugPort;

namespace {

Language DebugLanguage() {
  return LangDispatcher::instance().activeLanguage() == kLangGerman ? Language::German
                                                                    : Language::English;
}

}  // namespace

// What the debugger asks of the main window: its message boxes, the editors (read-only while
// debugging, the execution point as mark kind 2), the build's error location, and the module
// output on the Output page.
class DebugController::Env : public tarn::debug::DebugEnv {
 public:
  explicit Env(TMainForm& form) : form_(form) {}

  void ShowMessage(BoxKind kind, const std::string& key, const std::string& text) override {
    (void)key;
    const int type = kind == BoxKind::Error     ? mtError
                     : kind == BoxKind::Warning ? mtWarning
                                                : mtInformation;
    ShowMessageBox(QString::fromStdString(text), type, mbOK);
  }
  // The controller checks the transfer before it starts a run (the check may transfer first,
  // which takes its time on the link's worker).
  bool CheckTransferred() override { return true; }
  void SetEditorsReadOnly(bool read_only) override {
    // The program runs, steps or leaves debug mode: no value hint stays on screen, its value
    // may be gone with the scope it was read in.
    for (TMDIChild* child : form_.editors())
      child->SynMem1->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
    if (read_only) {
      for (const QString& file : form_.prj_files)
        if (TMDIChild* child = form_.FindEditor(file)) child->SynMem1->setReadOnly(true);
      return;
    }
    for (TMDIChild* child : form_.editors()) child->SynMem1->setReadOnly(false);
  }
  void ClearLineMark() override { form_.build_controller->MarkLine(-1, 0, nullptr); }
  bool FileExists(const std::string& path) override {
    return QFileInfo(QString::fromStdString(path)).isFile();
  }
  bool ShowStopLine(const std::string& path, int line) override {
    const QString file = QString::fromStdString(path);
    TMDIChild* child = form_.FindEditor(file);
    if (child) {
      form_.activateEditor(child);
    } else {
      child = form_.OpenEditor(file);
      if (!child) return false;
      child->SynMem1->setReadOnly(true);
    }
    if (auto* window = qobject_cast<QMdiSubWindow*>(child->parentWidget());
        window && window->isMinimized())
      window->showNormal();
    child->SynMem1->setCursorPosition(line, 0);
    child->SynMem1->ensureLineVisible(line);
    form_.build_controller->MarkLine(-1, 0, nullptr);
    form_.build_controller->MarkLine(line, tarn::editor::kMarkExecutionPoint, child);
    QTimer::singleShot(0, child, [child] { child->SynMem1->setFocus(); });
    return true;
  }
  void ShowErrorLine(const std::string& path, int line) override {
    // The build's navigation counts lines from 1; column 0 is the start of the line.
    form_.build_controller->ShowSourceLine(QString::fromStdString(path), line + 1, 0);
  }
  void WriteTerminal(const std::string& text) override {
    const QByteArray bytes = QByteArray::fromStdString(text);
    if (in_filter_) {
      captured_ += bytes;
      return;
    }
    // Not from the module (a symbol file the debugger refused): shown as it is.
    if (!form_.link_controller) return;
    bypass_ = true;
    form_.link_controller->ShowModuleOutput(bytes);
    bypass_ = false;
  }
  void ShowOutputPage() override {
    if (output_page_) form_.BottomPages->setCurrentWidget(output_page_);
  }
  void RepaintEditors() override { form_.RepaintEditors(); }

  // The link's output filter: the status lines go to the debugger, the rest (with the
  // debugger's texts for the status lines) to the Output page.
  QByteArray Filter(DebuggerCore& core, const QByteArray& bytes) {
    if (bypass_) return bytes;
    in_filter_ = true;
    core.run().HandleModuleOutput(std::string_view(bytes.constData(), size_t(bytes.size())));
    in_filter_ = false;
    return std::exchange(captured_, {});
  }

  QWidget* output_page_ = nullptr;

 private:
  TMainForm& form_;
  bool in_filter_ = false;
  bool bypass_ = false;
  QByteArray captured_;
};

DebugController::DebugController(TMainForm& form)
    : QObject(&form), form_(form), env_(std::make_unique<Env>(form)) {
  port_ = std::make_unique<WorkerDebugPort>(form.link_controller->worker());
  core_ = std::make_unique<DebuggerCore>(*env_, *port_, DebugLanguage());
  buildOutputPage();
  array_ui_ = std::make_unique<ArrayWindowsUi>(core_->arrays(), DebugLanguage(), &form);
  // The window list (filled when it opens) shows the array windows after the editors.
  array_ui_->OnListed([this](const QString&, QWidget* window) { listed_windows_ << window; });
  array_ui_->OnUnlisted([this](QWidget* window) { listed_windows_.removeAll(window); });
  core_->OnSymbolsLoaded([this] { symbolsLoaded(); });
  core_->OnLateHint([this](const QString& hint) { showLateHint(hint); });
  buildActions();
  connectLink();
  // The actions follow what their rules read, when it changes: the link's state and jobs, the
  // debugger's requests, stops and breakpoints, the module's status lines (connectLink) and
  // the project (ProjectMenu).
  const tarn::link::LinkWorker& worker = form.link_controller->worker();
  connect(&worker, &tarn::link::LinkWorker::busyChanged, this, &DebugController::updateActions);
  connect(&worker, &tarn::link::LinkWorker::stateChanged, this, [this] {
    followLink();
    updateActions();
  });
  port_->OnResult([this] {
    followLink();
    updateActions();
  });
  core_->run().OnStop([this] { updateActions(); });
  core_->run().OnLeave([this] { updateActions(); });
  core_->OnBreakpointsChanged([this] { updateActions(); });
  connect(form.build_controller, &BuildController::symbolFileRebuilt, this,
          [this](const QString& path) { core_->SymbolsLoaded(path.toStdString()); });
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this, [this] {
    core_->state().SetLanguage(DebugLanguage());
    core_->watches().Retranslate();
    if (debugTreeList1) debugTreeList1->retranslate(DebugLanguage());
    array_ui_->setLanguage(DebugLanguage());
    retranslate();
  });
  retranslate();
  form.setDebugger(core_.get());
  updateActions();
}

QList<QWidget*> DebugController::listedWindows() const {
  QList<QWidget*> windows;
  for (const QPointer<QWidget>& w : listed_windows_)
    if (w) windows << w;
  return windows;
}

DebugController::~DebugController() {
  // The main window is going: its editors no longer ask this debugger, and the core calls
  // nothing back into windows that are gone.
  core_->OnSymbolsLoaded({});
  core_->OnLateHint({});
  core_->OnBreakpointsChanged({});
  port_->OnResult({});
  array_ui_.reset();
}

void DebugController::buildOutputPage() {
  // The module output and the variable window share the Output page.
  QTabWidget* pages = form_.BottomPages;
  const int index = pages->indexOf(form_.AdTerminal1);
  const QString caption = pages->tabText(index);
  pages->removeTab(index);
  LMDTabSheet2 = new QSplitter(Qt::Horizontal, pages);
  LMDTabSheet2->setObjectName(QStringLiteral("LMDTabSheet2"));
  LMDTabSheet2->addWidget(form_.AdTerminal1);
  form_.AdTerminal1->show();  // the tab hid it when it left the pages
  debugTreeList1 =
      new VariableWindow(core_->watches(), core_->state(), DebugLanguage(), LMDTabSheet2);
  LMDTabSheet2->addWidget(debugTreeList1);
  LMDTabSheet2->setStretchFactor(0, 3);
  LMDTabSheet2->setStretchFactor(1, 2);
  pages->insertTab(index, LMDTabSheet2, caption);
  env_->output_page_ = LMDTabSheet2;
}

void DebugController::buildActions() {
  auto make = [this](const char* name, const QKeySequence& keys, auto slot) {
    auto* a = new QAction(&form_);
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) a->setShortcut(keys);
    connect(a, &QAction::triggered, this, slot);
    form_.addAction(a);
    return a;
  };
  Debug1 = make("Debug1", QKeySequence(Qt::SHIFT | Qt::Key_F10), [this] { Debug1Execute(); });
  StepInto1 = make("StepInto1", QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { StepExecute(2); });
  StepOver1 = make("StepOver1", QKeySequence(Qt::Key_F8), [this] { StepExecute(3); });
  DebugStop1 = make("DebugStop1", {}, [this] { core_->run().LeaveDebugMode(); });
  Stop1 = make("Stop1", {}, [this] { core_->run().StopProgram(); });
  ClearBreak1 = make("ClearBreak1", {}, [this] { core_->ClearBreakpoints(); });
  ToVarWindow1 = make("ToVarWindow1", {}, [this] { ToVarWindow1Execute(); });
  ShowArray1 = make("ShowArray1", {}, [this] { ShowArray1Execute(); });

  menu_ = form_.menuBar()->addMenu(QString());
  menu_->setObjectName(QStringLiteral("DebugMenu"));
  menu_->addActions({Debug1, StepInto1, StepOver1, Stop1, DebugStop1});
  menu_->addSeparator();
  menu_->addActions({ToVarWindow1, ShowArray1, ClearBreak1});
  connect(menu_, &QMenu::aboutToShow, this, &DebugController::updateActions);
}

void DebugController::connectLink() {
  LinkController& link = *form_.link_controller;
  link.module_output_filter = [this](const QByteArray& bytes) {
    QByteArray shown = env_->Filter(*core_, bytes);
    updateActions();
    return shown;
  };
  link.run_debug = [this] { core_->run().RunDebug(1); };
  link.leave_debug_mode = [this] { core_->run().LeaveDebugMode(); };
  link.module_reset = [this] { core_->run().EndForGoneModule("DEBUG_RESET"); };
  seen_port_opens_ = link.worker().snapshot().port_opens;
}

void DebugController::followLink() {
  const tarn::link::LinkSnapshot& s = form_.link_controller->worker().snapshot();
  const bool opened_anew = s.port_opens != seen_port_opens_;
  seen_port_opens_ = s.port_opens;
  // A run being started may see the unit's port go and come back (a 32-bit unit re-enumerates
  // when its interpreter starts): the run's result decides, then the state is looked at again.
  if (core_->run().run_pending()) return;
  // The unit was unplugged, the port switched off or given to the terminal, or opened anew: a
  // stop request would go to a module that knows nothing of the run.
  if (!s.serial_link_open || opened_anew) core_->run().EndForGoneModule("DEBUG_PORT_LOST");
}

void DebugController::retranslate() {
  struct Caption {
    QAction* action;
    const char* german;
    const char* english;
  };
  const Caption captions[] = {
      {Debug1, "Debug Modus", "Debugmode"},
      {StepInto1, "Einzelschritt", "Step Into"},
      {StepOver1, "Prozedurschritt", "Step Over"},
      {DebugStop1, "Debug Modus verlassen", "Leave Debugmode"},
      {Stop1, "Programm Stoppen", "Stop Program"},
      {ClearBreak1, "Breakpoints l\u00f6schen", "Clear Breakpoints"},
      {ToVarWindow1, "Variable Einf\u00fcgen", "Insert Variable"},
      {ShowArray1, "Array anzeigen", "Show Array"},
  };
  for (const Caption& c : captions) c.action->setText(LangPick(c.german, c.english));
  menu_->setTitle(LangPick("De&buggen", "&Debug"));
}

bool DebugController::projectOpen() const {
  return form_.prj_state != 0;
}

void DebugController::updateActions() {
  const tarn::debug::RunControl& run = core_->run();
  const bool project = projectOpen();
  const bool info = core_->state().symbols().debug_info();
  // Starting or stepping waits while another job (a transfer) owns the link.
  const bool link_idle = !form_.link_controller->worker().busy();
  Debug1->setEnabled(link_idle && run.CanDebug(project));
  StepInto1->setEnabled(link_idle && run.CanStep(project));
  StepOver1->setEnabled(link_idle && run.CanStep(project));
  DebugStop1->setEnabled(run.CanLeaveDebugMode());
  Stop1->setEnabled(run.CanStopProgram(project));
  ClearBreak1->setEnabled(run.CanClearBreakpoints());
  ToVarWindow1->setEnabled(info);
  ShowArray1->setEnabled(info);
  // Start continues a halted program in debug mode: the link's actions follow the run state.
  const bool debug_mode = core_->IsDebugMode();
  const bool halted = core_->IsHalted();
  if (debug_mode != last_debug_mode_ || halted != last_halted_) {
    last_debug_mode_ = debug_mode;
    last_halted_ = halted;
    form_.link_controller->updateActions();
  }
}

void DebugController::Debug1Execute() {
  if (!core_->run().CanDebug(projectOpen())) return;
  form_.link_controller->CheckTransferred([this](bool go) {
    if (go) core_->run().Debug();
    updateActions();
  });
}

void DebugController::StepExecute(int mode) {
  core_->run().Step(mode, projectOpen());
  updateActions();
}

bool DebugController::caretWord(std::string& word, std::string& path, int& line) const {
  TMDIChild* child = form_.active_child;
  if (!child) return false;
  int index = 0;
  child->SynMem1->getCursorPosition(&line, &index);
  word = child->SynMem1->wordAtLineIndex(line, index).toStdString();
  path = child->path.toStdString();
  return true;
}

void DebugController::ToVarWindow1Execute() {
  std::string word, path;
  int line = 0;
  if (caretWord(word, path, line)) core_->watches().AddFromCaret(word, path, line);
}

void DebugController::ShowArray1Execute() {
  std::string word, path;
  int line = 0;
  if (caretWord(word, path, line)) core_->arrays().Open(word, path, line);
}

void DebugController::symbolsLoaded() {
  // Each editor looks its file up in the new data; the array windows take their new layouts.
  for (TMDIChild* child : form_.editors()) child->src_index = core_->FindSourceIndex(child->path);
  if (array_ui_) array_ui_->rebind();
  form_.RepaintEditors();
  updateActions();
}

void DebugController::showLateHint(const QString& hint) {
  // A hint whose value arrived after the editor asked: shown where the mouse rests now.
  TMDIChild* child = form_.active_child;
  if (!child || !core_->IsHalted()) return;
  tarn::editor::EditorControl* e = child->SynMem1;
  const QPoint at = e->viewport()->mapFromGlobal(QCursor::pos());
  long position = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                                   static_cast<unsigned long>(at.x()), static_cast<long>(at.y()));
  if (position < 0) position = e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  e->SendScintilla(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<unsigned long>(position),
                   hint.toUtf8().constData());
}
