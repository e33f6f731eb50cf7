// The terminal window: a plain serial terminal on a port of its own (not the link's), for
// talking to the user's program on the module, with an ASCII send field and a linked field of
// decimal character codes.
#pragma once

#include <QSerialPort>
#include <QWidget>

#include "port_return_watch.hpp"
#include "terminal_view.hpp"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TrsStorage;
class TrsWidgetSaver;

// The line settings of the terminal's port.
struct TerminalLine {
  QString port;  // the device path
  int baud = 38400;
  QSerialPort::DataBits data_bits = QSerialPort::Data8;
  QSerialPort::StopBits stop_bits = QSerialPort::OneStop;
  QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
};

class TTerminalForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 45;
  static constexpr int kScrollBack = 500;
  static constexpr qint64 kReadBufferBytes = 64 * 1024;

  // With `settings`, the window's placement is kept in "TerminalForm.rsPropSaver1" (loaded at
  // creation, saved when the window closes).
  explicit TTerminalForm(QWidget* parent = nullptr, TrsStorage* settings = nullptr);

  // Opens the terminal's port (the options' terminal page chooses it); false (with the reason)
  // when it cannot be opened.
  bool OpenPort(const TerminalLine& line, QString* error = nullptr);
  bool OpenPort(const QString& name, int baud);
  // Closes the port; the window stays as it is. A port closed here is not opened again by
  // itself (one whose device went away is, when the device comes back).
  void ClosePort();
  QSerialPort& port() { return port_; }
  // The port the window opened last (empty when none).
  const QString& portName() const { return port_name_; }
  TrsWidgetSaver* rsPropSaver1 = nullptr;

  void LMDButton1Click();  // Send
  void Clear1Click();
  // The selection, or without one everything on screen and in the scroll-back.
  void CopyClipboard1Click();

  tarn::terminal::TerminalView* AdTerminal1;
  QLineEdit* Edit1;  // ASCII
  QLineEdit* Edit2;  // Integer
  QPushButton* LMDButton1;
  QCheckBox* CheckBox1;  // send C/R
  QCheckBox* CheckBox2;  // Preserve Input
  QPushButton* ParamBtn;

 signals:
  // The options dialog with its terminal page is wanted.
  void parameterRequested();
  // The window closed; `name` is the port it used last (the link may take that port back).
  void portClosed(const QString& name);
  // The port failed (the far end went away); told once.
  void portFailed(const QString& error);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void retranslate();
  void received();
  void write(const QByteArray& bytes);
  // The port failed: closed, reported once, and opened again when its device comes back.
  void portLost(const QString& error);
  // Opens the port again with the line it had, once its device is back.
  void reopen();
  // True when the port is open (opened again first when its device is back); otherwise the
  // user is told that nothing was sent.
  bool portReady();

  QSerialPort port_;
  QString port_name_;  // as opened (the port reports a short name)
  TerminalLine line_;  // the line opened last
  tarn::link::PortReturnWatch return_watch_{[this] { reopen(); }};
  bool updating = false;
};
