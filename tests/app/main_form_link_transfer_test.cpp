// Transfers from the main window with the real link worker and Qt adapters, against the module
// simulator in this process: a program reaches a unit of each type over a pseudo-terminal (the
// 32-bit unit re-enumerating on every switch between bootloader and interpreter) and a 32-bit
// unit over loopback UDP, flash and checksums as the module holds them, and starts; every file
// the transfer refuses gets a message that names it, and nothing is sent.
#include <QMenu>
#include <QSignalSpy>

#include "byte_utils.hpp"
#include "link_progress_bar.hpp"
#include "link_window_fixture.hpp"
#include "program_transfer.hpp"
#include "transfer_form.hpp"

using namespace tarn::link;
using namespace tarn::sim;
using namespace linktest;

class MainFormLinkTransferTest : public LinkWindowTest {
  Q_OBJECT

 private:
  // Runs the transfer action and returns whether the program reached the module.
  bool transfer(QAction* action) {
    QSignalSpy done(&link(), &LinkController::transferFinished);
    action->trigger();
    if (!link().worker().WaitIdle(60000)) return false;
    if (done.count() != 1) return false;
    return done.at(0).at(0).toBool();
  }
  QString interpreterPath(int chip) const {
    return dir_.filePath(QStringLiteral("Interpreter/") +
                         QString::fromStdString(InterpreterFileName(chip)));
  }

 private slots:
  void init() { initLink(); }
  void cleanup() { cleanupLink(); }

