// The link's windows and questions from the main window, with the real link worker and Qt
// adapters against the module simulator in this process: the PIN question, the reset of a
// re-enumerating 32-bit unit, the terminal on a port of its own when the far end goes away, the
// serial test window's upload, the network dialog refusing each bad field before anything is
// written and writing a new MAC address after its question, and the Ethernet search finding two
// units on one module port.
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>

#include "byte_utils.hpp"
#include "link_window_fixture.hpp"
#include "net_config.hpp"
#include "program_transfer.hpp"
#include "sim_network.hpp"
#include "terminal_form.hpp"
#include "transfer_form.hpp"
#include "trn_config_form.hpp"

using namespace tarn::link;
using namespace tarn::sim;
using namespace linktest;

class MainFormLinkWindowsTest : public LinkWindowTest {
  Q_OBJECT

 private:
  bool wasWritten(const char* prefix) const {
    for (const std::string& c : module_->Commands())
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // The network dialog, opened over the current link and filled from the module's block.
  TTrnConfigForm* openConfig() {
    TTrnConfigForm* f = link().config_form;
    f->FormShow();
    f->show();
    [&] { QVERIFY_LINK_IDLE(link().worker(), kWaitMs); }();
    return f;
  }

 private slots:
  void init() { initLink(); }
  void cleanup() { cleanupLink(); }

  // The PIN is asked until the module takes it: an empty entry and one of seven characters are
  // refused before anything is sent, a wrong PIN is told and asked again.
  void pinLoginAsksUntilTheModuleTakesThePin() {
    start(Module(0x0201, 1));
    module_->SetPin("12$$$$");
    QStringList entries{QString(), QStringLiteral("1234567"), QStringLiteral("99"),
                        QStringLiteral("12")};
    QStringList asked;
    WindowLinkUi::SetInputAnswer([&](const QString& caption, const QString& prompt) {
      asked << caption + QLatin1Char('/') + prompt;
      return std::optional<QString>(entries.takeFirst());
    });
    trigger(link().PINEnter1);
    QCOMPARE(asked.size(), 4);
    QCOMPARE(asked.front(), QStringLiteral("Password Protection/Entry"));
    QCOMPARE(boxTexts(), (QStringList{QStringLiteral("Input String was empty"),
                                      QStringLiteral("Password maximal 6 chars"),
                                      QStringLiteral("Password was wrong")}));
    QCOMPARE(module_->Commands(), (std::vector<std::string>{"GP01", "LP99$$$$", "LP12$$$$"}));

    // Cancelled: the flow ends without a message.
    module_->ClearCommands();
    WindowLinkUi::SetInputAnswer([](const QString&, const QString&) { return std::nullopt; });
    trigger(link().PINEnter1);
    QCOMPARE(boxTexts().size(), 3);
    QCOMPARE(module_->Commands(), std::vector<std::string>{"GP01"});
  }

  // The 32-bit unit goes to its bootloader and is reset; its USB port goes away each time and
  // the link follows it. Declined, nothing is sent; the program counts as not transferred
  // either way.
  void resetOfAReEnumeratingUnit_data() {
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
  }
  void resetOfAReEnumeratingUnit() {
    QFETCH(bool, confirmed);
    start(Module(0x0401, 1), true);
    form_->not_transferred = false;
    box_answer_ = confirmed ? mrYes : mrNo;
    trigger(link().ModuleReset1);
    QVERIFY(form_->not_transferred);
    const QString question =
        QStringLiteral("Module really reset? Program and PIN will be cleared.");
    if (!confirmed) {
      QCOMPARE(boxTexts(), QStringList{question});
      QVERIFY(module_->Commands().empty());
      return;
    }
    QCOMPARE(boxTexts(), (QStringList{question, QStringLiteral("Module has been reset")}));
    const std::vector<std::string> sent = module_->Commands();
    QVERIFY(std::find(sent.begin(), sent.end(), "GB") != sent.end());
    QCOMPARE(sent.back(), std::string("RD"));
    QCOMPARE(module_->mode(), 0);
    QTRY_COMPARE(lampState(), 2);
    QVERIFY(link().CPUVersion1->isEnabled());
  }

  // The terminal on a port of its own: the Integer field takes each digit run modulo 65536, and
  // a far end that goes away closes the port and is reported once.
  void terminalReportsAVanishedPortOnce() {
    start(Module(0x0201, 1));
    ModuleSim other_module(Module(0x0101, 1));
    PtyModule other(other_module);
    QVERIFY(other.ok());
    TTerminalForm* t = link().terminal_form;
    t->show();
    link().OpenTerminalPort(QString::fromStdString(other.path()), 115200);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QVERIFY(t->port().isOpen());
    QCOMPARE(lampState(), 2);  // another port: the link keeps its own
    t->Edit2->setText(QStringLiteral("65607 4294967376 -48 49"));
    QCOMPARE(t->Edit1->text(), QStringLiteral("GP01"));
    t->CheckBox1->setChecked(true);
    t->LMDButton1Click();
    QTRY_COMPARE(other_module.Commands(), std::vector<std::string>{"GP01"});
    QVERIFY(module_->Commands().empty());
    // Echo, value and status each end with CR alone: a terminal writes them over one another.
    QTRY_COMPARE(t->AdTerminal1->toPlainText(), QStringLiteral("OK11"));

    other.Unplug();
    QTRY_VERIFY(!t->port().isOpen());
    QTest::qWait(300);  // a port left open would report again and again
    QCOMPARE(boxTexts().size(), 1);
    QCOMPARE(lampState(), 2);
  }

  // The serial test window's upload through the link: the module confirms the length and the
  // byte sum over its flash; a file that cannot be sent is named, and nothing goes out.
  void serialTestUploadsAFile_data() {
    QTest::addColumn<QByteArray>("content");  // empty with `exists`: an empty file
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("message");  // %1 the path; empty: none
    QTest::newRow("three blocks") << Pattern(300, 4) << true << QString();
    QTest::newRow("missing") << QByteArray() << false << "cannot open File %1";
    QTest::newRow("empty") << QByteArray() << true << "File %1 is too small";
  }
  void serialTestUploadsAFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(QString, message);
    start(Module(0x0101, 0));
    const QString path = dir_.filePath("upload.bin");
    QFile::remove(path);
    if (exists) WriteFile(path, content);
    TTransferForm* f = link().transfer_form;
    f->LMDFileOpenEdit1->setText(path);
    f->LMDButton2Click();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    if (!message.isEmpty()) {
      QCOMPARE(boxTexts(), QStringList{message.arg(path)});
      QVERIFY(module_->Commands().empty());
      return;
    }
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QCOMPARE(module_->FlashBlockNumbers(128), (std::vector<int>{0, 1, 2}));
    QCOMPARE(module_->FlashImage(128, content.size()), Bytes(content));
    const uint16_t sum =
        ByteSum16(reinterpret_cast<const uint8_t*>(content.constData()), content.size());
    QCOMPARE(module_->Commands().back(), FormatText("CS%05x%04x", 300, sum));
  }

