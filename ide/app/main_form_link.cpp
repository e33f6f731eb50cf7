/*
 * Turns clicks and combo choices into requests to the link worker, and the worker's snapshots back
 * into widget state. Work on the module goes out through Post or Run as a lambda on the Link; a
 * second lambda receives the result, updates the form and may open dialogs. Snapshots arrive in
 * showState, which fills the combo, the lamp and the problem label and ends in updateActions.
 * Transfer and start are chains of callbacks, because a build, a question or a job may lie between
 * two steps. They share form_.not_transferred: a successful transfer clears it, a module reset
 * sets it, and a start consults it.
 */
#include "main_form_link.hpp"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "active_language.hpp"
#include "ether_dev_form.hpp"
#include "file_dialogs.hpp"
#include "hardware_type.hpp"
#include "lang_table.hpp"
#include "link_language.hpp"
#include "link_progress_bar.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "net_config.hpp"
#include "small_dialogs.hpp"
#include "terminal_form.hpp"
#include "terminal_port.hpp"
#include "terminal_view.hpp"
#include "trs_widget_saver.hpp"
#include "transfer_form.hpp"
#include "trn_config_form.hpp"
#include "window_link_ui.hpp"

using namespace tarn::link;

namespace {

// The stored port choice in the main window's key store, by port name.
class KeyStoreLinkSettings : public LinkSettingsStore {
 public:
  explicit KeyStoreLinkSettings(IdeSettings& settings) : settings_(settings) {}
  std::optional<std::string> ReadString(const std::string& key) override {
    // Passed as the default, so getting it back means that the key has no stored value. An empty
    // string that was really stored is still returned as a value and not as nullopt.
    static const QString kNone = QStringLiteral("\x01");
    QString v = settings_.storage().ReadString(QString::fromStdString(key), kNone);
    if (v == kNone) return std::nullopt;
    return v.toStdString();
  }
  void WriteString(const std::string& key, const std::string& value) override {
    settings_.storage().WriteString(QString::fromStdString(key), QString::fromStdString(value));
  }

 private:
  IdeSettings& settings_;
};

// The interface combo: the system's ports are listed afresh whenever the list opens (they are
// not watched all the time; only the chosen port is).
class PortCombo : public QComboBox {
 public:
  PortCombo(std::function<void()> refresh, QWidget* parent)
      : QComboBox(parent), refresh_(std::move(refresh)) {}
  void showPopup() override {
    refresh_();
    QComboBox::showPopup();
  }

 private:
  std::function<void()> refresh_;
};

}  // namespace

// The order matters. The worker holds on to the settings and the window adapter, so both are made
// first; buildActions hands *worker_ to the dialogs, so it follows the worker; retranslate and
// showState use the widgets that buildActions makes. updateActions runs at the end, so
// form.debugger() must already be usable when this object is constructed.
LinkController::LinkController(TMainForm& form, LinkAdapterFactory factory, LinkOptions options)
    : QObject(&form), form_(form) {
  settings_ = std::make_unique<KeyStoreLinkSettings>(form.rsMainStorage);
  cxProgressBar1 = new LinkProgressBar(&form);
  cxProgressBar1->setMinimumWidth(200);  // room for the repeat text
  cxProgressBar1->setMaximumWidth(260);
  ui_ = std::make_unique<WindowLinkUi>(cxProgressBar1, [this](const VersionInfo& info) {
    TVersionForm dialog(&form_);
    dialog.setInfo(info);
    dialog.exec();
  });
  // Takes *ui_ and *settings_ as plain references. The members are declared in the order
  // settings_, ui_, worker_, so the worker is destroyed before the two objects it refers to; keep
  // that order in the class.
  worker_ = std::make_unique<LinkWorker>(*ui_, *settings_, options, std::move(factory), nullptr);
  buildActions();
  connect(worker_.get(), &LinkWorker::stateChanged, this,
          [this](const LinkSnapshot& s) { showState(s); });
  connect(worker_.get(), &LinkWorker::busyChanged, this, [this](bool busy) {
    updateActions();
    if (!busy && close_again_) {
      // Moved out and cleared before the call, because closeQuery answers false as long as
      // close_again_ is set and the renewed close would be refused. The zero timer lets this
      // signal handler return before the window starts to close.
      auto close_again = std::move(close_again_);
      close_again_ = nullptr;
      QTimer::singleShot(0, this, close_again);
    }
  });
  connect(worker_.get(), &LinkWorker::moduleOutput, this,
          [this](const QByteArray& b) { ShowModuleOutput(b); });
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this, [this] {
    retranslate();
    worker_->SetLanguage(ActiveLinkLanguage());
  });
  retranslate();
  worker_->Start(false);
  worker_->SetLanguage(ActiveLinkLanguage());
  // Marked as the link's own job, so that closing the window during start-up does not ask the user
  // about a job they never started.
  worker_->Post([](Link& link) { link.InitLink(); }, {}, JobKind::kLinkOwn);
  updateActions();
}

