/*
 * Builds a serial terminal window and runs its port. Arriving bytes go through received() to the
 * screen; typed keys and the Send button pass portReady(), which may reopen a lost port or show a
 * message, before write(). OpenPort() stores the line settings so that reopen(), the return
 * watch's callback, can use them again after portLost(), while ClosePort() ends the watch. The two
 * send fields rewrite each other under one shared flag.
 */
#include "terminal_form.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "active_language.hpp"
#include "lang_table.hpp"
#include "link_language.hpp"
#include "link_texts.hpp"
#include "message_box.hpp"
#include "qt_serial_port.hpp"
#include "terminal_fields.hpp"
#include "terminal_view.hpp"
#include "trs_widget_saver.hpp"

TTerminalForm::TTerminalForm(QWidget* parent, TrsStorage* settings) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("TerminalForm"));
  setWindowTitle(QStringLiteral("Terminal"));
  setMinimumSize(320, 200);
  setMaximumSize(766, 808);
  AdTerminal1 = new tarn::terminal::TerminalView(
      kRows, tarn::terminal::TerminalScreen::kDefaultColumns, kScrollBack, this);
  AdTerminal1->setObjectName(QStringLiteral("AdTerminal1"));
  AdTerminal1->setContextMenuPolicy(Qt::ActionsContextMenu);
  // What the user types into the terminal goes to the port.
  AdTerminal1->setSendsKeys(true);
  connect(AdTerminal1, &tarn::terminal::TerminalView::keyBytes, this,
          [this](const QByteArray& bytes) {
            // write() drops bytes for a closed port without a word, so portReady() comes first and
            // tells the user.
            if (portReady()) write(bytes);
          });
  auto* clear = new QAction(AdTerminal1);
  clear->setObjectName(QStringLiteral("Clear1"));
  auto* copy = new QAction(AdTerminal1);
  copy->setObjectName(QStringLiteral("CopyClipboard1"));
  // The order matters: retranslate() finds Clear as action 0 and Copy as action 1.
  AdTerminal1->addAction(clear);
  AdTerminal1->addAction(copy);
  connect(clear, &QAction::triggered, this, [this] { Clear1Click(); });
  connect(copy, &QAction::triggered, this, [this] { CopyClipboard1Click(); });

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  LMDButton1 = new QPushButton(this);
  CheckBox1 = new QCheckBox(this);
  CheckBox2 = new QCheckBox(this);
  ParamBtn = new QPushButton(QStringLiteral("Parameter"), this);
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("ASCII"), Edit1);
  fields->addRow(QStringLiteral("Integer"), Edit2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LMDButton1);
  buttons->addWidget(CheckBox1);
  buttons->addWidget(CheckBox2);
  buttons->addStretch();
  buttons->addWidget(ParamBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdTerminal1, 1);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  resize(sizeHint().expandedTo(QSize(640, 0)));  // room for all the terminal's rows

  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) {
    // setText() emits textChanged at once, so without the flag the other field's handler would
    // write back into the field being edited: typing "65" here as codes would put "A" in Edit1 and
    // come back as "65 " with a blank added.
    if (updating) return;
    updating = true;
    Edit2->setText(QString::fromStdString(tarn::link::CodesOf(std::u16string_view(
        reinterpret_cast<const char16_t*>(t.utf16()), static_cast<size_t>(t.size())))));
    updating = false;
  });
  connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (updating) return;
    updating = true;
    const std::u16string chars = tarn::link::CharsOf(t.toStdString());
    Edit1->setText(QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size())));
    updating = false;
  });
  connect(LMDButton1, &QPushButton::clicked, this, [this] { LMDButton1Click(); });
  connect(ParamBtn, &QPushButton::clicked, this, [this] { emit parameterRequested(); });
  // The port takes in no more than this ahead of the screen; a faster line waits.
  port_.setReadBufferSize(kReadBufferBytes);
  connect(&port_, &QSerialPort::readyRead, this, [this] { received(); });
  connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
    // The far end went away: the port reports the error over and over until it is closed.
    if (e != QSerialPort::ReadError && e != QSerialPort::ResourceError) return;
    // The line is still there: what came meanwhile and what comes next is shown.
    if (tarn::link::PassingReadError(port_, e)) {
      // Reads from the event loop, after this error handler has returned; the port may have been
      // closed by then, hence the check.
      QTimer::singleShot(0, this, [this] {
        if (port_.isOpen()) received();
      });
      return;
    }
    // The error text is fetched before the call, because portLost() clears the port's error.
    portLost(port_.errorString());
  });
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });
  // Gives the button, the check boxes and the menu actions their first captions, so it has to
  // follow their creation.
  retranslate();

  if (settings != nullptr) {
    rsPropSaver1 = new TrsWidgetSaver(this, settings, QStringLiteral("TerminalForm.rsPropSaver1"));
    rsPropSaver1->saver().WhenLoad = wlOnCreate;
    rsPropSaver1->saver().WhenSave = wsOnClose;
    rsPropSaver1->start();
  }
}

