// The connections between the main window's controllers, on the real main window with the link
// worker against the module simulator over its pseudo-terminal: the terminal window on the
// Terminal page's port (also the link's own port), the options the link follows, "Adapt CPU"
// building, the program-version dialog asking the module, actions that wait for a running
// build, the message list's Clear and a search result opening its line. Boxes, task dialogs
// and modal dialogs are answered by the tests.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "active_language.hpp"
#include "build_controller.hpp"
#include "editor_control.hpp"
#include "file_dialogs.hpp"
#include "main_form.hpp"
#include "main_form_link.hpp"
#include "main_form_options.hpp"
#include "main_form_project.hpp"
#include "main_form_search.hpp"
#include "main_form_shell.hpp"
#include "main_form_wiring.hpp"
#include "message_box.hpp"
#include "module_sim.hpp"
#include "sim_transports.hpp"
#include "small_dialogs.hpp"
#include "terminal_form.hpp"
#include "new_project_form.hpp"
#include "tmdi_child.hpp"
#include "link_window_fixture.hpp"
#include "pty_pair.hpp"
#include "terminal_view.hpp"
#include "window_link_ui.hpp"

using namespace tarn::link;
using namespace tarn::sim;
using linktest::Module;
using linktest::PtyPair;
using linktest::WriteFile;
using tarn::options::TOptIDEForm;

namespace {}  // namespace

class MainFormWiringTest : public linktest::LinkWindowTest {
  Q_OBJECT

 private:
  BuildController& build() { return *form_->build_controller; }
  OptionsController& options() { return *form_->findChild<OptionsController*>(); }
  TOptIDEForm& dialog() { return *options().form(); }
  TTerminalForm& terminal() { return *link().terminal_form; }
  QString modulePort() const { return QString::fromStdString(pty_->path()); }

  // A main window whose link uses the simulator's port, or, without a module, none.
  void start(std::optional<ModuleConfig> cfg = Module(0x0201)) {
    if (cfg) {
      LinkWindowTest::start(*cfg);
      return;
    }
    form_ = std::make_unique<TMainForm>();
    form_->show();
    form_->program_folder = dir_.path() + QStringLiteral("/");
    QVERIFY(link().worker().WaitIdle(kWaitMs));
  }
  // An open project "demo" of one TarnC source for CPU `chip`, saved as demo.tprj; its build
  // uses `tools`.
  void openBuildProject(int chip, const tarn::build::BuildTools& tools) {
    QDir().mkpath(dir_.filePath("prj"));
    WriteFile(dir_.filePath("prj/main.tc"), "void main(void) {\n}\n");
    form_->prj_path = dir_.filePath("prj/demo.tprj");
    form_->prj_folder = dir_.filePath("prj") + QStringLiteral("/");
    form_->prj_name = QStringLiteral("demo");
    form_->prj_chip = chip;
    form_->prj_files = {dir_.filePath("prj/main.tc")};
    form_->prj_state = 1;
    QVERIFY(form_->project.SaveProject());
    build().setTools(tools);
    build().setLibrarySource([] { return QStringList(); });
    build().updateActions();
  }
  // Tools that do nothing; the preprocessor first waits until the file `gate` exists (at most
  // the tests' deadline), so that the build runs for as long as the test needs it to.
  tarn::build::BuildTools gatedTools(const QString& gate) {
    const QString slow = dir_.filePath("slow-tool"), quick = dir_.filePath("quick-tool");
    WriteFile(slow, QStringLiteral("#!/bin/sh\ni=0\nwhile [ ! -e '%1' ] && [ $i -lt %2 ]; do\n"
                                   "  sleep 0.01\n  i=$((i+1))\ndone\nexit 0\n")
                        .arg(gate)
                        .arg(kWaitMs / 10)
                        .toUtf8());
    WriteFile(quick, "#!/bin/sh\nexit 0\n");
    for (const QString& f : {slow, quick})
      QFile::setPermissions(f, QFile::permissions(f) | QFile::ExeOwner);
    return {slow, quick, quick};
  }
  // Closes the main window (which writes the settings file) and starts a new one without a
  // module.
  void restart() {
    form_->close();
    form_.reset();
    start(std::nullopt);
  }
  void idle() { QVERIFY(link().worker().WaitIdle(kWaitMs)); }
  // Closes the next modal dialog of type T after `look` saw it.
  template <typename T>
  void answerModal(std::function<void(T&)> look) {
    when([] { return qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr; },
         [look] {
           auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
           look(*d);
           d->reject();
         });
  }
  // The link's reset-pulse option as its thread holds it.
  bool linkResetPulse() {
    auto on = std::make_shared<bool>(false);
    link().worker().Post([on](Link& l) { *on = l.options().reset_pulse_auto_connect; });
    idle();
    return *on;
  }
  void setTerminalPort(const QString& port) {
    dialog().model().controls.term_port = port;
    dialog().controlsToWidgets();
  }

