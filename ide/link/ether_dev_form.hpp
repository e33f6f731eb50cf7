// The Ethernet search dialog: broadcasts the search, lists every module that answers (IF, Name,
// IP, MAC) and hands the found modules to the link's interface list.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "eth_device.hpp"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarn::link {
class LinkWorker;
}

class TEtherDevForm : public QDialog {
  Q_OBJECT

 public:
  // `current_interface` gives the interface combo's chosen text (OK without a selected line
  // keeps that choice).
  TEtherDevForm(tarn::link::LinkWorker& worker, std::function<QString()> current_interface,
                QWidget* parent = nullptr);

  void ClearList();
  void StartSearch();
  // One search reply's module.
  void AddDevice(const tarn::link::TEthDevice& device);
  const std::vector<tarn::link::TEthDevice>& devices() const { return devices_; }
  // The list line of a module ("ETH1;name;127.0.0.1;02:54:41:52:4e:01").
  static QString LineOf(int number, const tarn::link::TEthDevice& device);

  QTreeWidget* cxMCListBox1;
  QPushButton* OkBtn;
  QPushButton* SearchBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void take(const QString& select_text);
  void retranslate();

  tarn::link::LinkWorker& worker_;
  std::function<QString()> current_interface_;
  std::vector<tarn::link::TEthDevice> devices_;
  int next_number = 1;
};
