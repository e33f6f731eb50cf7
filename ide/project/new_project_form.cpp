/*
 * Builds the dialog in code and lets OK close it only after the entered name has passed its
 * checks. OK runs BitBtn1Click, which either shows a message and leaves the dialog open or
 * accepts; Cancel rejects without a check. The captions are set in retranslate alone, which the
 * constructor runs once and each language change runs again.
 */
#include "new_project_form.hpp"

#include "active_language.hpp"
#include "lang_table.hpp"
#include "message_box.hpp"
#include "project_name.hpp"
#include "project_texts.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const LangEntry kNewProjTexts[] = {
    {"IDS_0", "Kein Projekname angegeben", "no Project Name entered"},
};

}  // namespace

TNewProjForm::TNewProjForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NewProjForm"));
  label_ = new QLabel(this);
  LMDEdit1 = new QLineEdit(this);
  LMDEdit1->setObjectName(QStringLiteral("LMDEdit1"));
  BitBtn1 = new QPushButton(this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  // Makes the Enter key press OK, so that it takes the same path through the checks.
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(LMDEdit1);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &TNewProjForm::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          &TNewProjForm::retranslate);
  // Must come before resize: the size hint depends on the captions, which are still empty until
  // here.
  retranslate();
  resize(320, sizeHint().height());
}

QString TNewProjForm::GetLangText(const char* key) const {
  // Built at the first call and then shared by all instances of the dialog.
  static const LangTable table{kNewProjTexts};
  return table.GetLangText(key);
}

QString TNewProjForm::projectName() const {
  return LMDEdit1->text();
}

void TNewProjForm::setProjectName(const QString& name) {
  LMDEdit1->setText(name);
}

// The empty name is tested first so that it gets its own message. The text is not trimmed, so a
// name of blanks goes on to the second test. Each early return keeps the dialog open with the text
// as typed.
void TNewProjForm::BitBtn1Click() {
  const QString name = projectName();
  if (name.isEmpty()) {
    ShowMessageBox(GetLangText("IDS_0"), mtError, mbOK);
    return;
  }
  // The name names the build files in the project folder.
  if (!tarn::project::IsPlainProjectName(name)) {
    ShowMessageBox(tarn::project::ProjectText("PRJ_NAME_NOT_PLAIN").arg(name), mtError, mbOK);
    return;
  }
  accept();
}

void TNewProjForm::retranslate() {
  setWindowTitle(LangPick("Projekt erstellen", "Create Project"));
  label_->setText(LangPick("Projektname", "Project name"));
  BitBtn1->setText(LangPick("OK", "OK"));
  BitBtn2->setText(LangPick("Abbrechen", "Cancel"));
}
