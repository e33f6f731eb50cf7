// A debug session from the main window, for the window tests and the screenshots: a KALDO
// project of the debugger's test program (TarnC or TarnBasic) in a folder of its own, built by
// the real tools, transferred to the module simulator in this process over its pseudo-terminal,
// and the program's run on the module as a script of the addresses of its lines.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "build_controller.hpp"
#include "compiled_program.hpp"
#include "debugger_core.hpp"
#include "editor_control.hpp"
#include "file_dialogs.hpp"
#include "main_form.hpp"
#include "main_form_debug.hpp"
#include "main_form_link.hpp"
#include "main_form_project.hpp"
#include "message_box.hpp"
#include "module_sim.hpp"
#include "sim_transports.hpp"
#include "tmdi_child.hpp"
#include "variable_window.hpp"

namespace debug_session {

// The places of one dialect's test program a session goes through (0-based lines).
struct Dialect {
  bool basic;
  const char* file;
  int main_first, loop, call, after;  // main's lines
  std::vector<int> callee;            // the called function's lines
  uint16_t local_offset;              // frame offset of main's loop variable i
};

inline const Dialect kDialects[] = {
    {false, "dbg.tc", 16, 19, 20, 21, {7, 11, 12, 13, 14}, 8},
    {true, "dbg.tbas", 9, 11, 12, 14, {3, 5, 6, 7}, 6},
};

inline constexpr uint32_t kMainFrame = 0x3F0;
inline constexpr uint32_t kCalleeFrame = 0x3E0;
inline constexpr uint16_t kGlobalBase = 0x100;  // the simulator's global data base

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class Session {
 public:
  // Message boxes are answered (and recorded) from the start.
  Session()
      : boxes_(std::make_unique<ScopedMessageBoxAnswer>(
            [](const MessageBoxRequest&) { return int(mrYes); })) {}
  ~Session() {
    form_.reset();  // the link's worker ends before the simulator goes
    pty_.reset();
  }

  // A main window with the project open and built, its link on the simulator's port and the
  // program transferred. Empty on success, else what failed. With `symlinked_port` the link
  // reaches the module through a symlink that the simulator removes when the module is
  // unplugged and makes again when it is plugged in (pty().Unplug(), pty().Replug()).
  QString Start(const Dialect& d, bool symlinked_port = false) {
    dialect_ = d;
    if (!dir_.isValid()) return "no temporary folder";
    QDir root(dir_.path());
    root.mkpath("prog/Interpreter");
    root.mkpath("prj");
    if (!WriteFile(dir_.filePath("prog/Interpreter/interp_kaldo.bin"), QByteArray(3000, '\x5a')))
      return "interpreter image not written";
    source_path = dir_.filePath(QString("prj/") + d.file);
    if (!WriteFile(source_path,
                   QByteArray::fromStdString(tarn::debug::testing::TestProgramBody(d.basic))))
      return "source not written";

    tarn::sim::ModuleConfig cfg;
    cfg.hardware_id = 0x0101;  // KALDO
    cfg.mode = 1;              // the interpreter runs
    cfg.global_base = kGlobalBase;
    module_ = std::make_unique<tarn::sim::ModuleSim>(cfg);
    if (symlinked_port)
      pty_ = std::make_unique<tarn::sim::PtyModule>(*module_,
                                                    dir_.filePath("ttyTarnis").toStdString());
    else
      pty_ = std::make_unique<tarn::sim::PtyModule>(*module_);
    if (!pty_->ok()) return "no pseudo-terminal";

    NewWindow();
    form_->prj_state = 1;
    form_->prj_chip = 1;
    form_->prj_options = 1;  // debug code
    form_->prj_folder = dir_.filePath("prj") + "/";
    form_->prj_name = "dbg";
    form_->prj_files = {source_path};

    LinkController& link = *form_->link_controller;
    if (!link.worker().WaitIdle(kWaitMs)) return "link worker busy";
    link.dxBarCombo1->setEditText(QString::fromStdString(pty_->path()));
    QTest::keyClick(link.dxBarCombo1->lineEdit(), Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return port_open(); }, kWaitMs)) return "port not opened";

