// The main window's link part with the real worker and Qt adapters, against the module
// simulator in this process over its pseudo-terminal: choosing the port by its typed path, the
// lamp, transfers (also a model mismatch with "Adapt CPU"), start, reset, PIN, hardware
// information and the module output. Boxes, task dialogs, file dialogs and input queries are
// answered by the tests.
#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <atomic>
#include <filesystem>

#include "byte_utils.hpp"
#include "link_progress_bar.hpp"
#include "link_window_fixture.hpp"
#include "net_config.hpp"
#include "port_holder.hpp"
#include "program_transfer.hpp"
#include "small_dialogs.hpp"
#include "terminal_form.hpp"
#include "transfer_form.hpp"
#include "trn_config_form.hpp"
#include "window_input.hpp"

using namespace tarn::link;
using namespace tarn::sim;
using namespace linktest;

// Drives the real main window against a simulated module and checks both ends: what the window
// shows, and which commands and flash contents the module recorded. Most tests call start(), fire
// an action and wait until the link's worker is idle; only then are the lamp, the boxes and the
// module's command list settled enough to compare. Two tests build module, pseudo-terminal and
// window by hand, because the port has to be prepared before it is chosen. Answers to boxes and
// dialogs are installed before the action that raises them. The lamp reads 0 with the link off, 1
// with the chosen port unavailable and 2 with it open.
class MainFormLinkTest : public LinkWindowTest {
  Q_OBJECT

 private slots:
  // Qt Test runs init() before and cleanup() after every test function and data row, also when a
  // check failed, so no test may count on what another one left behind.
  void init() { initLink(); }
  void cleanup() { cleanupLink(); }

  void typedPortOpensTheLinkAndEnablesTheActions() {
    start(Module(0x0201));
    QCOMPARE(lampState(), 2);
    QCOMPARE(link().dxBarCombo1->currentText(), QString::fromStdString(pty_->path()));
    for (QAction* a : {link().Transfer1, link().Transfer2, link().Start1, link().CPUVersion1,
                       link().PINEnter1, link().ModuleReset1})
      QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    // Switched off: lamp off, the module's actions disabled.
    trigger(link().Connect1);
    QCOMPARE(lampState(), 0);
    QVERIFY(!link().Transfer1->isEnabled());
    QVERIFY(!link().CPUVersion1->isEnabled());
    trigger(link().Connect1);
    QCOMPARE(lampState(), 2);
    // "OFF" closes the link and is stored.
    link().dxBarCombo1->setCurrentIndex(0);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test emits it to stand for the click.
    emit link().dxBarCombo1->activated(0);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QCOMPARE(lampState(), 0);
  }

  void actionsAreDisabledWhileAJobRuns() {
    start(Module(0x0201));
    // The sleeping job keeps the worker busy for 300 ms. updateActions() is then called directly,
    // so that the disabled state is checked while the job still runs.
    link().worker().Post([](Link& l) { l.Sleep(300); });
    link().updateActions();
    QVERIFY(!link().Transfer1->isEnabled());
    QVERIFY(!link().Connect1->isEnabled());
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    // The test does not call updateActions() a second time: the end of the job has to enable the
    // actions by itself.
    QVERIFY(link().Transfer1->isEnabled());
  }

  void transferFileSendsInterpreterAndByteCode() {
    start(Module(0x0201));
    const QByteArray ip = Pattern(1000, 1);
    const QByteArray bc = Bytecode(2, 1000);
    WriteFile(dir_.filePath("Interpreter/interp_virna.bin"), ip);
    WriteFile(dir_.filePath("prog.bc"), bc);
    QString asked_title;
    SetFileDialogAnswer([&](const FileDialogRequest& r) {
      asked_title = r.title;
      return QStringList{dir_.filePath("prog.bc")};
    });
    form_->not_transferred = true;
    // The spy has to exist before the action fires, or a quick transfer could end unseen. Its one
    // argument tells whether the program reached the module.
    QSignalSpy done(&link(), &LinkController::transferFinished);
    trigger(link().Transfer2);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(asked_title, QStringLiteral("Open Bytecode"));
    QVERIFY(!form_->not_transferred);
    // The flash holds the interpreter with the byte code directly behind it, so the expected image
    // is the two files joined in that order: byte 1000 is the first one of the byte code.
    const QByteArray all = ip + bc;
    std::vector<uint8_t> expect(all.begin(), all.end());
    QCOMPARE(module_->FlashImage(256, expect.size()), expect);
    QVERIFY(boxes_->requests().isEmpty());
    QVERIFY(!link().cxProgressBar1->isVisible());
  }

