// Screenshots of the link's windows, in German and English, against the module simulator: the
// progress bar during a transfer (writing and repeating a block), the terminal window, the
// serial test window, the network configuration, the Ethernet search list with two units, the
// task dialog of a model mismatch and the hardware information.
#include <QCheckBox>
#include <QFormLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QStatusBar>

#include "link_progress_bar.hpp"
#include "link_window_fixture.hpp"
#include "net_config.hpp"
#include "screenshot.hpp"
#include "sim_network.hpp"
#include "small_dialogs.hpp"
#include "terminal_form.hpp"
#include "terminal_view.hpp"
#include "transfer_form.hpp"
#include "trn_config_form.hpp"

using namespace tarn::link;
using namespace tarn::sim;
using namespace linktest;

// A screenshot slot is paired with a `_data` slot that calls languages(), so it runs once in
// German and once in English. begin() has to come first in a slot: it creates the window and sets
// the suffix that shoot() puts in the file name.
class LinkScreenshots : public LinkWindowTest {
  Q_OBJECT

 private:
  // Language part of the file name, "de" or "en"; networkConfiguration() also takes the expected
  // label text from it.
  QString suffix_;

  // QFETCH reads the current data row, so this works only inside a slot that has one. The window
  // is built in English, as initLink() left it, and switched afterwards, so the pictures also show
  // that a live window follows the language.
  void begin(ModuleConfig cfg) {
    QFETCH(int, language);
    QFETCH(QString, suffix);
    suffix_ = suffix;
    start(cfg);
    LangDispatcher::instance().setActiveLanguage(language);
    form_->resize(1100, 680);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
  }
  // The pause runs the event loop so that pending layout and paint events are handled before the
  // grab. "progress" in the German row is saved as link_progress_de.
  void shoot(QWidget& w, const char* name) {
    QTest::qWait(50);
    saveScreenshot(w, QStringLiteral("link_%1_%2").arg(QLatin1String(name), suffix_));
  }
  // A transfer of the project to the simulated VIRNA unit (1000 bytes of interpreter, a long
  // program), as the window's Transfer action starts it.
  void transferProject() {
    openProject(2);
    WriteFile(dir_.filePath("Interpreter/interp_virna.bin"), Pattern(1000, 1));
    // The header's interpreter length, 1000, equals the size of the file written above, and chip 2
    // equals the project's. The file has 80 + 6000 = 6080 bytes, enough to still be under way at
    // block 12.
    WriteFile(dir_.filePath("prog.bc"), Bytecode(2, 1000, 0, 6000));
    link().Transfer1->trigger();
  }