  // Each bad field is refused with its message and nothing is written; the dialog stays open.
  void networkDialogRefusesBadFields_data() {
    QTest::addColumn<int>("field");  // 1 IP, 2 netmask, 3 gateway, 4 port, 5 MAC, 7 memory
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString ip = QStringLiteral("IP-Addressis not valid");
    const QString port = QStringLiteral("Bootloader Port is not valid");
    const QString memory = QStringLiteral("Choose a Memory range from (4-40kb)");
    const QString mac = QStringLiteral("MACis not valid");
    QTest::newRow("address of three numbers") << 1 << "192.168.1" << ip;
    QTest::newRow("address of five numbers") << 1 << "192.168.1.2.3" << ip;
    QTest::newRow("address with a sign") << 1 << "192.168.+1.2" << ip;
    QTest::newRow("address with a blank") << 1 << "192.168.1.2 " << ip;
    QTest::newRow("netmask above 255")
        << 2 << "255.255.255.256" << QStringLiteral("Netmaskis not valid");
    QTest::newRow("gateway with a letter")
        << 3 << "10.0.0.x" << QStringLiteral("Gatewayis not valid");
    QTest::newRow("port 65536") << 4 << "65536" << port;
    QTest::newRow("memory 3") << 7 << "3" << memory;
    QTest::newRow("memory 41") << 7 << "41" << memory;
    QTest::newRow("MAC of five groups") << 5 << "02:54:41:52:4E" << mac;
    QTest::newRow("MAC all zero") << 5 << "00:00:00:00:00:00" << mac;
    QTest::newRow("broadcast MAC") << 5 << "FF:FF:FF:FF:FF:FF" << mac;
    QTest::newRow("multicast MAC") << 5 << "01:00:5E:00:00:01" << mac;
  }
  void networkDialogRefusesBadFields() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    start(Module(0x0401, 1));
    OptionBlock block{};
    const uint8_t fields[] = {10, 0, 0, 5, 255, 0, 0, 0, 10, 0, 0, 1, 0xC4, 0x3A};
    std::copy(std::begin(fields), std::end(fields), block.begin() + 18);
    block[48] = 8;
    block[5] = 0x42;  // not the factory MAC
    module_->SetOptionBlock(block);
    TTrnConfigForm* f = openConfig();
    QCOMPARE(f->cxTextEdit1->text(), QStringLiteral("010.000.000.005"));
    QLineEdit* edits[] = {f->cxTextEdit1, f->cxTextEdit2, f->cxTextEdit3, f->cxTextEdit4,
                          f->cxTextEdit5, f->cxTextEdit6, f->cxTextEdit7};
    if (field == 5) f->cxButton3->click();  // the MAC is unlocked first
    edits[field - 1]->setText(value);
    f->cxButton1->click();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QCOMPARE(boxTexts(), QStringList{message});
    QVERIFY(!wasWritten("WO"));
    QVERIFY(f->isVisible());
    QCOMPARE(module_->option_block(), block);
    f->reject();
  }

  // A fresh unit over the serial link (one whose USB port re-enumerates, and one on a plain
  // line): what the dialog read is written back unchanged with OK, its bootloader port 0
  // included; the unit restarts its interface and the link follows it without a message.
  void networkDialogWritesAFreshUnitBackAsRead_data() {
    QTest::addColumn<bool>("reenumerating");
    QTest::newRow("re-enumerating USB port") << true;
    QTest::newRow("plain serial line") << false;
  }
  void networkDialogWritesAFreshUnitBackAsRead() {
    QFETCH(bool, reenumerating);
    start(Module(0x0401, 1), reenumerating);
    const OptionBlock fresh = module_->option_block();
    QCOMPARE((fresh[30] << 8) | fresh[31], 0);
    const int restarts = module_->reenumerations();
    TTrnConfigForm* f = openConfig();
    QCOMPARE(f->cxTextEdit4->text(), QStringLiteral("0"));
    f->cxButton1->click();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QTRY_VERIFY(!f->isVisible());
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QVERIFY(wasWritten("WO0632"));
    OptionBlock expected = fresh;
    expected[48] = 4;  // a memory of 0 is shown, and so written, as 4
    QCOMPARE(module_->option_block(), expected);
    QCOMPARE(module_->reenumerations(), restarts + 1);
    QTRY_COMPARE(lampState(), 2);
    int id = 0;
    link().worker().Run([](Link& l) { return l.GetParam(1); }, [&](int v) { id = v; });
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QCOMPARE(id, 0x0401);
  }

  // Over Ethernet: the block and, after its question, the new MAC are written; the search list
  // is emptied since the unit must be searched again under its new address.
  void networkDialogWritesANewMacOverEthernet() {
    start(Module(0x0401, 1));
    UdpModule udp(*module_);
    QVERIFY(udp.ok());
    QCOMPARE(searchEthernet(udp.port(), 1).size(), 1);
    OptionBlock block{};
    std::copy(kFactoryMac.begin(), kFactoryMac.end(), block.begin());
    block[18] = 10;
    block[21] = 5;
    block[31] = 80;  // port 80
    module_->SetOptionBlock(block);
    module_->ClearCommands();
    TTrnConfigForm* f = openConfig();
    // The factory MAC is warned about once the dialog shows.
    QTRY_COMPARE(boxTexts(), QStringList{QStringLiteral(
                                 "The Halvern default MAC address is still entered here. "
                                 "Please change!")});
    QCOMPARE(f->cxTextEdit5->text(), QStringLiteral("02:54:41:52:4E:00"));
    QVERIFY(!f->cxTextEdit5->isEnabled());
    f->cxButton3->click();
    QVERIFY(f->cxTextEdit5->isEnabled());
    f->cxTextEdit5->setText(QStringLiteral("02:AB:CD:EF:01:23"));
    f->cxTextEdit6->setText(QStringLiteral("a-very-long-host-name"));
    f->cxButton1->click();
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    QTRY_VERIFY(!f->isVisible());
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(boxTexts().size(), 2);
    QCOMPARE(boxTexts().back(),
             QStringLiteral("Do you really want to change the MAC address? You need to re-search "
                            "the device!"));
    QVERIFY(wasWritten("WOfeef02abcdef0123"));
    const OptionBlock written = module_->option_block();
    QCOMPARE(written[1], uint8_t(0xAB));
    QCOMPARE(written[5], uint8_t(0x23));
    QCOMPARE(written[18], uint8_t(10));
    QCOMPARE(written[31], uint8_t(80));
    QCOMPARE(std::string(reinterpret_cast<const char*>(written.data() + 32)),
             std::string("a-very-long-hos"));
    QCOMPARE(link().ether_form->cxMCListBox1->topLevelItemCount(), 0);
  }

  // Two units answer the search on one port: they are listed as ETH1 and ETH2 (a new search
  // starts at ETH1 again); the one chosen by a double click gets the program, the other
  // nothing but the searches.
  void ethernetSearchFindsTwoUnitsAndTheChosenOneTakesTheProgram() {
    start(Module(0x0201, 1));
    SimNetwork net(2);
    QVERIFY(net.ok());
    auto line = [&](size_t i) {
      const TEthDevice& d = net.config(i).eth;
      return QStringLiteral("%1;%2.%3.%4.%5;%6")
          .arg(QString::fromLatin1(d.name.data()))
          .arg(d.ip[0])
          .arg(d.ip[1])
          .arg(d.ip[2])
          .arg(d.ip[3])
          .arg(QString::fromStdString(FormatMac(d.mac)).toLower());
    };
    QStringList lines = searchEthernet(net.port(), 2, -1);
    QCOMPARE(lines.size(), 2);
    lines = searchEthernet(net.port(), 2, 1);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("ETH1;")));
    QVERIFY(lines[1].startsWith(QStringLiteral("ETH2;")));
    // The replies may come in either order.
    QStringList units{lines[0].mid(5), lines[1].mid(5)};
    units.sort();
    QCOMPARE(units, (QStringList{line(0), line(1)}));
    const size_t chosen = lines[1].mid(5) == line(0) ? 0 : 1;
    QCOMPARE(link().dxBarCombo1->currentText(), QStringLiteral("ETH2"));
    QVERIFY(link().worker().snapshot().eth_selected);
    QCOMPARE(lampState(), 2);

    openProject(ORSKA);
    WriteFile(dir_.filePath("Interpreter/interp_orska.bin"), OrskaImage(0x4711, 2));
    const QByteArray bc = Bytecode(ORSKA, 2 * 512, 0x4711, 600);
    WriteFile(dir_.filePath("prog.bc"), bc);
    trigger(link().Transfer1, 30000);
    QCOMPARE(boxTexts().join(QLatin1Char('|')), QString());
    QVERIFY(!form_->not_transferred);
    QCOMPARE(net.module(chosen).FlashImage(512, bc.size()), Bytes(bc));
    QCOMPARE(net.module(1 - chosen).Commands(), (std::vector<std::string>{"SEARCH", "SEARCH"}));
    QVERIFY(module_->Commands().empty());  // nothing on the serial port
  }

  // A unit's line clicked and then OK clicked (or Enter pressed in the list) switches the link
  // to that unit, as a double click does; OK with no line selected keeps the serial port.
  void ethernetSearchOkTakesTheSelectedLine_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OK clicked") << QStringLiteral("ok");
    QTest::newRow("Enter in the list") << QStringLiteral("enter");
    QTest::newRow("OK, no line selected") << QStringLiteral("none");
  }
  void ethernetSearchOkTakesTheSelectedLine() {
    QFETCH(QString, how);
    start(Module(0x0201, 1));
    const QString serial = link().dxBarCombo1->currentText();
    SimNetwork net(2);
    QVERIFY(net.ok());
    const QStringList lines = searchEthernetThen(net.port(), 2, [how](TEtherDevForm* f) {
      QTreeWidget* list = f->cxMCListBox1;
      if (how != QLatin1String("none")) {
        const QRect row = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
      }
      if (how == QLatin1String("enter"))
        QTest::keyClick(list, Qt::Key_Return);
      else
        QTest::mouseClick(f->OkBtn, Qt::LeftButton);
    });
    QCOMPARE(lines.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!link().ether_form->isVisible(), 10000);
    QVERIFY_LINK_IDLE(link().worker(), 5000);
    if (how == QLatin1String("none")) {
      QCOMPARE(link().dxBarCombo1->currentText(), serial);
      QVERIFY(!link().worker().snapshot().eth_selected);
      return;
    }
    QCOMPARE(link().dxBarCombo1->currentText(), QStringLiteral("ETH2"));
    QVERIFY(link().worker().snapshot().eth_selected);
    QCOMPARE(lampState(), 2);
  }
};

QTEST_MAIN(MainFormLinkWindowsTest)
#include "main_form_link_windows_test.moc"
