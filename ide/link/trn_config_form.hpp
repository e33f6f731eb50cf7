// The network configuration dialog of the Ethernet module: reads the option block, shows the
// switches and network fields for editing and writes them back, a new MAC address after a
// confirmation.
#pragma once

#include <QDialog>
#include <functional>

#include "net_config.hpp"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace tarn::link {
class Link;
class LinkWorker;
}  // namespace tarn::link

class TTrnConfigForm : public QDialog {
  Q_OBJECT

 public:
  explicit TTrnConfigForm(tarn::link::LinkWorker& worker, QWidget* parent = nullptr);

  // Reads the block and fills the dialog; the dialog rejects itself when that fails.
  void FormShow();
  // The OK button: checks the fields and writes the block (and the MAC when unlocked).
  void cxButton1Click();
  tarn::link::NetFields fields() const;

  // Told when a changed MAC means the module must be searched again.
  std::function<void()> mac_changed;

  QListWidget* cxCheckListBox1;
  QLineEdit* cxTextEdit1;  // IP address
  QLineEdit* cxTextEdit2;  // netmask
  QLineEdit* cxTextEdit3;  // gateway
  QLineEdit* cxTextEdit4;  // bootloader port
  QLineEdit* cxTextEdit5;  // MAC
  QLineEdit* cxTextEdit6;  // host name
  QLineEdit* cxTextEdit7;  // TCP/IP memory
  QPushButton* cxButton1;
  QPushButton* cxButton2;
  QPushButton* cxButton3;
  QTimer* Timer1;
  bool mac_change = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void retranslate();
  void fill(const tarn::link::OptionBlock& block);
  void restart(tarn::link::Link& link);
  QString text(const char* key) const;

  tarn::link::LinkWorker& worker_;
  bool writing_ = false;
};
