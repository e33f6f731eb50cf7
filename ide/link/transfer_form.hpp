// The serial test window: sends one command line, a parameter query or a whole file through
// the link's current interface.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tarn::link {
class LinkWorker;
}

class TTransferForm : public QWidget {
  Q_OBJECT

 public:
  explicit TTransferForm(tarn::link::LinkWorker& worker, QWidget* parent = nullptr);

  void LMDButton1Click();  // Send Line
  void LMDButton2Click();  // Upload File
  void LMDButton3Click();  // Send GP

  QLineEdit* LMDEdit1;
  QPushButton* LMDButton1;
  QLineEdit* LMDFileOpenEdit1;
  QPushButton* browse;
  QPushButton* LMDButton2;
  QSpinBox* LMDMaskEdit1;
  QPushButton* LMDButton3;

 private:
  void retranslate();
  // The send buttons are enabled only while no job owns the link.
  void followLink();

  tarn::link::LinkWorker& worker_;
};
