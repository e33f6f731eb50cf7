#pragma once
// The download's progress window (not modal): the IDS_190 line and a bar; a busy bar while the
// server does not tell the file's size.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarn::update {

class UpdateProgressWindow : public QDialog {
  Q_OBJECT
 public:
  explicit UpdateProgressWindow(QWidget* parent = nullptr);
  // Bytes done of `total` (-1 or 0: unknown).
  void setProgress(qint64 done, qint64 total);

  QLabel* LMDSimpleLabel1;
  QProgressBar* cxProgressBar1;
  QPushButton* cancel_button;

 signals:
  // Cancel was pressed, or the window was closed, while the download runs.
  void cancelRequested();

 protected:
  void reject() override;
};

// The IDS_190 line for `done` of `total` bytes in megabytes; without a total only the part that
// names the bytes done.
QString ProgressText(const QString& format, qint64 done, qint64 total);

}  // namespace tarn::update
