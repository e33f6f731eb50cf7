#pragma once
// The main window's part of the board link: the interface combo and its lamp, the module menu
// (connect, search, transfer, start, hardware information, PIN, reset), the transfer progress
// bar and the module output on the Output page. Every link action runs as a job on the link
// worker; the actions are disabled while one runs.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "link_worker.hpp"
#include "program_transfer.hpp"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class LinkProgressBar;
class TEtherDevForm;
class TTerminalForm;
class TTransferForm;
class TTrnConfigForm;
class TMainForm;
class WindowLinkUi;

class LinkController : public QObject {
  Q_OBJECT

 public:
  explicit LinkController(TMainForm& form,
                          tarn::link::LinkAdapterFactory factory = tarn::link::MakeQtLinkAdapters,
                          tarn::link::LinkOptions options = {});
  ~LinkController() override;

  tarn::link::LinkWorker& worker() { return *worker_; }

  // ---- seams to the other parts of the environment (all optional)
  // Runs the project's build (after "Adapt CPU" changed the project's CPU).
  std::function<void()> build_project;
  // "Transfer at Program Start" and "check for Transfer after Compilation" of the options.
  std::function<bool()> transfer_at_start = [] { return false; };
  std::function<bool()> ask_after_compile = [] { return true; };
  // The debugger: leave debug mode before a transfer; continue in debug mode at Start.
  std::function<void()> leave_debug_mode;
  std::function<void()> run_debug;
  // The module was reset (Reset Module, confirmed and done): a debug run on it is over.
  std::function<void()> module_reset;
  // Takes the module's output first (the debugger reads its status lines) and returns what the
  // Output page shows; none: everything is shown.
  std::function<QByteArray(const QByteArray&)> module_output_filter;
  // Opens the terminal window's port from the options' terminal page; none: the port stored as
  // "Term_Com" is opened at 115200 baud.
  std::function<void()> open_terminal_port;
  // Runs `then` once no build runs (a transfer or start never takes an image a build is still
  // writing); none: at once.
  std::function<void(std::function<void()> then)> after_build;

  // ---- the actions' work
  // The transfer; `done` gets whether the program is on the module now.
  void TransferProgram(bool choose_file, std::function<void(bool)> done = {});
  // Whether a start may go on (transfers or asks first when the last build was not sent).
  void CheckTransferred(std::function<void(bool)> then);
  void Start1Execute();
  // Shows the module's output on the Output page (NUL bytes do not cut the text).
  void ShowModuleOutput(const QByteArray& bytes);
  void updateActions();
  // The terminal window's port: the link gives way when it uses the same port.
  void OpenTerminalPort(const QString& name, int baud);
  void TrnConfigExecute();
  // Closing the window while a job on the module runs asks first. Yes stops the job (every
  // wait of the link ends at once) and calls `close_again` once no job runs; until then the
  // window stays. True when no job runs and closing may go on.
  bool closeQuery(std::function<void()> close_again);
  // Ends the link's thread, which closes its port (the window closes).
  void Shutdown();

  QAction* Connect1 = nullptr;
  QAction* RefreshCOM = nullptr;
  QAction* SearchCOM = nullptr;
  QAction* Transfer1 = nullptr;
  QAction* Transfer2 = nullptr;
  QAction* Start1 = nullptr;
  QAction* CPUVersion1 = nullptr;
  QAction* PINEnter1 = nullptr;
  QAction* PINSet1 = nullptr;
  QAction* PINClear1 = nullptr;
  QAction* ModuleReset1 = nullptr;
  QAction* TrnConfig = nullptr;
  QAction* SearchEther = nullptr;
  QAction* Terminal1 = nullptr;
  QAction* SerialTest = nullptr;
  TTerminalForm* terminal_form = nullptr;
  TTransferForm* transfer_form = nullptr;
  TEtherDevForm* ether_form = nullptr;
  TTrnConfigForm* config_form = nullptr;
  QComboBox* dxBarCombo1 = nullptr;
  QLabel* lamp = nullptr;          // status panel 4: the link's state
  QLabel* port_problem = nullptr;  // beside the lamp: why the chosen port is not open
  LinkProgressBar* cxProgressBar1 = nullptr;
  QMenu* module_menu = nullptr;
  QToolBar* link_bar = nullptr;

 signals:
  // A transfer ended (true: the program is on the module).
  void transferFinished(bool transferred);

 private:
  void buildActions();
  void retranslate();
  void showState(const tarn::link::LinkSnapshot& s);
  void interfaceChosen(int index);
  void typedInterface();
  void transferProgram(bool choose_file, std::function<void(bool)> done);
  void startProgram();
  void transferFile(const tarn::link::TransferUnit& unit, const QString& path,
                    std::function<void(bool)> done);
  QString text(const char* key) const;

  TMainForm& form_;
  std::unique_ptr<tarn::link::LinkSettingsStore> settings_;
  std::unique_ptr<WindowLinkUi> ui_;
  std::unique_ptr<tarn::link::LinkWorker> worker_;
  static constexpr int kShortJobMs = 500;
  bool filling_combo_ = false;
  // Set while a stopped job ends on the way to closing the window.
  std::function<void()> close_again_;
};