void TTerminalForm::retranslate() {
  LMDButton1->setText(LangPick("Senden", "Send"));
  CheckBox1->setText(LangPick("Zeilenende", "send C/R"));
  CheckBox2->setText(LangPick("Eingabe erhalten", "Preserve Input"));
  AdTerminal1->actions().at(0)->setText(LangPick("L\u00f6schen", "Clear"));
  AdTerminal1->actions().at(1)->setText(LangPick("in Ablage kopieren", "Copy to Clipboard"));
}

bool TTerminalForm::OpenPort(const TerminalLine& line, QString* error) {
  ClosePort();
  // Name and line are kept even if the open below fails: reopen() tries again with this line, and
  // the closed-port message and portClosed() use the name.
  port_name_ = line.port;
  line_ = line;
  port_.setPortName(line.port);
  return_watch_.Opened(line.port.toStdString());
  if (!port_.open(QIODevice::ReadWrite)) {
    // Read before clearError(), which resets the text.
    if (error) *error = port_.errorString();
    port_.clearError();
    return false;
  }
  // A pseudo-terminal takes no line settings; that is harmless.
  port_.setBaudRate(line.baud);
  port_.setDataBits(line.data_bits);
  port_.setStopBits(line.stop_bits);
  port_.setParity(QSerialPort::NoParity);
  port_.setFlowControl(line.flow);
  port_.clearError();
  return true;
}

// The other settings stay at TerminalLine's defaults: 8 data bits, one stop bit, no flow control.
// The reason for a failure is not passed on.
bool TTerminalForm::OpenPort(const QString& name, int baud) {
  TerminalLine line;
  line.port = name;
  line.baud = baud;
  return OpenPort(line);
}

void TTerminalForm::ClosePort() {
  // Done before the early return, since a lost port is already closed but still watched; otherwise
  // it could be reopened after the user's side closed it.
  return_watch_.Forget();
  if (!port_.isOpen()) return;
  port_.close();
  port_.clearError();
}

void TTerminalForm::portLost(const QString& error) {
  port_.close();
  port_.clearError();
  // Watched before the box: a device that comes back while the box is open is opened at once.
  return_watch_.Lost();
  emit portFailed(error);
}

void TTerminalForm::reopen() {
  // Does nothing if the port is already open, no lost device is awaited or the window is hidden.
  // OpenPort() runs ClosePort() and with it Forget(), which is why a failed try has to ask for the
  // watch again.
  if (port_.isOpen() || !return_watch_.waiting() || !isVisible()) return;
  const TerminalLine line = line_;
  // A device that is not ready yet is tried again at its next change.
  if (!OpenPort(line)) return_watch_.KeepWaiting();
}

bool TTerminalForm::portReady() {
  if (port_.isOpen()) return true;
  // The user asks for it: one more try, also at a device that has not changed since.
  if (return_watch_.waiting()) reopen();
  // reopen() returns no result, so the port itself shows whether the try worked.
  if (port_.isOpen()) return true;
  const std::string name = port_name_.toStdString();
  ShowMessageBox(QString::fromStdString(tarn::link::FormatText(
                     tarn::link::LinkText("IDS_1008", tarn::link::ActiveLinkLanguage()).c_str(),
                     name.c_str())),
                 mtError, mbOK);
  return false;
}

void TTerminalForm::received() {
  // Emptying the buffer also makes room under the read limit, so the port can take in more.
  AdTerminal1->feed(port_.readAll());
}

void TTerminalForm::write(const QByteArray& bytes) {
  if (port_.isOpen()) port_.write(bytes);
}

void TTerminalForm::LMDButton1Click() {
  // Bytes for a closed port: the user is told, and the fields keep what was not sent.
  const bool sends = !Edit1->text().isEmpty() || CheckBox1->isChecked();
  // With no text and no C/R wanted there is nothing to send, so no message appears, but the fields
  // are still cleared below.
  if (sends && !portReady()) return;
  // One byte a character: "AB" goes out as 0x41 0x42, with 0x0D after it if the C/R box is
  // checked.
  if (!Edit1->text().isEmpty()) write(Edit1->text().toLatin1());
  if (!CheckBox2->isChecked()) {
    Edit1->clear();
    // Clearing Edit1 empties this field only if Edit1 held text. Codes text without digits, such
    // as "abc", leaves Edit1 empty, so no change is signalled and this field needs its own clear.
    Edit2->clear();
  }
  if (CheckBox1->isChecked()) {
    write(QByteArray("\r"));
    // Without Preserve Input the C/R choice holds for one send only.
    if (!CheckBox2->isChecked()) CheckBox1->setChecked(false);
  }
}

void TTerminalForm::Clear1Click() {
  AdTerminal1->clear();
}

void TTerminalForm::CopyClipboard1Click() {
  QApplication::clipboard()->setText(AdTerminal1->hasSelection() ? AdTerminal1->selectedText()
                                                                 : AdTerminal1->toPlainText());
}

void TTerminalForm::closeEvent(QCloseEvent* event) {
  ClosePort();
  QWidget::closeEvent(event);
  // Sent after the port is closed, so a receiver can open the same device right away. The name
  // outlives a lost port or a failed open, so the signal comes in those cases too.
  if (!port_name_.isEmpty()) emit portClosed(port_name_);
}
