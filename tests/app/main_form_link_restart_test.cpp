// The link after the environment was quit and started again, against the module simulator over
// its pseudo-terminal (reached through a symlink that goes when the unit is unplugged or
// re-enumerates, and comes back to a new device): the port stored at the last run is opened and
// watched like a typed one, also when it is picked again from the list; the lamp follows it,
// a 32-bit unit that re-enumerates takes a transfer and starts, Search Unit tries it, the
// Terminal page lists it, and a terminal that loses it names it in the interface's language.
#include <QAbstractItemView>
#include <QFileInfo>
#include <QSignalSpy>

#include "link_window_fixture.hpp"
#include "main_form_options.hpp"
#include "opt_ide_form.hpp"
#include "program_transfer.hpp"
#include "terminal_form.hpp"

using namespace tarn::link;
using namespace tarn::sim;
using namespace linktest;

class MainFormLinkRestartTest : public LinkWindowTest {
  Q_OBJECT

 private:
  // Quits the environment (its settings are kept) and starts it again on the same settings.
  void restart() {
    QVERIFY(form_->close());
    form_.reset();
    form_ = std::make_unique<TMainForm>();
    form_->show();
    form_->program_folder = dir_.path() + QStringLiteral("/");
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    setTimeScale(kTimeScale);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
  }
  QString usbPath() const { return QString::fromStdString(pty_->path()); }
  // Picks entry `index` of the interface combo from its open list, with the keyboard.
  void pick(int index) {
    QComboBox* combo = link().dxBarCombo1;
    QVERIFY(index < combo->count());
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
  }
  bool transfer() {
    QSignalSpy done(&link(), &LinkController::transferFinished);
    link().Transfer1->trigger();
    return link().worker().WaitIdle(60000) && done.count() == 1 && done.at(0).at(0).toBool();
  }

 private slots:
  void init() { initLink(); }
  void cleanup() { cleanupLink(); }

  // Start on a 32-bit unit in its bootloader: "GO" makes its port go and come back.
  void startOfAReenumeratingUnitAfterARestart() {
    start(Module(0x0401, 0), true);
    restart();
    QCOMPARE(link().dxBarCombo1->currentText(), usbPath());
    QCOMPARE(lampState(), 2);
    form_->not_transferred = false;
    module_->ClearCommands();
    trigger(link().Start1, 30000);
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QVERIFY(module_->reenumerations() >= 1);
    QCOMPARE(module_->Commands().back(), std::string("GO 00 00"));
    QCOMPARE(module_->run_state(), std::string("running"));
    QCOMPARE(lampState(), 2);
  }

  void restoredPortFollowsUnplugAndTakesATransferAndAStart() {
    start(Module(0x0401, 1), true);
    restart();
    QCOMPARE(lampState(), 2);
    pty_->Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(lampState(), 1, kWaitMs);
    QVERIFY(!link().Transfer1->isEnabled());
    pty_->Replug();
    QTRY_COMPARE_WITH_TIMEOUT(lampState(), 2, kWaitMs);

    // Another interpreter: the unit goes to its bootloader and back, re-enumerating each time.
    openProject(ORSKA);
    const QByteArray bc = Bytecode(ORSKA, 3 * 512, 0x1234, 700);
    WriteFile(dir_.filePath(QStringLiteral("Interpreter/interp_orska.bin")), OrskaImage(0x1234, 3));
    WriteFile(dir_.filePath(QStringLiteral("prog.bc")), bc);
    form_->not_transferred = true;
    const int switches = module_->reenumerations();
    QVERIFY(transfer());
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QVERIFY(module_->reenumerations() >= switches + 2);
    QCOMPARE(module_->interpreter_id(), uint16_t(0x1234));
    QCOMPARE(module_->FlashImage(512, bc.size()), Bytes(bc));
    QCOMPARE(lampState(), 2);

    trigger(link().Start1, 30000);
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QCOMPARE(module_->Commands().back(), std::string("GO 00 00"));
    QCOMPARE(module_->run_state(), std::string("running"));
  }

  // Picked again from the list after a restart, the port is watched; switched to "OFF", it is
  // still listed, searched and offered for the terminal.
  void restoredPortPickedAgainIsWatchedSearchedAndOffered() {
    start(Module(0x0201), true);
    restart();
    const int usb = link().dxBarCombo1->findText(usbPath());
    QVERIFY(usb > 0);
    pick(0);
    QCOMPARE(lampState(), 0);
    QCOMPARE(link().dxBarCombo1->currentText(), QStringLiteral("OFF"));
    pick(usb);
    QCOMPARE(lampState(), 2);
    QCOMPARE(link().dxBarCombo1->currentText(), usbPath());
    pty_->Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(lampState(), 1, kWaitMs);
    pty_->Replug();
    QTRY_COMPARE_WITH_TIMEOUT(lampState(), 2, kWaitMs);

    pick(0);
    QCOMPARE(lampState(), 0);
    trigger(link().SearchCOM, 30000);
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("Tarnis Hardware found")});
    QCOMPARE(link().dxBarCombo1->currentText(), usbPath());
    QCOMPARE(lampState(), 2);

    // The Terminal page of the options offers the link's ports.
    auto* options = form_->findChild<OptionsController*>();
    QVERIFY(options);
    QStringList offered;
    when([options] { return options->form()->isVisible(); },
         [options, &offered] {
           QComboBox* ports = options->form()->TermPort;
           for (int i = 0; i < ports->count(); ++i) offered << ports->itemText(i);
           options->form()->reject();
         });
    options->IDEOptions1->trigger();
    QVERIFY2(offered.contains(usbPath()), qPrintable(offered.join(QLatin1Char(','))));
  }

  // The lamp follows the port while a job's box waits: a 32-bit unit whose port does not come
  // back after "GO" (something else took its path) turns it red before the box shows.
  void lampTurnsRedBeforeTheNoCommunicationBox() {
    start(Module(0x0401, 0), true);
    setTimeScale(1.0);  // the wait for the port runs out in any case
    const QString usb = usbPath();
    int lamp_at_box = -1;
    boxes_.reset();  // one answer at a time
    boxes_ =
        std::make_unique<ScopedMessageBoxAnswer>([this, &lamp_at_box](const MessageBoxRequest&) {
          lamp_at_box = lampState();
          return int(mrOk);
        });
    when([usb] { return !QFileInfo::exists(usb); }, [usb] { QDir().mkdir(usb); });
    form_->not_transferred = false;
    trigger(link().Start1, 30000);
    QDir().rmdir(usb);
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("ORSKA - no Communication")});
    QCOMPARE(lamp_at_box, 1);
  }

  // The terminal's port goes away: one box, naming the port, in the interface's language.
  void terminalThatLosesItsPortNamesIt_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << kLangEnglish << "The connection to port %1 was lost";
    QTest::newRow("German") << kLangGerman
                            << "Die Verbindung zur Schnittstelle %1 ist unterbrochen";
  }
  void terminalThatLosesItsPortNamesIt() {
    QFETCH(int, language);
    QFETCH(QString, text);
    start(Module(0x0201), true);
    LangDispatcher::instance().setActiveLanguage(language);
    link().OpenTerminalPort(usbPath(), 115200);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QTRY_VERIFY(link().terminal_form->port().isOpen());
    pty_->Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(boxTexts().size(), 1, kWaitMs);
    QCOMPARE(boxTexts().front(), text.arg(usbPath()));
    QVERIFY(!link().terminal_form->port().isOpen());
  }
};

QTEST_MAIN(MainFormLinkRestartTest)
#include "main_form_link_restart_test.moc"