  void modelMismatchOffersAdaptCpuAndSendsNothing() {
    // The high byte of the module's id is its chip number: 0x0301 is chip 3, while both the
    // project and its byte code are for chip 2. That difference raises the task dialog.
    start(Module(0x0301));
    WriteFile(dir_.filePath("prog.bc"), Bytecode(2, 1000));
    form_->prj_state = 1;
    form_->prj_chip = 2;
    form_->prj_folder = dir_.path() + QStringLiteral("/");
    form_->prj_name = QStringLiteral("prog");
    TaskDialogRequest shown;
    SetTaskDialogAnswer([&](const TaskDialogRequest& r) {
      shown = r;
      // Returning 100 picks the dialog's own button, "Adapt CPU". The project's chip then goes
      // from 2 to 3 and one build is requested.
      return 100;
    });
    int builds = 0;
    // A counter takes the place of the build, so the test sees that exactly one was asked for
    // without compiling anything.
    link().build_project = [&] { ++builds; };
    QSignalSpy done(&link(), &LinkController::transferFinished);
    trigger(link().Transfer1);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(shown.content,
             QStringLiteral("Program is compiled for Tarnis VIRNA, but CPU is Tarnis VIRNANET"));
    QCOMPARE(shown.custom_button, QStringLiteral("Adapt CPU"));
    QCOMPARE(shown.title, QStringLiteral("IDE"));
    QCOMPARE(form_->prj_chip, 3);
    QCOMPARE(form_->prj_state, 2);
    QCOMPARE(builds, 1);
    // The one command is the query that identifies the unit. No block and no checksum may follow
    // it, since the byte code does not fit this chip.
    QCOMPARE(module_->Commands(), (std::vector<std::string>{"GP01"}));
  }

  void startAsksOnceForAnUntransferredProgramAndRuns() {
    start(Module(0x0201));
    form_->not_transferred = true;
    box_answer_ = mrNo;
    trigger(link().Start1);
    QCOMPARE(
        boxTexts(),
        QStringList{QStringLiteral("Program not transferred after compilation. Start anyway?")});
    QVERIFY(module_->Commands().empty());
    // The prepared answer is still No, so a second question would stop the start again. The "GO"
    // below therefore proves that no question came.
    trigger(link().Start1);  // asked once per build: now it starts
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QCOMPARE(module_->Commands().back(), std::string("GO 00 00"));
    QCOMPARE(module_->run_state(), std::string("running"));
  }

  void resetMarksTheProgramNotTransferred() {
    start(Module(0x0201));
    // Cleared first, so that the flag found set at the end can only come from the reset.
    form_->not_transferred = false;
    trigger(link().ModuleReset1);
    QCOMPARE(boxTexts().size(), 2);
    QCOMPARE(boxTexts().at(1), QStringLiteral("Module has been reset"));
    QVERIFY(form_->not_transferred);
  }

  void pinIsSetThroughTheInputQuery() {
    start(Module(0x0201));
    WindowLinkUi::SetInputAnswer([](const QString&, const QString&) {
      return std::optional<QString>(QStringLiteral("ab"));
    });
    trigger(link().PINSet1);
    // The two characters entered are filled up with "$" to the six the module holds: "ab" becomes
    // "ab$$$$".
    QCOMPARE(module_->pin(), std::string("ab$$$$"));
    QCOMPARE(boxTexts().back(), QStringLiteral("Pin has been set"));
  }

