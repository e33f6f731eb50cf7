/*
 * Sends a typed command line, a file or a parameter query over the link by hand. Each send handler
 * reads its input field, builds a plain string from it and posts a job to the shared LinkWorker;
 * the job's outcome is not passed back to the form. The worker's busyChanged signal switches the
 * three send buttons, and each handler still asks busy() itself before posting. Captions come from
 * retranslate(), which runs once at construction and again at every language change.
 */
#include "transfer_form.hpp"

#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "active_language.hpp"
#include "byte_utils.hpp"
#include "lang_table.hpp"
#include "link_worker.hpp"

using namespace tarn::link;

TTransferForm::TTransferForm(LinkWorker& worker, QWidget* parent)
    : QWidget(parent, Qt::Window), worker_(worker) {
  setObjectName(QStringLiteral("TransferForm"));
  LMDEdit1 = new QLineEdit(this);
  LMDEdit1->setObjectName(QStringLiteral("LMDEdit1"));
  LMDButton1 = new QPushButton(this);
  LMDButton1->setDefault(true);
  LMDFileOpenEdit1 = new QLineEdit(this);
  LMDFileOpenEdit1->setObjectName(QStringLiteral("LMDFileOpenEdit1"));
  browse = new QPushButton(QStringLiteral("..."), this);
  LMDButton2 = new QPushButton(this);
  LMDMaskEdit1 = new QSpinBox(this);
  LMDMaskEdit1->setObjectName(QStringLiteral("LMDMaskEdit1"));
  // Keeps the number within the two hexadecimal digits of the GP line: 10 goes out as GP0A, 255 as
  // GPFF.
  LMDMaskEdit1->setRange(0, 255);
  LMDButton3 = new QPushButton(QStringLiteral("Send GP"), this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(LMDEdit1, 0, 0, 1, 2);
  grid->addWidget(LMDButton1, 0, 2);
  grid->addWidget(LMDFileOpenEdit1, 1, 0);
  grid->addWidget(browse, 1, 1);
  grid->addWidget(LMDButton2, 1, 2);
  grid->addWidget(LMDMaskEdit1, 2, 0, 1, 2);
  grid->addWidget(LMDButton3, 2, 2);
  resize(460, 130);

  connect(LMDButton1, &QPushButton::clicked, this, [this] { LMDButton1Click(); });
  connect(LMDEdit1, &QLineEdit::returnPressed, this, [this] { LMDButton1Click(); });
  connect(LMDButton2, &QPushButton::clicked, this, [this] { LMDButton2Click(); });
  connect(LMDButton3, &QPushButton::clicked, this, [this] { LMDButton3Click(); });
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, QString(), LMDFileOpenEdit1->text());
    // A cancelled dialog returns an empty path; the path already in the field then stays.
    if (!path.isEmpty()) LMDFileOpenEdit1->setText(path);
  });
  // A line or file sent while another job owns the link would break that job (a transfer
  // between its steps): the window waits for the link.
  connect(&worker_, &LinkWorker::busyChanged, this, [this] { followLink(); });
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });
  retranslate();
  // busyChanged reports later changes only, so the buttons take the present state here, in case
  // the form is created while a job is running.
  followLink();
}

void TTransferForm::followLink() {
  const bool idle = !worker_.busy();
  for (QPushButton* b : {LMDButton1, LMDButton2, LMDButton3}) b->setEnabled(idle);
}

void TTransferForm::retranslate() {
  setWindowTitle(LangPick("\u00dcbertragung", "Transfer"));
  LMDButton1->setText(LangPick("Zeile senden", "Send Line"));
  LMDButton2->setText(LangPick("Datei hochladen", "Upload File"));
  LMDButton3->setText(LangPick("GP senden", "Send GP"));
}

void TTransferForm::LMDButton1Click() {
  if (worker_.busy()) return;  // Enter in the line field too
  const std::string line = Utf8ToLatin1(LMDEdit1->text().toStdString());
  // The job holds its own copy of the line, so it never touches the widget and later typing cannot
  // alter what is sent.
  worker_.Post([line](Link& link) { link.SendLine(line); });
}

void TTransferForm::LMDButton2Click() {
  if (worker_.busy()) return;
  const std::string path = LMDFileOpenEdit1->text().toStdString();
  worker_.Post([path](Link& link) { link.UploadFile(path); });
}

void TTransferForm::LMDButton3Click() {
  if (worker_.busy()) return;
  // The parameter number goes out as two upper-case hexadecimal digits here.
  const std::string line = FormatText("GP%02X", LMDMaskEdit1->value());
  worker_.Post([line](Link& link) { link.SendLine(line); });
}
