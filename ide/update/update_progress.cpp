/*
 * Shows a download's progress as a bar and a line of text, with a button to stop it. Each
 * setProgress call refreshes both from the same two byte counts, and ProgressText builds the line
 * from the translated format.
 */
#include "update_progress.hpp"

#include "lang_table.hpp"
#include "update_texts.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarn::update {

// With the English format, 1572864 of 4718592 bytes gives "Download 1.50 Mbytes of 4.50".
QString ProgressText(const QString& format, qint64 done, qint64 total) {
  constexpr double kMega = 1048576.0;
  QString f = format;
  if (total <= 0) {
    // Keep "Download %.2f Mbytes" and drop the total's part.
    const qsizetype unit = f.indexOf(QLatin1String("Mbytes"));
    // Cuts behind the six letters of "Mbytes"; the second "%.2f" goes with the rest, so only
    // `done` is filled in.
    if (unit >= 0) f.truncate(unit + 6);
  }
  // The format's only conversions are the two "%.2f".
  QString out;
  const double values[2] = {double(done) / kMega, double(qMax<qint64>(total, 0)) / kMega};
  int next = 0;
  qsizetype pos = 0;
  while (true) {
    const qsizetype at = f.indexOf(QLatin1String("%.2f"), pos);
    // The test of `next` keeps a third "%.2f" from reading past the two values.
    if (at < 0 || next == 2) break;
    out += f.mid(pos, at - pos) + QString::number(values[next++], 'f', 2);
    pos = at + 4;
  }
  return out + f.mid(pos);
}

UpdateProgressWindow::UpdateProgressWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UpdateProgressWindow"));
  setWindowTitle(QStringLiteral("Tarnis Pro Update"));
  setModal(false);
  LMDSimpleLabel1 = new QLabel(this);
  cxProgressBar1 = new QProgressBar(this);
  cxProgressBar1->setRange(0, 100);
  cxProgressBar1->setMinimumWidth(360);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LMDSimpleLabel1);
  layout->addWidget(cxProgressBar1);
  cancel_button = new QPushButton(LangPick("Abbrechen", "Cancel"), this);
  connect(cancel_button, &QPushButton::clicked, this, &UpdateProgressWindow::reject);
  layout->addWidget(cancel_button, 0, Qt::AlignRight);
}

// The Cancel button, Escape and closing the window all arrive here, so one override reports them.
void UpdateProgressWindow::reject() {
  emit cancelRequested();
  QDialog::reject();
}

void UpdateProgressWindow::setProgress(qint64 done, qint64 total) {
  if (total > 0) {
    // Set again each time because an unknown total may have left the bar in its busy range of 0 to
    // 0.
    cxProgressBar1->setRange(0, 100);
    // 1572864 of 4718592 gives 33; the clamp holds the bar at 100 if more bytes arrive than
    // announced.
    cxProgressBar1->setValue(int(std::clamp<qint64>(done * 100 / total, 0, 100)));
  } else {
    cxProgressBar1->setRange(0, 0);  // busy
  }
  LMDSimpleLabel1->setText(ProgressText(UpdateTexts().GetLangText("IDS_190"), done, total));
  repaint();
}

}  // namespace tarn::update