  void hardwareInformationShowsTheVersions() {
    start(Module(0x0201));
    QString hardware, interpreter;
    // The watcher is set before the action because the modal dialog keeps trigger() from returning
    // until it is closed. The texts are copied out while the dialog still exists, and accept()
    // lets the action finish.
    when([] { return qobject_cast<TVersionForm*>(QApplication::activeModalWidget()) != nullptr; },
         [&] {
           auto* dialog = qobject_cast<TVersionForm*>(QApplication::activeModalWidget());
           hardware = dialog->LMDEdit5->text();
           interpreter = dialog->LMDEdit2->text();
           dialog->accept();
         });
    trigger(link().CPUVersion1);
    QCOMPARE(hardware, QStringLiteral("Tarnis VIRNA"));
    QCOMPARE(interpreter, QStringLiteral(" 2.03"));
  }

  void moduleOutputReachesTheOutputPage() {
    start(Module(0x0201));
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 5 + 1 + 6 + 1 = 13 bytes. The output page has to drop that byte, so "hello" and " world"
    // join up.
    pty_->Inject(std::string("hello\0 world\r", 13));
    QTRY_VERIFY(form_->AdTerminal1->toPlainText().contains(QStringLiteral("hello world")));
  }

  void unplugTurnsTheLampRedAndReplugGreen() {
    module_ = std::make_unique<ModuleSim>(Module(0x0201));
    pty_ = std::make_unique<PtyModule>(*module_);
    form_ = std::make_unique<TMainForm>();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    // The link opens the pseudo-terminal through a symlink. Removing the symlink takes away only
    // the path while the terminal itself lives on, so the link has to notice the missing path and
    // cannot rely on a read error.
    const std::string alias = dir_.filePath("ttyTarnis").toStdString();
    std::filesystem::remove(alias);
    std::filesystem::create_symlink(pty_->path(), alias);
    choosePort(QString::fromStdString(alias));
    QCOMPARE(lampState(), 2);
    std::filesystem::remove(alias);
    QTRY_COMPARE_WITH_TIMEOUT(lampState(), 1, kWaitMs);
    QVERIFY(!link().CPUVersion1->isEnabled());
    // The same path comes back and choosePort() is not called again: the link must reopen the port
    // by itself.
    std::filesystem::create_symlink(pty_->path(), alias);
    QTRY_COMPARE_WITH_TIMEOUT(lampState(), 2, kWaitMs);
    QVERIFY(link().CPUVersion1->isEnabled());
  }