  // The column names and types must match the QFETCH calls in begin().
  static void languages() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("german") << kLangGerman << "de";
    QTest::newRow("english") << kLangEnglish << "en";
  }

 private slots:
  void init() { initLink(); }
  void cleanup() {
    // The active language is shared by the whole process, so a German row must not leave it set
    // for what follows.
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    cleanupLink();
  }

  void progressBarDuringATransfer_data() { languages(); }
  void progressBarDuringATransfer() {
    begin(Module(0x0201, 1));
    // Block 12 is slow to be written: the bar stands above 40% meanwhile.
    module_->AddFault({SerialFaultKind::Delay, "WF000c", 1, 1500, "", {}, ""});
    transferProject();
    // The delayed reply holds the bar for 1500 ms, which leaves room for the 50 ms pause in
    // shoot() and the grab.
    QTRY_VERIFY_WITH_TIMEOUT(
        link().cxProgressBar1->isVisible() && link().cxProgressBar1->value() >= 40, kWaitMs);
    shoot(*form_, "progress");
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QVERIFY(!form_->not_transferred);
  }

  void progressBarRepeatingABlock_data() { languages(); }
  void progressBarRepeatingABlock() {
    begin(Module(0x0201, 1));
    // Block 12 is refused once, then its repeat is slow: the bar is yellow with its repeat text.
    module_->AddFault({SerialFaultKind::ErrorTail, "WF000c", 1, 0, "??", {}, ""});
    // Both faults name the same block, so their order counts: the first meets the original write,
    // the second its repeat.
    module_->AddFault({SerialFaultKind::Delay, "WF000c", 1, 1500, "", {}, ""});
    transferProject();
    QTRY_VERIFY_WITH_TIMEOUT(link().cxProgressBar1->isVisible() &&
                                 link().cxProgressBar1->text().contains(QLatin1String("#0")),
                             kWaitMs);
    QCOMPARE(link().cxProgressBar1->palette().color(QPalette::Highlight), QColor(0xFF, 0xFF, 0));
    shoot(*form_, "progress_repeat");
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QVERIFY(!form_->not_transferred);
  }

  void terminalWindow_data() { languages(); }
  void terminalWindow() {
    begin(Module(0x0201, 1));
    // A second simulator with its own pseudo-terminal plays the program, apart from the module on
    // the link's port. `line` refers to `program` and so must be declared after it.
    ModuleSim program(Module(0x0101, 1));
    PtyModule line(program);
    QVERIFY(line.ok());
    TTerminalForm* t = link().terminal_form;
    t->resize(t->sizeHint());  // all 45 rows in view
    t->show();
    link().OpenTerminalPort(QString::fromStdString(line.path()), 115200);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    // What a program prints: a banner on a cleared screen, a progress line rewritten in place
    // block by block, colours, a value corrected with backspaces, more lines than fit.
    line.Inject("\x1b[2J\x1b[H\x1b[1mTarnis Pro terminal\x1b[0m\r\nLogging 40 samples\r\n");
    for (int percent = 0; percent <= 100; percent += 20) {
      const int bar = percent / 10;
      // The carriage return goes back to column 0 and the text never gets shorter, so nothing of
      // the previous step remains. 60 percent gives six '#', four blanks and "60%".
      line.Inject("\r[" + std::string(bar, '#') + std::string(10 - bar, ' ') + "] " +
                  std::to_string(percent) + "%");
      QTest::qWait(20);
    }
    line.Inject(" \x1b[32mdone\x1b[0m\r\n");
    // "C" stands in a literal of its own because a hex escape takes in all hex digits that follow,
    // and C is one.
    for (int i = 1; i <= 40; ++i)
      line.Inject("sample " + std::to_string(i) + ": " + std::to_string(180 + i % 7) + " \xb0" +
                  "C\r\n");
    // The backspace puts the cursor back on the 4, and "42" overwrites it, giving "count = 42".
    // With this the program has printed 46 lines for 45 rows, so the screen scrolls by one.
    line.Inject(
        "\x1b[31mlimit 185 \xb0"
        "C exceeded 11 times\x1b[0m\r\ncount = 4\b42\r\n> ");
    // The prompt is printed last, so once it is there all earlier output has arrived too. Its
    // trailing blank is not part of the plain text.
    QTRY_VERIFY(t->AdTerminal1->toPlainText().endsWith(QLatin1String("count = 42\n>")));
    QVERIFY(t->AdTerminal1->toPlainText().contains(QLatin1String("[##########] 100% done")));
    QCOMPARE(t->AdTerminal1->screen().rows(), TTerminalForm::kRows);
    QCOMPARE(t->AdTerminal1->visibleRows(), TTerminalForm::kRows);
    t->Edit1->setText(QStringLiteral("Hi!"));
    t->CheckBox1->setChecked(true);
    shoot(*t, "terminal");
    t->close();
  }

  void serialTestWindow_data() { languages(); }
  void serialTestWindow() {
    begin(Module(0x0201, 1));
    TTransferForm* f = link().transfer_form;
    f->LMDEdit1->setText(QStringLiteral("GP00"));
    f->LMDFileOpenEdit1->setText(dir_.filePath("upload.bin"));
    f->LMDMaskEdit1->setValue(10);
    f->show();
    shoot(*f, "serial_test");
    f->close();
  }

  void networkConfiguration_data() { languages(); }
  void networkConfiguration() {
    begin(Module(0x0401, 1));
    // Zeroed first, so bytes not set below are 0.
    OptionBlock block{};
    const uint8_t mac[] = {0x02, 0x54, 0x41, 0x52, 0x4E, 0x17};
    std::copy(std::begin(mac), std::end(mac), block.begin());
    const uint8_t net[] = {192, 168, 1, 40, 255, 255, 255, 0, 192, 168, 1, 1, 0xC4, 0x3A};
    // The 14 bytes fill offsets 18 to 31, right up to the host name at 32.
    std::copy(std::begin(net), std::end(net), block.begin() + 18);
    const char host[] = "orska-lab";
    // The array's closing zero is copied too: 10 bytes, offsets 32 to 41, clear of byte 48.
    std::copy(std::begin(host), std::end(host), block.begin() + 32);
    block[48] = 16;
    block[6] = 0x09;  // Ethernet support, autostart disabled
    module_->SetOptionBlock(block);
    TTrnConfigForm* f = link().config_form;
    f->resize(640, 300);
    f->FormShow();
    f->show();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QCOMPARE(f->cxTextEdit6->text(), QStringLiteral("orska-lab"));
    // Every field is named.
    auto* form = qobject_cast<QFormLayout*>(f->cxTextEdit1->parentWidget()->layout());
    QVERIFY(form);
    auto* ip_label = qobject_cast<QLabel*>(form->labelForField(f->cxTextEdit1));
    QVERIFY(ip_label);
    QCOMPARE(ip_label->text(), suffix_ == QLatin1String("de") ? QStringLiteral("IP-Adresse")
                                                              : QStringLiteral("IP-address"));
    shoot(*f, "net_config");
    f->reject();
  }

  void ethernetSearchList_data() { languages(); }
  void ethernetSearchList() {
    begin(Module(0x0201, 1));
    SimNetwork net(2);
    QVERIFY(net.ok());
    const uint16_t port = net.port();
    // The options are changed on the worker's thread, before the dialog is shown and searches.
    // `port` is captured by value because the job may run after this statement.
    link().worker().Post([port](Link& l) {
      l.options().broadcast_address = {127, 255, 255, 255};
      l.options().module_port = port;
    });
    TEtherDevForm* f = link().ether_form;
    f->resize(560, 300);
    f->show();
    QTRY_COMPARE(f->cxMCListBox1->topLevelItemCount(), 2);
    f->cxMCListBox1->setCurrentItem(f->cxMCListBox1->topLevelItem(1));
    shoot(*f, "ether_search");
    f->reject();
  }

  void modelMismatchTaskDialog_data() { languages(); }
  void modelMismatchTaskDialog() {
    begin(Module(0x0301, 1));
    openProject(2);
    WriteFile(dir_.filePath("prog.bc"), Bytecode(2, 1000));
    bool shown = false;
    // Armed before the trigger, since the modal dialog runs its own event loop and the polling
    // timer must already be ticking to answer it.
    when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
         [&] {
           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
           shown = box->text().contains(QLatin1String("VIRNANET"));
           shoot(*box, "cpu_mismatch");
           box->reject();
         });
    link().Transfer1->trigger();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QTRY_VERIFY(shown);
    QCOMPARE(form_->prj_chip, 2);  // not adapted
    // start() cleared the list, so this is all the transfer sent: after the refused dialog no
    // block was written.
    QCOMPARE(module_->Commands(), std::vector<std::string>{"GP01"});
  }

  void hardwareInformation_data() { languages(); }
  void hardwareInformation() {
    begin(Module(0x0201, 1));
    bool shown = false;
    when([] { return qobject_cast<TVersionForm*>(QApplication::activeModalWidget()) != nullptr; },
         [&] {
           auto* dialog = qobject_cast<TVersionForm*>(QApplication::activeModalWidget());
           shown = true;
           shoot(*dialog, "hardware_info");
           dialog->accept();
         });
    link().CPUVersion1->trigger();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    // Stays false if the dialog never came up, as when() then gives up without running its step.
    QVERIFY(shown);
  }
};

QTEST_MAIN(LinkScreenshots)
#include "link_screenshots.moc"