  void programReachesEachUnitTypeAndStarts_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("mode");
    QTest::newRow("KALDO, interpreter running") << 0x0101 << 1;
    QTest::newRow("VIRNA, in its bootloader") << 0x0201 << 0;
    QTest::newRow("VIRNANET") << 0x0301 << 1;
    QTest::newRow("ORSKA, re-enumerating") << 0x0401 << 1;
  }
  void programReachesEachUnitTypeAndStarts() {
    QFETCH(int, id);
    QFETCH(int, mode);
    const int chip = id >> 8;
    const bool orska = chip == ORSKA;
    start(Module(id, mode), orska);
    openProject(chip);
    // The 32-bit unit holds another interpreter (the simulator's id is 0x4711): both go out.
    const QByteArray ip = orska ? OrskaImage(0x1234, 3) : Pattern(1000, chip);
    const QByteArray bc = orska ? Bytecode(chip, 3 * 512, 0x1234, 700) : Bytecode(chip, 1000);
    WriteFile(interpreterPath(chip), ip);
    WriteFile(dir_.filePath("prog.bc"), bc);
    form_->not_transferred = true;

    QVERIFY(transfer(link().Transfer1));
    QVERIFY(!form_->not_transferred);
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QVERIFY(link().cxProgressBar1->isHidden());
    QCOMPARE(lampState(), 2);
    const std::vector<std::string> sent = commandsExceptBlocks();
    if (orska) {
      QCOMPARE(module_->FlashImage(532, 3 * 532), Bytes(ip.mid(2)));
      QCOMPARE(module_->interpreter_id(), uint16_t(0x1234));
      QCOMPARE(module_->FlashImage(512, bc.size()), Bytes(bc));
      const uint16_t crc = Crc16Xmodem(reinterpret_cast<const uint8_t*>(bc.constData()), bc.size());
      QCOMPARE(module_->program_checksum(), crc);
      QCOMPARE(sent.back(), FormatText("CS%04x", crc));
      QVERIFY(module_->reenumerations() >= 2);  // to the bootloader and back
    } else {
      // The module accepts the checksum only when it matches the sum over its flash.
      const QByteArray all = ip + bc;
      QCOMPARE(module_->FlashImage(chip == 1 ? 128 : 256, all.size()), Bytes(all));
      const uint16_t sum = ByteSum16(reinterpret_cast<const uint8_t*>(all.constData()), all.size());
      QCOMPARE(sent.back(), FormatText("CS%05x%04x", static_cast<int>(all.size()), sum));
    }

    // An 8-bit unit waits in its bootloader after the transfer. Its interpreter is started
    // first, and its start line is let through: sent at once, the run command would meet that
    // line in its echo.
    if (!orska) {
      link().worker().Post([](Link& l) { l.StartInterpreter(true); });
      QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
      QTRY_VERIFY(form_->AdTerminal1->toPlainText().contains(QLatin1String("Interpreter started")));
    }
    // Started without a question: the program was transferred.
    trigger(link().Start1);
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QCOMPARE(module_->Commands().back(), std::string("GO 00 00"));
    QCOMPARE(module_->run_state(), std::string("running"));
  }

  // While the transfer owns the link, nothing else reaches the module: the Module menu's Serial
  // Test and Terminal entries and the debugger's start are disabled, and the open serial test
  // window's Send Line (button or Enter) sends nothing. Once the transfer ends they work again.
  void nothingElseReachesTheModuleDuringATransfer() {
    start(Module(0x0101, 1));
    openProject(KALDO);
    WriteFile(interpreterPath(KALDO), Pattern(1000, KALDO));
    WriteFile(dir_.filePath("prog.bc"), Bytecode(KALDO, 1000));
    TTransferForm* serial_test = link().transfer_form;
    serial_test->show();
    QVERIFY(QTest::qWaitForWindowExposed(serial_test));
    serial_test->LMDEdit1->setText(QStringLiteral("GP05"));
    QMenu* menu = link().module_menu;
    QSignalSpy finished(&link(), &LinkController::transferFinished);
    QSignalSpy serial_test_opened(link().SerialTest, &QAction::triggered);
    QSignalSpy terminal_opened(link().Terminal1, &QAction::triggered);

    link().Transfer1->trigger();
    // No event is processed between here and the wait below: the transfer's job runs on.
    QVERIFY(link().worker().busy());
    QTest::mouseClick(serial_test->LMDButton1, Qt::LeftButton);
    QTest::keyClick(serial_test->LMDEdit1, Qt::Key_Return);
    menu->popup(form_->mapToGlobal(QPoint(10, 10)));
    for (QAction* a : {link().SerialTest, link().Terminal1}) {
      QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    }
    menu->close();
    QVERIFY(!form_->findChild<QAction*>(QStringLiteral("Debug1"))->isEnabled());

    QVERIFY_LINK_IDLE(link().worker(), 60000);
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.at(0).at(0).toBool());
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QCOMPARE(serial_test_opened.count(), 0);
    QCOMPARE(terminal_opened.count(), 0);
    const std::vector<std::string> during = module_->Commands();
    QVERIFY(std::find(during.begin(), during.end(), "GP05") == during.end());

    // The link is free again: every entry works.
    for (QAction* a : {link().SerialTest, link().Terminal1})
      QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(serial_test->LMDButton1->isEnabled());
    module_->ClearCommands();
    QTest::mouseClick(serial_test->LMDButton1, Qt::LeftButton);
    QVERIFY_LINK_IDLE(link().worker(), 10000);
    QCOMPARE(module_->Commands(), std::vector<std::string>{"GP05"});
  }

  void thirtyTwoBitUnitOverUdpTakesTheByteCode() {
    start(Module(0x0401, 1));
    UdpModule udp(*module_);
    QVERIFY(udp.ok());
    QCOMPARE(searchEthernet(udp.port(), 1).size(), 1);
    QVERIFY(link().worker().snapshot().eth_selected);
    openProject(ORSKA);
    // The unit holds this interpreter already: the byte code goes through its interpreter.
    WriteFile(interpreterPath(ORSKA), OrskaImage(0x4711, 2));
    const QByteArray bc = Bytecode(ORSKA, 2 * 512, 0x4711, 900);
    WriteFile(dir_.filePath("prog.bc"), bc);
    form_->not_transferred = true;
    module_->ClearCommands();

    QVERIFY(transfer(link().Transfer1));
    QVERIFY(!form_->not_transferred);
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    const uint16_t crc = Crc16Xmodem(reinterpret_cast<const uint8_t*>(bc.constData()), bc.size());
    QCOMPARE(module_->FlashImage(512, bc.size()), Bytes(bc));
    QCOMPARE(module_->program_checksum(), crc);
    QCOMPARE(commandsExceptBlocks().back(), FormatText("CS%04x", crc));
    // Starting and the module's other actions need the serial link.
    QVERIFY(!link().Start1->isEnabled());

    // The same program again: nothing is written, the note says so.
    module_->ClearCommands();
    form_->not_transferred = true;
    QVERIFY(transfer(link().Transfer1));
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("Program already transfered")});
    QCOMPARE(module_->Commands().size(), commandsExceptBlocks().size());
    QVERIFY(!form_->not_transferred);
  }

  // Over Ethernet a unit whose interpreter runs and differs from the project's: the switch to
  // its bootloader and the wait for it go over UDP, then the interpreter through the bootloader
  // and the byte code through the new interpreter; nothing goes to the serial port.
  void interpreterUpdateOverUdpGoesThroughTheBootloader() {
    start(Module(0x0401, 1));
    UdpModule udp(*module_);
    QVERIFY(udp.ok());
    QCOMPARE(searchEthernet(udp.port(), 1).size(), 1);
    setTimeScale(1.0);  // the unit's fixed 3 s restart pause, unscaled
    openProject(ORSKA);
    const QByteArray ip = OrskaImage(0x2222, 2);
    const QByteArray bc = Bytecode(ORSKA, 2 * 512, 0x2222, 600);
    WriteFile(interpreterPath(ORSKA), ip);
    WriteFile(dir_.filePath("prog.bc"), bc);
    form_->not_transferred = true;
    module_->ClearCommands();
    QVERIFY(transfer(link().Transfer1));
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QVERIFY(!form_->not_transferred);
    QCOMPARE(module_->interpreter_id(), uint16_t(0x2222));
    QCOMPARE(module_->FlashImage(532, 2 * 532), Bytes(ip.mid(2)));
    QCOMPARE(module_->FlashImage(512, bc.size()), Bytes(bc));
    QCOMPARE(module_->mode(), 1);
    const uint16_t crc = Crc16Xmodem(reinterpret_cast<const uint8_t*>(bc.constData()), bc.size());
    QCOMPARE(commandsExceptBlocks(), (std::vector<std::string>{"INFO", "GB", "CS004002222", "GO",
                                                               "INFO", FormatText("CS%04x", crc)}));
    QVERIFY(module_->RawFrames().empty());  // the serial port heard nothing
  }

  // Each file the transfer refuses: one message naming the problem (and the file), and nothing
  // but the unit's detection reaches the module. The file is chosen with "Transfer File" and no
  // project open.
  void refusedFilesGetAMessageAndNothingIsSent_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("bytecode");     // empty: no byte-code file
    QTest::addColumn<QByteArray>("interpreter");  // empty: no interpreter file
    QTest::addColumn<QString>("message");         // %1 the byte-code path, %2 the interpreter's
    const QByteArray orska_bc = Bytecode(ORSKA, 512, 0x1234);
    QTest::newRow("byte code under its header")
        << 0x0201 << Pattern(79, 2) << Pattern(1000, 1) << "Bytecode file %1 is too short";
    QTest::newRow("no byte-code file")
        << 0x0201 << QByteArray() << Pattern(1000, 1) << "Bytecode FIle %1 does not exist";
    QTest::newRow("no interpreter")
        << 0x0201 << Bytecode(2, 1000) << QByteArray() << "Interpreter Code %2 does not exist";
    QTest::newRow("interpreter of another length")
        << 0x0201 << Bytecode(2, 999) << Pattern(1000, 1)
        << "Program is compiled for another Interpreter version. Please re-compile.";
    QTest::newRow("32-bit image with a torn block")
        << 0x0401 << orska_bc << OrskaImage(0x1234, 1) + QByteArray(1, 'x')
        << "Interpreter Code %2 has an invalid length";
    QTest::newRow("32-bit image of its id alone") << 0x0401 << orska_bc << OrskaImage(0x1234, 0)
                                                  << "Interpreter Code %2 has an invalid length";
    QTest::newRow("32-bit interpreter of another id")
        << 0x0401 << orska_bc << OrskaImage(0x1235, 1)
        << "Program is compiled for another Interpreter version. Please re-compile.";
  }
  void refusedFilesGetAMessageAndNothingIsSent() {
    QFETCH(int, id);
    QFETCH(QByteArray, bytecode);
    QFETCH(QByteArray, interpreter);
    QFETCH(QString, message);
    start(Module(id, 1));
    const int chip = id >> 8;
    const QString bc_path = dir_.filePath("chosen.bc");
    QFile::remove(bc_path);
    QFile::remove(interpreterPath(chip));
    if (!bytecode.isEmpty()) WriteFile(bc_path, bytecode);
    if (!interpreter.isEmpty()) WriteFile(interpreterPath(chip), interpreter);
    SetFileDialogAnswer([&](const FileDialogRequest&) { return QStringList{bc_path}; });
    form_->not_transferred = true;

    QVERIFY(!transfer(link().Transfer2));
    message.replace(QStringLiteral("%1"), bc_path)
        .replace(QStringLiteral("%2"), interpreterPath(chip));
    QCOMPARE(boxTexts(), QStringList{message});
    QCOMPARE(module_->Commands(), std::vector<std::string>{"GP01"});
    QVERIFY(form_->not_transferred);
  }

  void aFailingFinalChecksumLeavesTheProgramNotTransferred() {
    start(Module(0x0201, 1));
    openProject(2);
    WriteFile(interpreterPath(2), Pattern(1000, 1));
    WriteFile(dir_.filePath("prog.bc"), Bytecode(2, 1000));
    module_->AddFault({SerialFaultKind::ErrorTail, "CS", 1, 0, "??", {}, ""});
    form_->not_transferred = true;
    QVERIFY(!transfer(link().Transfer1));
    QCOMPARE(boxTexts().size(), 1);  // the link's error
    QVERIFY(form_->not_transferred);
  }

  // "Transfer File" asks for a file also while a project is open, and the image sent is the one
  // of the chosen byte code's chip, not the project's.
  void transferFileTakesTheInterpreterOfTheByteCodesChip() {
    start(Module(0x0101, 1));
    openProject(2);
    const QByteArray kaldo = Pattern(700, 9);
    WriteFile(interpreterPath(1), kaldo);
    WriteFile(interpreterPath(2), Pattern(1000, 1));
    const QByteArray bc = Bytecode(1, 700);
    WriteFile(dir_.filePath("other.bc"), bc);
    int asked = 0;
    SetFileDialogAnswer([&](const FileDialogRequest&) {
      ++asked;
      return QStringList{dir_.filePath("other.bc")};
    });
    QVERIFY(transfer(link().Transfer2));
    QCOMPARE(asked, 1);
    QCOMPARE(module_->FlashImage(128, kaldo.size() + bc.size()), Bytes(kaldo + bc));
    QCOMPARE(form_->prj_chip, 2);
  }
};

QTEST_MAIN(MainFormLinkTransferTest)
#include "main_form_link_transfer_test.moc"