    editor = form_->OpenEditor(source_path);
    if (!editor) return "source not opened";
    form_->build_controller->Compile1Execute();
    if (!core().state().symbols().debug_info()) return "no line table after the build";

    QSignalSpy transferred(&link, &LinkController::transferFinished);
    if (!Trigger(link.Transfer1)) return "transfer not enabled";
    if (!QTest::qWaitFor([&] { return transferred.count() == 1; }, kWaitMs))
      return "transfer did not end";
    if (!transferred.at(0).at(0).toBool()) {
      QString why = "transfer failed:";
      for (const MessageBoxRequest& r : boxes_->requests()) why += " [" + r.text + "]";
      for (const std::string& c : module_->Commands()) why += " " + QString::fromStdString(c);
      return why;
    }
    // The transfer leaves the bootloader running. The interpreter is started here and its
    // start line read as module output before the tests begin: a debug run would start it
    // itself, but the start line may then run into the reply of the command that follows.
    link.worker().Post([](tarn::link::Link& l) { l.StartInterpreter(true); });
    if (!QTest::qWaitFor([&] { return Terminal().contains("Interpreter started"); }, kWaitMs))
      return "interpreter not started";
    if (!link.worker().WaitIdle(kWaitMs)) return "link worker busy";
    module_->ClearCommands();
    return {};
  }

  // The project file of the session's project (for opening it again).
  QString ProjectFile() const { return dir_.filePath(QString("prj/") + "dbg.tprj"); }
  bool WriteProjectFile() const {
    return WriteFile(ProjectFile(),
                     QByteArray("<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n"
                                "<PrjName value=\"dbg\"/>\n<PrjOptions value=\"1\"/>\n"
                                "<PrjChip value=\"1\"/>\n<Files>\n<0 value=\"") +
                         QByteArray(dialect_.file) +
                         "\"/>\n</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n");
  }
  // Opens the project file with the project menu's open action (its file dialog answered).
  QString OpenProject() {
    const QString file = ProjectFile();
    SetFileDialogAnswer([file](const FileDialogRequest&) { return QStringList{file}; });
    form_->project_menu->OpenPrj1->trigger();
    SetFileDialogAnswer({});
    if (form_->prj_state == 0) return "project not opened";
    editor = form_->FindEditor(source_path);
    if (!editor) return "source not opened with the project";
    return {};
  }
  // Quits the environment (its settings are kept) and starts it again: the link opens the port
  // it used last; the project is opened from its file. The module keeps its program.
  QString Restart() {
    if (!WriteProjectFile()) return "project file not written";
    if (!form_->close()) return "the window did not close";
    editor = nullptr;
    form_.reset();
    NewWindow();
    LinkController& link = *form_->link_controller;
    if (!link.worker().WaitIdle(kWaitMs)) return "link worker busy";
    if (!QTest::qWaitFor([&] { return port_open(); }, kWaitMs)) return "port not opened again";
    const QString failed = OpenProject();
    if (!failed.isEmpty()) return failed;
    if (!core().state().symbols().debug_info()) return "no line table after the restart";
    form_->not_transferred = false;  // the module holds the program from the last run
    return {};
  }

  // The program's run: main's first line, two calls of the function, the line behind the loop,
  // then (spinning until stopped, with `spin`) the loop line once more, and `end` as the final
  // status line.
  tarn::sim::ProgramScript Script(const std::string& end, bool spin = true) {
    const tarn::debug::SymbolData& s = core().state().symbols();
    const int src = s.FindSourceIndex(source_path.toStdString());
    tarn::sim::ProgramScript script;
    auto step = [&](int line, uint32_t frame, int depth, bool spin = false) {
      script.steps.push_back({s.LineToAddress(src, line).value_or(0), frame, depth, {}, {}, spin});
    };
    step(dialect_.main_first, kMainFrame, 1);
    for (int call = 0; call < 2; ++call) {
      step(dialect_.loop, kMainFrame, 1);
      step(dialect_.call, kMainFrame, 1);
      for (int line : dialect_.callee) step(line, kCalleeFrame, 2);
    }
    step(dialect_.after, kMainFrame, 1);
    step(dialect_.loop, kMainFrame, 1, spin);
    script.end = end + "\r";
    return script;
  }

  // The environment stands at the line: halted there, the line marked as execution point in
  // the source's editor, which is the active one.
  bool HaltedAt(int line) {
    const tarn::debug::DebugState& s = core().state();
    return s.debug_mode && s.halted && s.break_line == line && form_->mark_line == line &&
           form_->mark_kind == tarn::editor::kMarkExecutionPoint && form_->mark_child == editor &&
           form_->active_child == editor;
  }
  bool WaitHaltedAt(int line) {
    return QTest::qWaitFor([&] { return HaltedAt(line); }, kWaitMs);
  }
  // What the environment and the module stand at, for a failure's message.
  QString Describe() {
    const tarn::debug::DebugState& s = core().state();
    QString text = QString(
                       "debug_mode %1 halted %2 break_line %3 mark %4/%5 active %6 module %7 "
                       "step %8 sent")
                       .arg(s.debug_mode)
                       .arg(s.halted)
                       .arg(s.break_line)
                       .arg(form_->mark_line)
                       .arg(form_->mark_kind)
                       .arg(form_->active_child == editor)
                       .arg(QString::fromStdString(module_->run_state()))
                       .arg(module_->script_position());
    for (const std::string& c : module_->Commands()) text += " " + QString::fromStdString(c);
    for (const MessageBoxRequest& r : boxes_->requests()) text += " [" + r.text + "]";
    return text + " | " + Terminal();
  }
  // Triggers an action once it is enabled (the actions follow the run state as it arrives).
  bool Trigger(QAction* a) {
    if (!QTest::qWaitFor([&] { return a->isEnabled(); }, kWaitMs)) return false;
    a->trigger();
    return true;
  }
  // Puts the editor's caret on the first `word` of a line behind `after`.
  void CaretOn(int line, const QString& word, const QString& after = {}) {
    const QString text = editor->SynMem1->text(line);
    const int at = text.indexOf(word, after.isEmpty() ? 0 : text.indexOf(after));
    editor->SynMem1->setCursorPosition(line, at + 1);
  }
  QString Terminal() const { return form_->AdTerminal1->toPlainText(); }
  // The variable window's text at a row and column (0 the name, 1 the value).
  QString WatchCell(int row, int column) {
    tarn::debug::WatchModel* m = debug().variableWindow()->watchModel();
    return m->data(m->index(row, column), Qt::DisplayRole).toString();
  }

  TMainForm& form() { return *form_; }
  DebugController& debug() { return *form_->debug_controller; }
  tarn::debug::DebuggerCore& core() { return debug().core(); }
  LinkController& link() { return *form_->link_controller; }
  tarn::sim::ModuleSim& module() { return *module_; }
  tarn::sim::PtyModule& pty() { return *pty_; }
  const Dialect& dialect() const { return dialect_; }
  ScopedMessageBoxAnswer& boxes() { return *boxes_; }

  QString source_path;
  TMDIChild* editor = nullptr;

 private:
  bool port_open() { return link().worker().snapshot().serial_link_open; }
  void NewWindow() {
    form_ = std::make_unique<TMainForm>();
    form_->show();
    form_->program_folder = dir_.filePath("prog") + "/";
    tarn::build::BuildTools tools;
    tools.gpp = QStandardPaths::findExecutable("gpp");
    tools.avra = QStandardPaths::findExecutable("avra");
    tools.tarncomp = TARNCOMP_PATH;
    form_->build_controller->setTools(tools);
  }

  QTemporaryDir dir_;
  Dialect dialect_{};
  std::unique_ptr<ScopedMessageBoxAnswer> boxes_;
  std::unique_ptr<tarn::sim::ModuleSim> module_;
  std::unique_ptr<tarn::sim::PtyModule> pty_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace debug_session
