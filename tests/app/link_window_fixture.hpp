#pragma once
// What the main window's link tests share: a main window whose link reaches the module
// simulator in this process over its pseudo-terminal (typed into the interface combo) or over
// loopback UDP (found by the Ethernet search), the files a transfer reads, and answers for the
// boxes, task dialogs, file dialogs and input queries.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "ether_dev_form.hpp"
#include "file_dialogs.hpp"
#include "main_form.hpp"
#include "main_form_link.hpp"
#include "message_box.hpp"
#include "module_sim.hpp"
#include "sim_transports.hpp"
#include "window_link_ui.hpp"

// Waits until the link's worker is idle; a failure says which jobs waited and what the link's
// thread was doing.
#define QVERIFY_LINK_IDLE(worker, timeout_ms) \
  QVERIFY2((worker).WaitIdle(timeout_ms), (worker).DescribeState().c_str())

namespace linktest {

inline QByteArray Pattern(int n, int seed) {
  QByteArray b(n, '\0');
  for (int i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return b;
}

// A byte code with its 80-byte header (chip, interpreter length and id), then `body` bytes.
inline QByteArray Bytecode(int chip, uint32_t ip_len, uint16_t ip_id = 0, int body = 300) {
  QByteArray bc = Pattern(80 + body, 3);
  bc[3] = static_cast<char>(chip);
  for (int i = 0; i < 4; ++i) bc[8 + i] = static_cast<char>(ip_len >> (8 * i));
  bc[78] = static_cast<char>(ip_id & 0xFF);
  bc[79] = static_cast<char>(ip_id >> 8);
  return bc;
}

// A 32-bit interpreter file: its id, then whole 532-byte blocks.
inline QByteArray OrskaImage(uint16_t id, int blocks) {
  QByteArray img = Pattern(2 + 532 * blocks, 5);
  img[0] = static_cast<char>(id & 0xFF);
  img[1] = static_cast<char>(id >> 8);
  return img;
}

inline std::vector<uint8_t> Bytes(const QByteArray& b) {
  return {b.begin(), b.end()};
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

inline tarn::sim::ModuleConfig Module(int id, int mode = 1) {
  tarn::sim::ModuleConfig c;
  c.hardware_id = id;
  c.eth.hardware_id = static_cast<uint16_t>(id);
  c.mode = mode;
  return c;
}

// The base of a test class: call initLink() from its init() and cleanupLink() from its
// cleanup(); `dir_` is the program folder (with "Interpreter/").
class LinkWindowTest : public QObject {
 protected:
  QTemporaryDir dir_;
  std::unique_ptr<tarn::sim::ModuleSim> module_;
  std::unique_ptr<tarn::sim::PtyModule> pty_;
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<ScopedMessageBoxAnswer> boxes_;
  int box_answer_ = mrYes;

  LinkController& link() { return *form_->link_controller; }

  void initLink() {
    ResetTestSettingsFolder();
    QDir().mkpath(dir_.filePath("Interpreter"));
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    box_answer_ = mrYes;
    boxes_ = std::make_unique<ScopedMessageBoxAnswer>(
        [this](const MessageBoxRequest&) { return box_answer_; });
    SetFileDialogAnswer({});
    SetTaskDialogAnswer({});
    WindowLinkUi::SetInputAnswer({});
  }
  void cleanupLink() {
    form_.reset();
    pty_.reset();
    module_.reset();
    boxes_.reset();
    SetFileDialogAnswer({});
    SetTaskDialogAnswer({});
    WindowLinkUi::SetInputAnswer({});
  }

  // A main window whose link uses the simulator's port, typed into the interface combo. A
  // re-enumerating unit is reached through a symlink that it removes and makes again when it
  // switches between bootloader and interpreter.
  void start(tarn::sim::ModuleConfig cfg, bool reenumerating = false) {
    module_ = std::make_unique<tarn::sim::ModuleSim>(cfg);
    if (reenumerating) {
      const QString usb = dir_.filePath(QStringLiteral("ttyTarnisUsb"));
      QFile::remove(usb);
      pty_ = std::make_unique<tarn::sim::PtyModule>(*module_, usb.toStdString());
    } else {
      pty_ = std::make_unique<tarn::sim::PtyModule>(*module_);
    }
    QVERIFY(pty_->ok());
    form_ = std::make_unique<TMainForm>();
    form_->show();
    form_->program_folder = dir_.path() + QStringLiteral("/");
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
    // The module's replies end every wait early; only a wait that runs out takes this longer.
    // A loaded machine (or a sanitizer build) then does not make a slow reply a silent module.
    setTimeScale(kTimeScale);
    choosePort(QString::fromStdString(pty_->path()));
    // The port's lock is named after the pseudo-terminal, whose number the system hands out
    // again as soon as it is free: another program on the machine that is just closing or trying
    // its own port of that number holds the name for a moment, and the link opens the port at
    // its next retry.
    QTRY_VERIFY2_WITH_TIMEOUT(lampState() == 2, qPrintable(lampProblem()), kWaitMs);
    module_->ClearCommands();
  }
  static constexpr double kTimeScale = 3.0;
  // Scales the link's time-outs and pauses.
  void setTimeScale(double scale) {
    link().worker().Post([scale](tarn::link::Link& l) { l.options().time_scale = scale; });
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);  // the link's actions are disabled meanwhile
  }
  void choosePort(const QString& path) {
    link().dxBarCombo1->setEditText(path);
    QTest::keyClick(link().dxBarCombo1->lineEdit(), Qt::Key_Return);
    QVERIFY_LINK_IDLE(link().worker(), kWaitMs);
  }
  // An open project `prog` in the program folder for chip `chip`.
  void openProject(int chip) {
    form_->prj_state = 1;
    form_->prj_chip = chip;
    form_->prj_folder = dir_.path() + QStringLiteral("/");
    form_->prj_name = QStringLiteral("prog");
  }
  int lampState() { return link().lamp->property("com_state").toInt(); }
  // The lamp and the reason shown beside it, for a failure's message.
  QString lampProblem() {
    return QStringLiteral("lamp %1: %2").arg(lampState()).arg(link().port_problem->text());
  }
  void trigger(QAction* a, int timeout_ms = kWaitMs) {
    QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    a->trigger();
    QVERIFY_LINK_IDLE(link().worker(), timeout_ms);
  }
  // Runs `step` on the window thread once `ready` holds: polled, so that it also works while a
  // modal dialog runs its own loop. When it never holds, the modal dialog is closed after
  // `timeout_ms` so that the test fails instead of hanging.
  void when(std::function<bool()> ready, std::function<void()> step, int timeout_ms = kWaitMs) {
    auto* t = new QTimer(this);
    t->setInterval(20);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    connect(t, &QTimer::timeout, this, [t, ready, step, since, timeout_ms] {
      if (!ready()) {
        if (since->elapsed() < timeout_ms) return;
        t->stop();
        t->deleteLater();
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
          modal->reject();
        return;
      }
      t->stop();
      t->deleteLater();
      step();
    });
    t->start();
  }
  QStringList boxTexts() const {
    QStringList t;
    for (const MessageBoxRequest& r : boxes_->requests()) t << r.text;
    return t;
  }
  // Commands the module got, the flash blocks left out.
  std::vector<std::string> commandsExceptBlocks() const {
    std::vector<std::string> r;
    for (const std::string& c : module_->Commands())
      if (c.rfind("WF", 0) != 0) r.push_back(c);
    return r;
  }

  // Points the link's datagrams at the simulated units on loopback, runs the Ethernet search
  // from the main window until `units` lines are listed, then takes them with OK (`pick` < 0)
  // or a double click on line `pick`. Returns the listed lines ("IF;Name;IP;MAC").
  QStringList searchEthernet(uint16_t port, int units, int pick = 0) {
    return searchEthernetThen(port, units, [pick](TEtherDevForm* f) {
      if (pick < 0)
        f->OkBtn->click();
      else
        emit f->cxMCListBox1->itemDoubleClicked(f->cxMCListBox1->topLevelItem(pick), 0);
    });
  }
  // The same search, ended by `take` on the dialog once the lines are listed.
  QStringList searchEthernetThen(uint16_t port, int units,
                                 std::function<void(TEtherDevForm*)> take) {
    link().worker().Post([port](tarn::link::Link& l) {
      l.options().broadcast_address = {127, 255, 255, 255};
      l.options().module_port = port;
    });
    [&] { QVERIFY_LINK_IDLE(link().worker(), kWaitMs); }();
    QStringList lines;
    TEtherDevForm* f = link().ether_form;
    when([f, units] { return f->isVisible() && f->cxMCListBox1->topLevelItemCount() >= units; },
         [&lines, f, take] {
           for (int i = 0; i < f->cxMCListBox1->topLevelItemCount(); ++i) {
             QStringList cols;
             for (int c = 0; c < 4; ++c) cols << f->cxMCListBox1->topLevelItem(i)->text(c);
             lines << cols.join(QLatin1Char(';'));
           }
           take(f);
         });
    link().SearchEther->trigger();
    [&] { QVERIFY_LINK_IDLE(link().worker(), kWaitMs); }();
    return lines;
  }
};

}  // namespace linktest
