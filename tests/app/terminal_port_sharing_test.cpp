// The terminal window and the link on one module: the link lends its port to the terminal (also
// when the two name the device differently, a symlink and its target) and takes it back when the
// terminal closes; the serial test window says that the port is lent; a module unplugged during
// a terminal session is opened again when it is plugged back in, and Send while it is away says
// that nothing was sent. Real keys and clicks against the module simulator's pseudo-terminal,
// reached through a symlink that it removes when unplugged and makes again when plugged in.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "link_window_fixture.hpp"
#include "main_form_options.hpp"
#include "main_form_shell.hpp"
#include "terminal_form.hpp"
#include "terminal_view.hpp"
#include "transfer_form.hpp"

using namespace tarn::sim;
using namespace linktest;

class TerminalPortSharingTest : public LinkWindowTest {
  Q_OBJECT

 private:
  TTerminalForm& terminal() { return *link().terminal_form; }
  // The symlink the link opened, and the pseudo-terminal it leads to.
  QString linkPort() const { return QString::fromStdString(pty_->path()); }
  QString devicePort() const { return QFileInfo(linkPort()).symLinkTarget(); }
  // The Terminal page's port, then the Module menu's Terminal: the link is asked to give way.
  void openTerminalOn(const QString& port) {
    auto* options = form_->findChild<OptionsController*>();
    options->form()->model().controls.term_port = port;
    options->form()->controlsToWidgets();
    box_answer_ = mrYes;
    trigger(link().Terminal1);
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY(boxTexts().at(0).startsWith(QStringLiteral("IDE and Terminal uses the same COM port")));
    QVERIFY(terminal().port().isOpen());
    QCOMPARE(lampState(), 0);
  }
  // Types `text` into the ASCII field, ticks "send C/R" and clicks Send.
  void typeAndSend(const QString& text) {
    terminal().activateWindow();
    QTest::keyClicks(terminal().Edit1, text);
    QTest::mouseClick(terminal().CheckBox1, Qt::LeftButton);
    QVERIFY(terminal().CheckBox1->isChecked());
    QTest::mouseClick(terminal().LMDButton1, Qt::LeftButton);
  }
  QString lostText() const {
    return QStringLiteral("The connection to port %1 was lost").arg(linkPort());
  }

 private slots:
  void init() { initLink(); }
  void cleanup() { cleanupLink(); }

  // Unplugged during a terminal session: the loss is told once. Plugged in again, the terminal
  // opens the port again and what is typed goes out; still away, Send says that nothing was
  // sent and keeps the text. Closing the terminal gives the link its port back.
  void unpluggedModuleDuringATerminalSession_data() {
    QTest::addColumn<bool>("replugged");
    QTest::newRow("plugged in again") << true;
    QTest::newRow("still away") << false;
  }
  void unpluggedModuleDuringATerminalSession() {
    QFETCH(bool, replugged);
    start(Module(0x0201, 1), true);
    openTerminalOn(linkPort());
    pty_->Unplug();
    QTRY_VERIFY(!terminal().port().isOpen());
    QTRY_COMPARE(boxTexts().size(), 2);
    QCOMPARE(boxTexts().at(1), lostText());
    if (replugged) {
      pty_->Replug();
      QTRY_VERIFY(terminal().port().isOpen());
    }
    typeAndSend(QStringLiteral("GP01"));
    if (replugged) {
      QTRY_COMPARE(module_->Commands(), std::vector<std::string>{"GP01"});
      QTRY_VERIFY(terminal().AdTerminal1->toPlainText().contains(QStringLiteral("OK1")));
      QCOMPARE(boxTexts().size(), 2);
      QCOMPARE(terminal().Edit1->text(), QString());
    } else {
      QTRY_COMPARE(boxTexts().size(), 3);
      QCOMPARE(
          boxTexts().at(2),
          QStringLiteral("The terminal's port %1 is closed: nothing was sent").arg(linkPort()));
      QCOMPARE(terminal().Edit1->text(), QStringLiteral("GP01"));
      QVERIFY(module_->Commands().empty());
      pty_->Replug();
    }
    terminal().close();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QTRY_VERIFY2(lampState() == 2, qPrintable(lampProblem()));
    QCOMPARE(boxTexts().size(), replugged ? 2 : 3);
  }

  // The terminal on the device's own name while the link uses the symlink: the link lends its
  // port all the same; the serial test window says so; closing the terminal gives it back.
  void oneDeviceUnderTwoNames() {
    start(Module(0x0201, 1), true);
    QVERIFY(!devicePort().isEmpty() && devicePort() != linkPort());
    openTerminalOn(devicePort());
    trigger(link().SerialTest);
    TTransferForm* serial_test = link().transfer_form;
    serial_test->activateWindow();
    QTest::keyClicks(serial_test->LMDEdit1, QStringLiteral("GP01"));
    QTest::mouseClick(serial_test->LMDButton1, Qt::LeftButton);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QCOMPARE(boxTexts().size(), 2);
    QCOMPARE(boxTexts().at(1),
             QStringLiteral("Port %1 is lent to the terminal: close the terminal window to use "
                            "it here")
                 .arg(linkPort()));
    QVERIFY(module_->Commands().empty());
    terminal().close();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QTRY_VERIFY2(lampState() == 2, qPrintable(lampProblem()));
    // The link has its port again: the line goes out.
    QTest::mouseClick(serial_test->LMDButton1, Qt::LeftButton);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QCOMPARE(module_->Commands(), std::vector<std::string>{"GP01"});
    QCOMPARE(boxTexts().size(), 2);
    serial_test->close();
  }
};

QTEST_MAIN(TerminalPortSharingTest)
#include "terminal_port_sharing_test.moc"