LinkController::~LinkController() {
  worker_->disconnect(this);  // the window's parts may be going already
  // After Shutdown this is the second Stop on the same worker, so Stop has to stay callable twice.
  worker_->Stop();
}

QString LinkController::text(const char* key) const {
  return QString::fromStdString(TransferText(key, ActiveLinkLanguage()));
}

void LinkController::buildActions() {
  // The action belongs to the form, while the connection has this controller as its context and
  // ends with it. The object name is set to the member's name, so the action can be looked up by
  // it.
  auto make = [this](const char* name, auto slot) {
    auto* a = new QAction(&form_);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  Connect1 = make("Connect1", [this] { worker_->ToggleCOM(); });
  RefreshCOM = make("RefreshCOM", [this] { worker_->RefreshPorts(); });
  SearchCOM = make("SearchCOM", [this] { worker_->Post([](Link& l) { l.SearchUnit(); }); });
  Transfer1 = make("Transfer1", [this] { TransferProgram(false); });
  Transfer2 = make("Transfer2", [this] { TransferProgram(true); });
  Start1 = make("Start1", [this] { Start1Execute(); });
  CPUVersion1 =
      make("CPUVersion1", [this] { worker_->Post([](Link& l) { l.ShowHardwareVersion(); }); });
  PINEnter1 = make("PINEnter1", [this] { worker_->Post([](Link& l) { l.PinLogin(); }); });
  PINSet1 = make("PINSet1", [this] { worker_->Post([](Link& l) { l.SetPin(); }); });
  PINClear1 = make("PINClear1", [this] { worker_->Post([](Link& l) { l.ClearPin(); }); });
  ModuleReset1 = make("ModuleReset1", [this] {
    // The program counts as not transferred afterwards, also when the reset was declined.
    worker_->Run([](Link& l) { return l.ResetModule(); },
                 [this](bool reset) {
                   // Set on either answer, so the next start goes through CheckTransferred with
                   // the flag raised; module_reset is told only when the reset was really done.
                   form_.not_transferred = true;
                   if (reset && module_reset) module_reset();
                 });
  });
  TrnConfig = make("TrnConfig", [this] { TrnConfigExecute(); });
  // ether_form is still null here. The lambda reads the member when the action is triggered, and
  // by then the end of this function has created the form; the same holds for the terminal,
  // transfer and configuration windows.
  SearchEther = make("SearchEther", [this] { ether_form->exec(); });
  Terminal1 = make("Terminal1", [this] {
    TrsShowInFront(terminal_form);
    if (open_terminal_port) {
      open_terminal_port();
    } else {
      // Fallback without the options seam. With no port name stored, the terminal window is shown
      // but no port is opened.
      const QString name =
          form_.rsMainStorage.storage().ReadString(QString::fromLatin1(kTermComKey), QString());
      if (!name.isEmpty()) OpenTerminalPort(name, 115200);
    }
    // In front again after the options dialog that opening the port may have shown.
    if (terminal_form->isVisible()) TrsShowInFront(terminal_form);
  });
  SerialTest = make("SerialTest", [this] { TrsShowInFront(transfer_form); });

  terminal_form = new TTerminalForm(&form_, &form_.rsMainStorage.storage());
  connect(terminal_form, &TTerminalForm::portClosed, this, [this](const QString& name) {
    // The link gave its port to the terminal (under this name or another one of the same
    // device): it takes it back.
    const LinkSnapshot& s = worker_->snapshot();
    // Only a link that is switched off (state 0) and has a port chosen is toggled: ToggleCOM
    // switches the state, so calling it on a link that is already on would work against the user.
    // port_lent covers the case where the terminal knows the device by another name than the link
    // does.
    if (s.com_state == 0 && s.com_port && !s.com_port->empty() &&
        (s.port_lent || tarn::options::SamePort(QString::fromStdString(*s.com_port), name)))
      worker_->ToggleCOM();
  });
  // The system's own text of the failure is not in the interface's language: the box names
  // the port that went away.
  connect(terminal_form, &TTerminalForm::portFailed, this, [this] {
    const std::string name = terminal_form->portName().toStdString();
    ShowMessageBox(QString::fromStdString(FormatText(
                       LinkText("IDS_1003", ActiveLinkLanguage()).c_str(), name.c_str())),
                   mtError, mbOK);
  });
  transfer_form = new TTransferForm(*worker_, &form_);
  // The callback reads the combo at the time of the call. dxBarCombo1 is created a few lines
  // further down, so the form must not call it from its constructor.
  ether_form = new TEtherDevForm(
      *worker_, [this] { return dxBarCombo1->currentText(); }, &form_);
  config_form = new TTrnConfigForm(*worker_, &form_);
  config_form->mac_changed = [this] { ether_form->ClearList(); };

  dxBarCombo1 = new PortCombo([this] { worker_->RefreshPortList(); }, &form_);
  dxBarCombo1->setObjectName(QStringLiteral("dxBarCombo1"));
  dxBarCombo1->setEditable(true);
  // Return in the edit field must not add the text as a new item: the items mirror the snapshot's
  // interface list by position. Typed text goes through typedInterface instead.
  dxBarCombo1->setInsertPolicy(QComboBox::NoInsert);
  dxBarCombo1->setMinimumWidth(160);
  // Qt emits activated for a choice by the user, not for the setCurrentIndex calls in showState.
  connect(dxBarCombo1, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { interfaceChosen(index); });
  connect(dxBarCombo1->lineEdit(), &QLineEdit::returnPressed, this, [this] { typedInterface(); });

  link_bar = new QToolBar(&form_);
  link_bar->setObjectName(QStringLiteral("LinkToolBar"));
  link_bar->addWidget(dxBarCombo1);
  link_bar->addAction(Connect1);
  link_bar->addAction(Transfer1);
  link_bar->addAction(Start1);
  form_.addToolBar(link_bar);

  // Created without a title; retranslate sets it, as it does the texts of the actions.
  module_menu = form_.menuBar()->addMenu(QString());
  module_menu->setObjectName(QStringLiteral("ModuleMenu"));
  for (QAction* a : {Connect1, RefreshCOM, SearchCOM}) module_menu->addAction(a);
  module_menu->addSeparator();
  for (QAction* a : {Transfer1, Transfer2, Start1}) module_menu->addAction(a);
  module_menu->addSeparator();
  for (QAction* a : {CPUVersion1, PINEnter1, PINSet1, PINClear1, ModuleReset1})
    module_menu->addAction(a);
  module_menu->addSeparator();
  for (QAction* a : {TrnConfig, SearchEther, Terminal1, SerialTest}) module_menu->addAction(a);

  lamp = new QLabel(&form_);
  lamp->setObjectName(QStringLiteral("LinkLamp"));
  lamp->setMinimumWidth(24);
  port_problem = new QLabel(&form_);
  port_problem->setObjectName(QStringLiteral("LinkPortProblem"));
  form_.statusBar()->addPermanentWidget(cxProgressBar1);
  form_.statusBar()->addPermanentWidget(port_problem);
  form_.statusBar()->addPermanentWidget(lamp);
}

// Runs once from the constructor and again on every language change. The table is built anew on
// each call from the current member pointers, so an action listed here must have been created in
// buildActions, otherwise setText is called on null.
void LinkController::retranslate() {
  struct Caption {
    QAction* action;
    const char* german;
    const char* english;
  };
  const Caption captions[] = {
      {Connect1, "Serielle Umschalten", "Toggle Serial"},
      {RefreshCOM, "Schnittstellen suchen", "Search Ports"},
      {SearchCOM, "Modul suchen", "Search Unit"},
      {Transfer1, "\u00dcbertragen", "Transfer"},
      {Transfer2, "\u00dcbertragen Datei", "Transfer File"},
      {Start1, "Starten", "Start Program"},
      {CPUVersion1, "Hardware Version", "Hardware Version"},
      {PINEnter1, "PIN eingeben", "Enter PIN"},
      {PINSet1, "PIN setzen", "Set PIN"},
      {PINClear1, "PIN l\u00f6schen", "Clear PIN"},
      {ModuleReset1, "Modul zur\u00fccksetzen", "Reset Module"},
      {TrnConfig, "Tarnis Konfiguration", "Tarnis Config"},
      {SearchEther, "Durchsuche Netz", "Search Ethernet"},
      {Terminal1, "Terminal", "Terminal"},
      {SerialTest, "serieller Test", "Serial Test"},
  };
  for (const Caption& c : captions) c.action->setText(LangPick(c.german, c.english));
  TrnConfig->setStatusTip(LangPick("\u00c4ndert die Konfiguration einer ORSKABit Unit.",
                                   "Changes the configuration of an ORSKABit Unit."));
  SearchEther->setStatusTip(LangPick("Sucht im lokalen LAN nach ORSKABit Modulen.",
                                     "Searches the local LAN for ORSKABit modules."));
  module_menu->setTitle(LangPick("&Modul", "&Module"));
}

// Brings the window in line with one snapshot. It may come at any time, also while the user is
// typing a port name, so it changes the combo no more than necessary.
void LinkController::showState(const LinkSnapshot& s) {
  // Makes interfaceChosen ignore whatever the refill triggers; otherwise showing a state could
  // send a new choice back to the worker. It has to be reset before the function ends, or later
  // choices by the user would be ignored too.
  filling_combo_ = true;
  const bool editing = dxBarCombo1->lineEdit() && dxBarCombo1->lineEdit()->hasFocus();
  QStringList items;
  for (const InterfaceEntry& e : s.interfaces) items << QString::fromStdString(e.text);
  QStringList now;
  for (int i = 0; i < dxBarCombo1->count(); ++i) now << dxBarCombo1->itemText(i);
  // The list is rebuilt only when its texts differ, since clear() drops the current item. A
  // snapshot that changes just the lamp leaves the list untouched.
  if (now != items) {
    dxBarCombo1->clear();
    dxBarCombo1->addItems(items);
  }
  // With the focus in the edit field the selection is not written, so it does not replace a
  // half-typed name. Otherwise a negative index means that nothing is selected and empties the
  // field.
  if (!editing) {
    if (s.selected >= 0)
      dxBarCombo1->setCurrentIndex(s.selected);
    else
      dxBarCombo1->setEditText(QString());
  }
  filling_combo_ = false;
  // Red for a port that could not be opened, green for an open link, none while switched off.
  lamp->setProperty("com_state", s.com_state);
  if (s.com_state == 1)
    lamp->setText(QStringLiteral("<span style='color:#ff0000'>\u25cf</span>"));
  else if (s.com_state == 2)
    lamp->setText(QStringLiteral("<span style='color:#00c000'>\u25cf</span>"));
  else
    lamp->setText(QString());
  const QString problem = QString::fromStdString(s.port_problem);
  port_problem->setText(problem);
  port_problem->setVisible(!problem.isEmpty());
  lamp->setToolTip(problem);
  // Copied to the form before updateActions, so the form already has the hardware type of this
  // snapshot when the actions are switched.
  form_.hardware_type = s.hardware_type;
  updateActions();
}

// Derives the enabling from three sources: the worker's snapshot, its busy flag and the debugger's
// state. Nothing here listens to the debugger, so a change of debug mode or of the halt needs a
// call from outside.
void LinkController::updateActions() {
  const LinkSnapshot& s = worker_->snapshot();
  const bool idle = !worker_->busy();
  const bool debug = form_.debugger().IsDebugMode();
  Connect1->setEnabled(idle);
  RefreshCOM->setEnabled(idle);
  SearchCOM->setEnabled(idle);
  dxBarCombo1->setEnabled(idle);
  // A transfer asks for the open link (state 2), whereas the start and the module actions below
  // ask for serial_link_open.
  Transfer1->setEnabled(idle && s.com_state == 2);
  Transfer2->setEnabled(idle && s.com_state == 2);
  // In debug mode Start means "continue", which needs a halted program. With an idle worker and an
  // open serial link it is enabled outside debug mode, disabled while the debugged program runs,
  // and enabled again at a halt.
  Start1->setEnabled(idle && s.serial_link_open && (!debug || form_.debugger().IsHalted()));
  for (QAction* a : {CPUVersion1, PINEnter1, PINSet1, PINClear1, ModuleReset1, TrnConfig})
    a->setEnabled(idle && s.serial_link_open);
  // Everything that reaches the module or its port waits while a job owns the link: a line
  // sent or a port taken over in the middle of a transfer would break it.
  for (QAction* a : {SearchEther, Terminal1, SerialTest}) a->setEnabled(idle);
  Connect1->setIcon(QIcon());
}

void LinkController::interfaceChosen(int index) {
  // The index check comes before the cast: -1 as size_t would become a huge position. Valid
  // indexes match the snapshot's interface list, because showState adds one item per entry in the
  // same order.
  if (filling_combo_ || index < 0) return;
  worker_->ChooseInterface(static_cast<size_t>(index));
  updateActions();
}

void LinkController::typedInterface() {
  const QString typed = dxBarCombo1->currentText().trimmed();
  if (typed.isEmpty()) return;
  // findText compares the whole text and the case by default. With "COM3" in the list, typing
  // "COM3" chooses that entry, while "com3" goes to the worker as a typed port.
  const int known = dxBarCombo1->findText(typed);
  if (known >= 0)
    worker_->ChooseInterface(static_cast<size_t>(known));
  else
    worker_->ChooseTypedPort(typed.toStdString());
  updateActions();
}

void LinkController::ShowModuleOutput(const QByteArray& bytes) {
  // The filter sees the bytes even when there is no output view, so the debugger does not miss its
  // status lines. If it keeps everything, nothing is passed on.
  QByteArray shown = module_output_filter ? module_output_filter(bytes) : bytes;
  if (shown.isEmpty()) return;
  if (form_.AdTerminal1) form_.AdTerminal1->feed(shown);
}

// May return before the transfer has begun, as after_build can hold the lambda until a build ends.
// The result is therefore delivered through `done` alone, and what `done` captures must live that
// long.
void LinkController::TransferProgram(bool choose_file, std::function<void(bool)> done) {
  if (after_build) {
    after_build([this, choose_file, done] { transferProgram(choose_file, done); });
    return;
  }
  transferProgram(choose_file, std::move(done));
}

// Works in stages: check the project, leave debug mode, detect the unit on the worker, settle the
// path, then hand over to transferFile. Each early exit goes through `finish`.
void LinkController::transferProgram(bool choose_file, std::function<void(bool)> done) {
  // The common end of a transfer: it emits transferFinished first and then calls the caller's
  // `done`, if there is one. A new exit that bypasses it would leave CheckTransferred without its
  // answer.
  auto finish = [this, done](bool ok) {
    emit transferFinished(ok);
    if (done) done(ok);
  };
  // Without an open project (prj_state 0) the plain transfer also asks for a file, as if
  // choose_file were true.
  const bool project_file = !choose_file && form_.prj_state != 0;
  // Chip numbers run from 1 to CHIP_COUNT inclusive. An invalid one ends here, before debug mode
  // is left or the module is addressed.
  if (project_file && (form_.prj_chip < 1 || form_.prj_chip > CHIP_COUNT)) return finish(false);
  if (leave_debug_mode) leave_debug_mode();
  worker_->Run([](Link& link) { return DetectTransferUnit(link); },
               [this, project_file, finish](TransferUnit unit) {
                 if (!unit.ok()) return finish(false);
                 QString path;
                 if (project_file) {
                   // The parts are joined without a separator, so prj_folder must end with one:
                   // "C:/work/" and "demo" give "C:/work/demo.bc".
                   path = form_.prj_folder + form_.prj_name + QStringLiteral(".bc");
                 } else {
                   QStringList chosen = ExecuteOpenDialog(
                       &form_, text("IDS_275"), 0, QString(), QStringLiteral("*.bc"),
                       LangPick("Bytecode Dateien (*.bc)|*.bc|Alle Dateien (*.*)|*.*",
                                "Bytecode Files (*.bc)|*.bc|All Files (*.*)|*.*"));
                   if (chosen.isEmpty()) return finish(false);
                   path = chosen.front();
                 }
                 transferFile(unit, path, finish);
               });
}

void LinkController::transferFile(const TransferUnit& unit, const QString& path,
                                  std::function<void(bool)> done) {
  const std::string folder = (form_.program_folder + QStringLiteral("Interpreter/")).toStdString();
  // Unit, path and folder are captured by value, because the job runs on the worker after this
  // function has returned and its reference parameters are gone. The widgets and form_ are left to
  // the second lambda.
  worker_->Run([unit, p = path.toStdString(),
                folder](Link& link) { return TransferImage(link, unit, p, folder); },
               [this, done](TransferResult r) {
                 if (r.outcome == TransferOutcome::Transferred) {
                   form_.not_transferred = false;
                   return done(true);
                 }
                 if (r.outcome == TransferOutcome::ChipMismatch) {
                   const QString content = QString::fromStdString(FormatText(
                       TransferText("IDS_176", ActiveLinkLanguage()).c_str(),
                       HardwareDisplayName(r.chip).c_str(), HardwareDisplayName(r.type).c_str()));
                   const int answer = ShowTaskDialog(QStringLiteral("IDE"), QString(), content,
                                                     text("IDS_284"), mbOK, tdiError);
                   // Answer 100 adopts the detected module's type as the project's chip and starts
                   // a build. This transfer still ends with false below: the image at hand was
                   // made for the other chip, and the new one is not sent from here.
                   if (answer == 100) {
                     form_.prj_chip = r.type;
                     form_.prj_state = 2;
                     if (build_project) build_project();
                   }
                 }
                 done(false);
               });
}

void LinkController::CheckTransferred(std::function<void(bool)> then) {
  switch (CheckTransferredStep(form_.not_transferred, transfer_at_start(), ask_after_compile())) {
    case StartCheck::Go: return then(true);
    case StartCheck::Transfer:
      // The transfer's own result is ignored and the flag read afresh when it ends: transferFile
      // clears it on success, so `then` gets true, and a failed transfer leaves it set, so the
      // start is dropped.
      return TransferProgram(false, [this, then](bool) { then(!form_.not_transferred); });
    case StartCheck::Ask: break;
  }
  // Cleared before the box opens and whatever the answer is, so after a No the next start finds
  // the flag down.
  form_.not_transferred = false;  // asked once per build
  then(ShowMessageBox(text("IDS_164"), mtWarning, mbYes | mbNo) == mrYes);
}

void LinkController::Start1Execute() {
  if (after_build) {
    after_build([this] { startProgram(); });
    return;
  }
  startProgram();
}

// The start itself happens in the callback, possibly after a question or a whole transfer. Debug
// mode is tested there and not earlier, because a transfer may have left it in the meantime; the
// program then starts normally instead of continuing a debug run.
void LinkController::startProgram() {
  CheckTransferred([this](bool go) {
    if (!go) return;
    form_.clearMarkLine();
    if (form_.debugger().IsDebugMode() && run_debug)
      run_debug();
    else
      worker_->Post([](Link& l) { l.RunProgram(0, 0); });
  });
}

void LinkController::OpenTerminalPort(const QString& name, int baud) {
  const LinkSnapshot& s = worker_->snapshot();
  // Any state but 0 counts, so a link whose port failed to open (state 1) gives way too. With a
  // network interface selected the link does not hold the serial port, and the terminal opens it
  // directly.
  const bool shared = s.com_state != 0 && !s.eth_selected && s.com_port &&
                      tarn::options::SamePort(QString::fromStdString(*s.com_port), name);
  if (!shared) {
    terminal_form->OpenPort(name, baud);
    return;
  }
  // The link gives the port to the terminal (and takes it back when the terminal closes).
  worker_->Post([](Link& l) { l.LendPort(); },
                [this, name, baud] { terminal_form->OpenPort(name, baud); });
}

bool LinkController::closeQuery(std::function<void()> close_again) {
  if (close_again_) return false;  // the stopped job is ending
  // A short job ends by itself; only a job the user started on the module and that goes on
  // is asked about. The link's own jobs (the port opening at start-up on a slow machine, say)
  // are stopped without a question, and the window closes once they ended.
  if (worker_->WaitIdle(kShortJobMs)) return true;
  if (worker_->users_job_pending()) {
    const QString question = QString::fromStdString(LinkText("IDS_1007", ActiveLinkLanguage()));
    // A job that ends while the question is open leaves nothing to ask: the question is
    // withdrawn and the close goes on as if no job had run.
    bool withdrawn = false;
    // The lambda holds a reference to the local `withdrawn`, so it must be disconnected before
    // this function returns. The box is recognised by its text, so that a different message box
    // that happens to be on top is not dismissed.
    const QMetaObject::Connection ended =
        connect(worker_.get(), &LinkWorker::busyChanged, this, [&withdrawn, question](bool busy) {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (busy || box == nullptr || box->text() != question) return;
          withdrawn = true;
          box->reject();
        });
    const int answer = ShowMessageBox(question, mtWarning, mbYes | mbNo);
    disconnect(ended);
    // Tested before the answer, because reject() ends the box without a Yes and would otherwise
    // count as the user's refusal to close.
    if (withdrawn) return true;
    if (answer != mrYes) return false;
    if (!worker_->busy()) return true;  // it ended while the answer was given
  }
  // Stored before Abort: the busyChanged handler looks for it when the job ends, and if it were
  // set later the end could pass unnoticed and the window would stay open.
  close_again_ = std::move(close_again);
  worker_->Abort();
  return false;
}

void LinkController::Shutdown() {
  worker_->Stop();
}

void LinkController::TrnConfigExecute() {
  worker_->Run(
      [](Link& l) {
        // -1 stands for "no unit found" and ends the action silently in the second lambda. A unit
        // of another hardware type than ORSKA gets a warning, and the configuration dialog stays
        // closed.
        int id = -1;
        return l.DetectUnit(500, true, id) ? id : -1;
      },
      [this](int id) {
        if (id < 0) return;
        if (HardwareTypeOf(id) != ORSKA) {
          ShowMessageBox(QString::fromStdString(NetConfigText("IDS_427", ActiveLinkLanguage())),
                         mtWarning, mbOK);
          return;
        }
        config_form->FormShow();
        config_form->exec();
      });
}