  // File > Exit while a transfer runs is asked first. No: the transfer goes on to its end and
  // the window stays. Yes: the transfer stops at once, the window closes once it ended, and the
  // port is free for another program. Meanwhile the link's actions are disabled: a second
  // Transfer click starts nothing.
  void exitDuringATransfer_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("stop and exit") << true;
    QTest::newRow("keep on") << false;
  }
  void exitDuringATransfer() {
    QFETCH(bool, stop);
    start(Module(0x0201));
    openProject(2);
    WriteFile(dir_.filePath("Interpreter/interp_virna.bin"), Pattern(4000, 1));
    WriteFile(dir_.filePath("prog.bc"), Bytecode(2, 4000));
    SerialFault slow_blocks;  // about 5 s for all blocks
    slow_blocks.kind = SerialFaultKind::Delay;
    slow_blocks.prefix = "WF";
    slow_blocks.times = -1;
    slow_blocks.delay_ms = 150;
    module_->AddFault(slow_blocks);
    form_->not_transferred = true;
    QSignalSpy done(&link(), &LinkController::transferFinished);
    link().Transfer1->trigger();
    // Waits for the first block in the flash, so that the exit below falls into the middle of the
    // transfer and not before it.
    QTRY_VERIFY(!module_->FlashBlockNumbers(256).empty());
    QVERIFY(!link().Transfer1->isEnabled());
    QVERIFY(!link().Start1->isEnabled());
    // Triggering a disabled QAction does nothing. Were a second transfer queued all the same, the
    // checksum count below would be 2.
    link().Transfer1->trigger();

    box_answer_ = stop ? mrYes : mrNo;
    // close() is refused with either answer. After Yes the window closes later, once the job has
    // ended, which is why its disappearance is waited for below.
    QVERIFY(!form_->close());
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("A job on the module is still running (a "
                                                    "transfer, for example). Stop it and exit?")});
    // Counts the commands that begin with "CS". This transfer sends its checksum after the last
    // block, so 1 stands for one complete transfer and 0 for one stopped before its end.
    const auto checksums = [this] {
      const std::vector<std::string> sent = module_->Commands();
      return std::count_if(sent.begin(), sent.end(),
                           [](const std::string& c) { return c.rfind("CS", 0) == 0; });
    };
    if (!stop) {
      QVERIFY_LINK_IDLE(link().worker(), 60000);
      QCOMPARE(done.count(), 1);
      QVERIFY(done.at(0).at(0).toBool());
      QVERIFY(form_->isVisible());
      QCOMPARE(checksums(), 1);  // one transfer, not two
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), kWaitMs);
    QCOMPARE(boxTexts().size(), 1);
    // A stopped transfer may report failure or not have reported yet; only a reported success is
    // wrong here.
    QVERIFY(done.isEmpty() || !done.at(0).at(0).toBool());
    QVERIFY(form_->not_transferred);
    QCOMPARE(checksums(), 0);
    // At 150 ms a block, 32 blocks take 4.8 s, the whole transfer as estimated above. Fewer blocks
    // in the flash show that it was cut short.
    QVERIFY(module_->FlashBlockNumbers(256).size() < 32u);
    PortHolder other(QString::fromStdString(pty_->path()));
    QVERIFY(other.held());
  }

  // File > Exit while only the link's own job runs (the port opening at start-up on a slow
  // machine, say) asks nothing: that job is stopped and the window closes once it ended.
  void exitWhileOnlyTheLinksOwnJobRuns() {
    start(Module(0x0201));
    // The job kind decides whether closing asks: kLinkOwn is stopped silently, while a job posted
    // without a kind, as in the next test, counts as the user's. The 10 s sleep must be broken off
    // for the time check below to hold.
    link().worker().Post([](Link& l) { l.Sleep(10000); }, {}, JobKind::kLinkOwn);
    QElapsedTimer t;
    t.start();
    QVERIFY(!form_->close());
    QVERIFY(boxTexts().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), kWaitMs);
    QVERIFY(boxTexts().isEmpty());
    QVERIFY(t.elapsed() < 10000);  // stopped, not waited for
  }

  // File > Exit while a job the user started runs asks whether to stop it; a job that ends
  // while the question is open withdraws the question, and the window closes as if no job had
  // run. The question is the real box.
  void aQuestionWhoseJobEndedIsWithdrawn() {
    start(Module(0x0201));
    // The flag is set on the test's thread and read on the worker's, hence atomic. It is shared
    // because a failed check leaves this function while the job may still be running.
    auto release = std::make_shared<std::atomic<bool>>(false);
    link().worker().Post([release](Link& l) {
      while (!*release) l.Sleep(20);
    });
    SetMessageBoxAnswer({});  // real boxes
    bool asked = false;
    bool withdrawn = false;
    auto watch = whenModal<QMessageBox>([&](QMessageBox& box) {
      asked = box.text() == QLatin1String(
                                "A job on the module is still running (a transfer, "
                                "for example). Stop it and exit?");
      *release = true;  // the job ends by itself
      // Nobody presses a button here. qWaitFor() keeps events running, so the box can disappear
      // only because the end of the job closes it.
      withdrawn = QTest::qWaitFor([&box] { return !box.isVisible(); }, kWaitMs);
    });
    clickMenuItem(*form_, menuOf(*form_, form_->FileExit1), form_->FileExit1);
    QTRY_VERIFY_WITH_TIMEOUT(asked, kWaitMs);
    QVERIFY(withdrawn);
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), kWaitMs);
    QVERIFY(boxTexts().isEmpty());  // nothing else was asked
  }

  // Another program holds the chosen port: the lamp is red, the reason is told beside it, and
  // the link opens the port as soon as that program ended.
  void aPortInUseIsToldAndTakenOnceFree() {
    module_ = std::make_unique<ModuleSim>(Module(0x0201));
    pty_ = std::make_unique<PtyModule>(*module_);
    const QString path = QString::fromStdString(pty_->path());
    // The port is taken before the window exists, so the link's very first attempt to open it
    // already fails.
    PortHolder holder(path);
    QVERIFY(holder.held());
    form_ = std::make_unique<TMainForm>();
    form_->show();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    choosePort(path);
    QCOMPARE(lampState(), 1);
    QCOMPARE(link().port_problem->text(), QStringLiteral("port %1 is in use").arg(path));
    QVERIFY(!link().Transfer1->isEnabled());
    // The port is not chosen again after the release; the link has to keep trying on its own.
    holder.Release();
    QTRY_COMPARE_WITH_TIMEOUT(lampState(), 2, kWaitMs);
    QVERIFY(link().port_problem->text().isEmpty());
    QVERIFY(link().Transfer1->isEnabled());
  }

  void searchFindsTheUnitAndADoubleClickSelectsIt() {
    start(Module(0x0401, 1));
    UdpModule udp(*module_);
    QVERIFY(udp.ok());
    const uint16_t port = udp.port();
    // The options are changed inside a job, on the thread that uses them, and the wait below makes
    // sure they apply before the search starts. The loopback broadcast address and the simulator's
    // own port keep the search on this machine.
    link().worker().Post([port](Link& l) {
      l.options().broadcast_address = {127, 255, 255, 255};
      l.options().module_port = port;
    });
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    bool listed = false;
    TEtherDevForm* f = link().ether_form;
    when([f] { return f->isVisible() && f->cxMCListBox1->topLevelItemCount() == 1; },
         [&, f] {
           QTreeWidgetItem* item = f->cxMCListBox1->topLevelItem(0);
           listed = item->text(0) == QStringLiteral("ETH1") &&
                    item->text(1) == QStringLiteral("sim") &&
                    item->text(2) == QStringLiteral("127.0.0.1") &&
                    item->text(3) == QStringLiteral("02:54:41:52:4e:01") && f->OkBtn->isEnabled();
           emit f->cxMCListBox1->itemDoubleClicked(item, 0);
         });
    link().SearchEther->trigger();
    QVERIFY(listed);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QVERIFY(link().worker().snapshot().eth_selected);
    QTRY_COMPARE(link().dxBarCombo1->currentText(), QStringLiteral("ETH1"));
    QVERIFY(link().Transfer1->isEnabled());
    QVERIFY(!link().CPUVersion1->isEnabled());  // serial only
  }

  void networkDialogReadsRefusesBadInputAndWrites() {
    start(Module(0x0401, 1));
    OptionBlock block{};
    std::copy(kFactoryMac.begin(), kFactoryMac.end(), block.begin());
    const uint8_t addr[] = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1, 0xC4, 0x3A};
    // The block begins with the MAC address. From byte 18 on come the IP address (18 to 21), two
    // more groups of four bytes (22 to 29) and the port, high byte first, in 30 and 31: 0xC43A is
    // 50234.
    std::copy(std::begin(addr), std::end(addr), block.begin() + 18);
    module_->SetOptionBlock(block);
    QStringList refused;
    TTrnConfigForm* f = link().config_form;
    const QString factory_warning =
        QStringLiteral("The Halvern default MAC address is still entered here. Please change!");
    // Acts only once the values read from the unit are in the fields and the warning about the
    // factory MAC address has been given; that warning is thus the first box recorded.
    when(
        [&, f] {
          return f->isVisible() && f->cxTextEdit1->text() == QStringLiteral("192.168.001.010") &&
                 boxTexts().contains(factory_warning);
        },
        [&, f] {
          QVERIFY(!f->cxTextEdit5->isEnabled());
          f->cxTextEdit1->setText(QStringLiteral("192.168.1.300"));
          f->cxTextEdit4->setText(QStringLiteral("70000"));
          f->cxButton1Click();
          // Leaves out the factory warning at index 0. One click reports both bad fields: 300 is
          // more than a byte holds, and 70000 is above 65535.
          refused = boxTexts().mid(1);
          QTest::keyClick(f->cxTextEdit4, Qt::Key_X);  // the port field takes digits only
          QCOMPARE(f->cxTextEdit4->text(), QStringLiteral("70000"));
          f->cxTextEdit4->setText(QStringLiteral("50235"));
          f->cxTextEdit1->setText(QStringLiteral("192.168.001.020"));
          f->cxButton1Click();
        });
    link().TrnConfig->trigger();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QCOMPARE(refused, (QStringList{QStringLiteral("IP-Addressis not valid"),
                                   QStringLiteral("Bootloader Port is not valid")}));
    const auto written = module_->option_block();
    // Byte 21 is the last part of the IP address, so it went from 10 to 20; the port went from
    // 50234 to 50235.
    QCOMPARE(written[21], uint8_t(20));
    QCOMPARE((written[30] << 8) | written[31], 50235);
  }

  void configurationIsRefusedForAnEightBitUnit() {
    start(Module(0x0201));
    trigger(link().TrnConfig);
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("Configuration not possible with this Unit")});
  }

  void terminalTalksOnItsOwnPortAndGivesTheLinksPortBack() {
    start(Module(0x0201));
    const QString path = QString::fromStdString(pty_->path());
    TTerminalForm* t = link().terminal_form;
    t->show();
    link().OpenTerminalPort(path, 115200);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QVERIFY(t->port().isOpen());
    QCOMPARE(lampState(), 0);  // the link gave way
    pty_->Inject("from the program\r");
    QTRY_VERIFY(t->AdTerminal1->toPlainText().contains(QStringLiteral("from the program")));
    // Edit2 takes decimal character codes and Edit1 shows them as text: 71, 80, 48 and 49 are "G",
    // "P", "0" and "1".
    t->Edit2->setText(QStringLiteral("71 80 48 49"));
    QCOMPARE(t->Edit1->text(), QStringLiteral("GP01"));
    t->CheckBox1->setChecked(true);
    t->LMDButton1Click();
    QTRY_VERIFY(!module_->Commands().empty());
    QCOMPARE(module_->Commands().back(), std::string("GP01"));
    QVERIFY(t->Edit1->text().isEmpty());
    QVERIFY(!t->CheckBox1->isChecked());
    // Closing the terminal is all the test does to give the port back; the link then reopens it
    // unasked and the lamp returns to 2.
    t->close();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QTRY_COMPARE(lampState(), 2);
  }

  void serialTestWindowSendsThroughTheLink() {
    start(Module(0x0201));
    TTransferForm* f = link().transfer_form;
    f->LMDEdit1->setText(QStringLiteral("GP00"));
    f->LMDButton1Click();
    // The window sends nothing while the link is busy, its own line included.
    QVERIFY_LINK_IDLE(link().worker(), 5000);
    // The number goes out as two hexadecimal digits: 10 becomes "0A", which gives "GP0A" in the
    // list below.
    f->LMDMaskEdit1->setValue(10);
    f->LMDButton3Click();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QCOMPARE(module_->Commands(), (std::vector<std::string>{"GP00", "GP0A"}));
  }

  void progressBarColoursAndTexts() {
    LinkProgressBar bar;
    // Without a text of its own the bar shows the percentage; a given text replaces it. The first
    // field shows or hides the bar.
    bar.apply({true, 40, {}, ProgressColour::Green});
    QVERIFY(!bar.isHidden());
    QCOMPARE(bar.text(), QStringLiteral("40%"));
    QCOMPARE(bar.palette().color(QPalette::Highlight), QColor(0x28, 0xD3, 0x00));
    bar.apply({true, 40, "Repeat #1 at 40%", ProgressColour::Yellow});
    QVERIFY(bar.text().startsWith(QStringLiteral("Repeat #1 at 40%")));
    QCOMPARE(bar.palette().color(QPalette::Highlight), QColor(0xFF, 0xFF, 0x00));
    bar.apply({true, 40, {}, ProgressColour::Red});
    QCOMPARE(bar.palette().color(QPalette::Highlight), QColor(0xFF, 0x00, 0x00));
    bar.apply({false, 0, {}, ProgressColour::Green});
    QVERIFY(bar.isHidden());
  }
};

// Supplies main() with a QApplication. The .moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(MainFormLinkTest)
#include "main_form_link_test.moc"