 private slots:
  void init() { initLink(); }
  void cleanup() { cleanupLink(); }

  // ---- the terminal window and the link's port

  void terminalOnTheLinksPortAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("terminal_open");
    QTest::addColumn<int>("lamp");
    QTest::newRow("yes: the link gives way") << int(mrYes) << true << 0;
    QTest::newRow("no: the link keeps it") << int(mrNo) << false << 2;
  }
  void terminalOnTheLinksPortAsksFirst() {
    QFETCH(int, answer);
    QFETCH(bool, terminal_open);
    QFETCH(int, lamp);
    start();
    setTerminalPort(modulePort());
    box_answer_ = answer;
    form_->findChild<MainShellCommands*>()->ActTerminal->trigger();
    idle();
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY(boxTexts().at(0).startsWith(QStringLiteral("IDE and Terminal uses the same COM port")));
    QCOMPARE(lampState(), lamp);
    QCOMPARE(terminal().isVisible(), terminal_open);
    QCOMPARE(terminal().port().isOpen(), terminal_open);
    if (!terminal_open) return;
    // The program's output reaches the terminal; closing it gives the link its port back.
    pty_->Inject("from the program\r");
    QTRY_VERIFY(terminal().AdTerminal1->toPlainText().contains(QStringLiteral("from the program")));
    terminal().close();
    idle();
    QTRY_COMPARE(lampState(), 2);
  }

  void terminalOnAnotherPortOpensWithThePagesSettings() {
    start();
    PtyPair other;
    QVERIFY(other.master >= 0);
    setTerminalPort(other.path);
    link().Terminal1->trigger();
    idle();
    QVERIFY(boxTexts().isEmpty());
    QCOMPARE(lampState(), 2);  // the link keeps its own port
    QVERIFY(terminal().port().isOpen());
    terminal().Edit1->setText(QStringLiteral("hi"));
    terminal().CheckBox1->setChecked(true);
    terminal().LMDButton1Click();
    QByteArray sent;
    QTRY_VERIFY((sent += other.read()).contains('\r'));
    QCOMPARE(sent, QByteArray("hi\r"));
  }

  void okWithTheLinksPortAnsweredNoClosesTheTerminal() {
    start();
    PtyPair other;
    setTerminalPort(other.path);
    link().Terminal1->trigger();
    QVERIFY(terminal().port().isOpen());
    box_answer_ = mrNo;
    when([this] { return dialog().isVisible(); },
         [this] {
           dialog().TermPort->setEditText(modulePort());
           dialog().LMDButtonOk->click();
         });
    dialog().ShowDialog(TOptIDEForm::kTerminalPage);
    idle();
    QVERIFY(!terminal().isVisible());
    QVERIFY(!terminal().port().isOpen());
    QCOMPARE(lampState(), 2);
  }

  void parameterButtonOpensTheTerminalPage() {
    start(std::nullopt);
    int page = -1;
    answerModal<TOptIDEForm>([&](TOptIDEForm& d) { page = d.PageControl1->currentIndex(); });
    terminal().ParamBtn->click();
    QCOMPARE(page, int(TOptIDEForm::kTerminalPage));
  }

  void terminalKeepsItsPlacementAndItsRows() {
    start(std::nullopt);
    terminal().show();
    terminal().setGeometry(120, 90, 500, 420);
    const QRect placed = terminal().geometry();
    terminal().close();
    // 45 rows and 500 of scroll-back: the oldest lines go.
    QByteArray lines;
    for (int i = 0; i < 600; ++i) lines += "line " + QByteArray::number(i) + "\n";
    terminal().AdTerminal1->feed(lines);
    QCOMPARE(terminal().AdTerminal1->screen().lineCount(),
             TTerminalForm::kRows + TTerminalForm::kScrollBack);
    restart();
    QCOMPARE(terminal().geometry().size(), placed.size());
    QCOMPARE(terminal().geometry().topLeft(), placed.topLeft());
  }

  // ---- options the link follows

  void resetPulseFollowsTheControls_data() {
    QTest::addColumn<QString>("closed_by");
    QTest::addColumn<bool>("expect");
    QTest::newRow("OK") << "ok" << true;
    QTest::newRow("close box keeps the control") << "close" << true;
    QTest::newRow("Cancel") << "cancel" << false;
  }
  void resetPulseFollowsTheControls() {
    QFETCH(QString, closed_by);
    QFETCH(bool, expect);
    start(std::nullopt);
    QVERIFY(!linkResetPulse());
    when([this] { return dialog().isVisible(); },
         [this, closed_by] {
           dialog().TrekbotAutoCheckBox->setChecked(true);
           if (closed_by == "ok") dialog().LMDButtonOk->click();
           if (closed_by == "cancel") dialog().LMDButtonCancel->click();
           if (closed_by == "close") dialog().close();
         });
    dialog().ShowDialog();
    QCOMPARE(linkResetPulse(), expect);
    // A new start takes the stored value.
    restart();
    QCOMPARE(linkResetPulse(), expect);
  }

  void startFollowsTheTransferOptions_data() {
    QTest::addColumn<bool>("transfer_at_start");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("file_dialogs");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("started");
    // With no project open the transfer asks for a file; cancelled, nothing starts.
    QTest::newRow("transfer at start") << true << true << 1 << 0 << false;
    QTest::newRow("ask after compile") << false << true << 0 << 1 << true;
    QTest::newRow("neither") << false << false << 0 << 0 << true;
  }
  void startFollowsTheTransferOptions() {
    QFETCH(bool, transfer_at_start);
    QFETCH(bool, ask);
    QFETCH(int, file_dialogs);
    QFETCH(int, questions);
    QFETCH(bool, started);
    start();
    dialog().model().controls.transfer_at_start = transfer_at_start;
    dialog().model().controls.ask_transfer = ask;
    form_->not_transferred = true;
    int asked_files = 0;
    SetFileDialogAnswer([&](const FileDialogRequest&) {
      ++asked_files;
      return QStringList();
    });
    link().Start1->trigger();
    idle();
    QCOMPARE(asked_files, file_dialogs);
    QCOMPARE(boxTexts().count(
                 QStringLiteral("Program not transferred after compilation. Start anyway?")),
             questions);
    const std::vector<std::string> commands = module_->Commands();
    QCOMPARE(std::find(commands.begin(), commands.end(), "GO 00 00") != commands.end(), started);
  }

  void okWritesBackTheTerminalPortReadAtStart() {
    start(std::nullopt);
    form_->rsMainStorage.storage().WriteString(QString::fromLatin1(kTermComKey), "ttyS3");
    restart();
    form_->rsMainStorage.storage().WriteString(QString::fromLatin1(kTermComKey), "ttyS9");
    dialog().show();
    dialog().LMDButtonOk->click();
    QCOMPARE(form_->rsMainStorage.storage().ReadString(QString::fromLatin1(kTermComKey), {}),
             QStringLiteral("ttyS3"));
  }

  // ---- the build

  void adaptCpuSetsTheChipAndBuildsThenTheNewBuildTransfers() {
    if (QStandardPaths::findExecutable("gpp").isEmpty()) QSKIP("gpp missing");
    start(Module(0x0301));
    WriteFile(dir_.filePath("Interpreter/interp_virna.bin"), QByteArray(1000, '\x11'));
    WriteFile(dir_.filePath("Interpreter/interp_virnanet.bin"), QByteArray(1200, '\x22'));
    openBuildProject(2, {QStandardPaths::findExecutable("gpp"), TARNCOMP_PATH, QString()});
    build().Compile1Execute();
    QVERIFY(QFileInfo::exists(dir_.filePath("prj/demo.bc")));
    QSignalSpy built(&build(), &BuildController::buildFinished);
    QSignalSpy transferred(&link(), &LinkController::transferFinished);
    SetTaskDialogAnswer([](const TaskDialogRequest&) { return 100; });  // "Adapt CPU"
    link().Transfer1->trigger();
    QTRY_COMPARE(built.count(), 1);
    QCOMPARE(transferred.count(), 1);
    QCOMPARE(transferred.at(0).at(0).toBool(), false);
    QCOMPARE(form_->prj_chip, 3);
    QCOMPARE(form_->prj_state, 1);  // saved with its new CPU before the build
    QVERIFY(form_->not_transferred);
    QCOMPARE(module_->Commands(), (std::vector<std::string>{"GP01"}));  // nothing sent
    QVERIFY(boxTexts().isEmpty());
    // The user transfers the new build.
    SetTaskDialogAnswer({});
    link().Transfer1->trigger();
    QTRY_COMPARE(transferred.count(), 2);
    QCOMPARE(transferred.at(1).at(0).toBool(), true);
    QVERIFY(!form_->not_transferred);
  }

  void actionsWaitForARunningBuild_data() {
    QTest::addColumn<QString>("action");
    for (const char* a :
         {"close project", "open project", "new project", "transfer", "start", "quit"})
      QTest::newRow(a) << QString::fromLatin1(a);
  }
  void actionsWaitForARunningBuild() {
    QFETCH(QString, action);
    start();
    WriteFile(dir_.filePath("Interpreter/interp_virna.bin"), QByteArray(1000, '\x11'));
    const QString gate = dir_.filePath("gate");
    QFile::remove(gate);  // an earlier row's open gate would let this row's build end at once
    openBuildProject(2, gatedTools(gate));
    const QString other = dir_.filePath("prj/other.tprj");
    QVERIFY(QFile::copy(form_->prj_path, other) || QFileInfo::exists(other));
    // The new project's file is chosen (a Cancel there would keep the open project).
    const QString fresh = dir_.filePath("prj/fresh.tprj");
    SetFileDialogAnswer([action, fresh](const FileDialogRequest&) {
      return action == "new project" ? QStringList{fresh} : QStringList();
    });
    auto* new_form = form_->project_menu->newProjForm();
    // What the action has done: checked during the build (not yet) and after it.
    std::function<bool()> done;
    if (action == "close project") done = [this] { return form_->prj_state == 0; };
    if (action == "open project") done = [this, other] { return form_->prj_path == other; };
    if (action == "new project") done = [this] { return form_->prj_name == "fresh"; };
    if (action == "transfer" || action == "start")
      done = [this] { return !module_->Commands().empty(); };
    if (action == "quit") done = [this] { return !form_->isVisible(); };
    bool ran = false, done_during = true, compile_during = true;
    when([this] { return build().building(); },
         [&] {
           ran = true;
           QAction* compile = build().Compile1;
           form_->project_menu->UpdateActions();  // does not enable Compile meanwhile
           compile_during = compile->isEnabled();
           if (action == "close project") form_->project_menu->ClosePrj1->trigger();
           if (action == "open project") form_->LoadProject(other);
           if (action == "new project") {
             when([new_form] { return new_form->isVisible(); },
                  [new_form] {
                    new_form->setProjectName(QStringLiteral("fresh"));
                    new_form->accept();
                  });
             form_->project_menu->NewProj1->trigger();
           }
           if (action == "transfer") link().Transfer1->trigger();
           if (action == "start") link().Start1->trigger();
           if (action == "quit") form_->close();
           QTest::qWait(100);  // an action that did not wait would run meanwhile
           done_during = done() || link().worker().busy();
           WriteFile(gate, {});  // the build may end now
         });
    build().Compile1Execute();
    QVERIFY(ran);
    QVERIFY(!compile_during);
    QVERIFY(!done_during);
    QTRY_VERIFY(done());
    idle();
  }

  // ---- the program-version dialog

  void programVersionAsksTheModuleOnAnOpenLink_data() {
    QTest::addColumn<bool>("with_module");
    QTest::newRow("module on the link") << true;
    QTest::newRow("link off") << false;
  }
  void programVersionAsksTheModuleOnAnOpenLink() {
    QFETCH(bool, with_module);
    start(with_module ? std::optional(Module(0x0201, 0)) : std::nullopt);
    QStringList lines;
    answerModal<TDebugVersionForm>([&](TDebugVersionForm& d) {
      for (int i = 0; i < d.LMDListBox1->count(); ++i) lines << d.LMDListBox1->item(i)->text();
    });
    form_->DebugVersion1->trigger();
    QTRY_VERIFY(!lines.isEmpty());
    QVERIFY(lines.at(0).startsWith(QStringLiteral("Tarnis IDE Version:")));
    const QStringList module_lines = lines.filter(QStringLiteral("Bootloader Version:"));
    QCOMPARE(module_lines.size(), with_module ? 1 : 0);
    if (with_module) {
      QVERIFY(lines.contains(QStringLiteral("Hardware:Tarnis VIRNA   Hardware Rev:01")));
      QCOMPARE(module_->Commands().front(), std::string("GP01"));
    }
    QVERIFY(boxTexts().isEmpty());
  }

  // ---- message list and search results

  void clearingTheMessagesEndsTheErrorNavigation() {
    start(std::nullopt);
    const QString source = dir_.filePath("nav.tc");
    WriteFile(source, "a\nb\nc\n");
    tarn::build::MessageLog& log = build().messages();
    log.append(QStringLiteral("title"));
    log.append(source + QStringLiteral("(2,1): Syntax Error - x"));
    log.append(source + QStringLiteral("(3,1): Syntax Error - y"));
    build().GotoNextLocation(0);
    QVERIFY(build().NextError1->isEnabled());
    QVERIFY(build().PrevError1->isEnabled() == false);
    build().NextError1Execute();
    QVERIFY(build().PrevError1->isEnabled());
    auto* shell = form_->findChild<MainShellCommands*>();
    QVERIFY(shell->ClearList1->isEnabled());
    shell->ClearList1->trigger();
    QCOMPARE(form_->HTMListBox2->count(), 0);
    QCOMPARE(log.size(), 0);
    QVERIFY(!build().NextError1->isEnabled());
    QVERIFY(!build().PrevError1->isEnabled());
    QVERIFY(!shell->ClearList1->isEnabled());
    // The list and the log stay in step: a new line is line 0 of both.
    log.append(source + QStringLiteral("(1,1): Syntax Error - z"));
    QCOMPARE(form_->HTMListBox2->count(), 1);
    build().HTMListBox2DblClick();
  }

  void aSearchResultOpensItsLineMarked() {
    start(std::nullopt);
    const QString source = dir_.filePath("found.tc");
    WriteFile(source, "int a;\nint b;\nint c;\n");
    form_->HTMListBox1->addItem(source + QStringLiteral("(3): int c;"));
    form_->findChild<SearchController*>()->HTMListBox1DblClick(form_->HTMListBox1->item(0));
    TMDIChild* child = form_->FindEditor(source);
    QVERIFY(child);
    QCOMPARE(form_->mark_line, 2);
    QCOMPARE(form_->mark_kind, 1);
    QCOMPARE(form_->mark_child, child);
    int line = -1, index = -1;
    child->SynMem1->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
    QCOMPARE(index, 0);
  }
};

QTEST_MAIN(MainFormWiringTest)
#include "main_form_wiring_test.moc"
