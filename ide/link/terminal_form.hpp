// The terminal window: a plain serial terminal on a port of its own (not the link's), for
// talking to the user's program on the module, with an ASCII send field and a linked field of
// decimal character codes.
#pragma once

#include <QSerialPort>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TTerminalForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 45;
  static constexpr int kScrollBack = 500;

  explicit TTerminalForm(QWidget* parent = nullptr);

  // Opens the terminal's port (the options' terminal page chooses it); false when it cannot be
  // opened.
  bool OpenPort(const QString& name, int baud);
  QSerialPort& port() { return port_; }

  void LMDButton1Click();  // Send
  void Clear1Click();
  void CopyClipboard1Click();

  QPlainTextEdit* AdTerminal1;
  QLineEdit* Edit1;  // ASCII
  QLineEdit* Edit2;  // Integer
  QPushButton* LMDButton1;
  QCheckBox* CheckBox1;  // send C/R
  QCheckBox* CheckBox2;  // Preserve Input
  QPushButton* ParamBtn;

 signals:
  // The options dialog with its terminal page is wanted.
  void parameterRequested();
  // The window closed its port (the link may take the port back).
  void portClosed(const QString& name);
  // The port failed (the far end went away); told once.
  void portFailed(const QString& error);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void retranslate();
  void received();
  void write(const QByteArray& bytes);
  void closePort();

  QSerialPort port_;
  QString port_name_;  // as opened (the port reports a short name)
  bool updating = false;
};
