/*
 * Builds the project-options dialog and moves values between its widgets, the caller and the
 * project store. The compile options and the CPU come in through FormShow and go back through
 * GetOptions, while author, version and comment pass through the property saver straight to the
 * store. Each list entry carries its option mask as item data, so the checks can be turned into
 * the options word without looking at the names. OK only closes the dialog: the caller then has to
 * fetch the options and call SaveTexts. The library button works on the same store at once,
 * independent of OK or Cancel.
 */
#include "project_options_form.hpp"

#include "active_language.hpp"
#include "lang_table.hpp"
#include "library_form.hpp"
#include "trs_widget_saver.hpp"
#include "trs_exception.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using tarn::project::OptionEntry;

// Both pointers are kept without ownership and may be null: without a store no texts are loaded or
// saved, and without a store or a library dialog the library button does nothing. What they point
// to must outlive the dialog.
TPrjOptForm::TPrjOptForm(TrsStorage* project_store, TLibraryForm* library_form, QWidget* parent)
    : QDialog(parent), project_store_(project_store), library_form_(library_form) {
  setObjectName(QStringLiteral("PrjOptionForm"));
  LMDComboBox1 = new QComboBox(this);
  LMDComboBox1->setObjectName(QStringLiteral("LMDComboBox1"));
  LMDCheckListBox1 = new QListWidget(this);
  LMDCheckListBox1->setObjectName(QStringLiteral("LMDCheckListBox1"));
  LMDEdit1 = new QLineEdit(this);
  LMDEdit1->setObjectName(QStringLiteral("LMDEdit1"));
  LMDEdit2 = new QLineEdit(this);
  LMDEdit2->setObjectName(QStringLiteral("LMDEdit2"));
  LMDMemo1 = new QPlainTextEdit(this);
  LMDMemo1->setObjectName(QStringLiteral("LMDMemo1"));
  LMDMemo1->setMaximumHeight(80);
  auto button = [this](const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. With this off, Enter goes to LMDButton1, the default set below.
    b->setAutoDefault(false);
    return b;
  };
  LMDSpeedButton2 = button("LMDSpeedButton2");
  LMDButton1 = button("LMDButton1");
  LMDButton1->setDefault(true);
  LMDButton2 = button("LMDButton2");
  // The loop variable is a reference to the pointer, so the array itself is filled. The labels
  // stay blank until retranslate gives them their texts.
  for (QLabel*& l : labels_) l = new QLabel(this);

  auto* form = new QFormLayout;
  form->addRow(labels_[0], LMDComboBox1);
  form->addRow(labels_[1], LMDEdit1);
  form->addRow(labels_[2], LMDEdit2);
  form->addRow(labels_[3], LMDMemo1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(LMDSpeedButton2);
  bottom->addStretch();
  bottom->addWidget(LMDButton1);
  bottom->addWidget(LMDButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LMDCheckListBox1, 1);
  layout->addLayout(form);
  layout->addLayout(bottom);

  connect(LMDButton1, &QPushButton::clicked, this, &QDialog::accept);
  connect(LMDButton2, &QPushButton::clicked, this, &QDialog::reject);
  connect(LMDSpeedButton2, &QPushButton::clicked, this, &TPrjOptForm::LMDSpeedButton2Click);
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          &TPrjOptForm::retranslate);

  // Section of the store under which the three texts lie. Project files already written hold it,
  // so a changed name would leave their texts unfound.
  rsPropSaver1.RootSection = QStringLiteral("PrjOptionForm.rsPropSaver1");
  rsPropSaver1.SetOptions(poStoreDefValues);
  rsPropSaver1.Properties = {QStringLiteral("LMDMemo1.Text"), QStringLiteral("LMDEdit1.Text"),
                             QStringLiteral("LMDEdit2.Text")};
  // Each registered name pairs a getter with a setter and must be spelled as in Properties. The
  // lambdas reach the widgets through this dialog, so they act on the current field contents.
  rsPropSaver1.Registry().addString(
      QStringLiteral("LMDMemo1.Text"), [this] { return LMDMemo1->toPlainText(); },
      [this](const QString& v) { LMDMemo1->setPlainText(v); });
  rsPropSaver1.Registry().addString(
      QStringLiteral("LMDEdit1.Text"), [this] { return LMDEdit1->text(); },
      [this](const QString& v) { LMDEdit1->setText(v); });
  rsPropSaver1.Registry().addString(
      QStringLiteral("LMDEdit2.Text"), [this] { return LMDEdit2->text(); },
      [this](const QString& v) { LMDEdit2->setText(v); });
  rsPropSaver1.SetStorage(project_store_);

  // The option list is still empty here, so retranslate sets only the fixed captions. The entries
  // come with FormShow.
  FormCreate();
  retranslate();
  resize(520, 520);
}

void TPrjOptForm::FormCreate() {
  LMDComboBox1->clear();
  LMDComboBox1->addItems(tarn::project::CpuNames());
}

void TPrjOptForm::retranslate() {
  setWindowTitle(LangPick("Projekt Optionen", "Project Options"));
  labels_[0]->setText(QStringLiteral("CPU:"));
  labels_[1]->setText(LangPick("Autor", "Author"));
  labels_[2]->setText(QStringLiteral("Version"));
  labels_[3]->setText(LangPick("Kommentar", "Comment"));
  LMDSpeedButton2->setText(LangPick("Bibliothek Konfigurieren", "Configure Libraries"));
  LMDButton1->setText(LangPick("OK", "OK"));
  LMDButton2->setText(LangPick("Abbrechen", "Cancel"));
  // The option names follow the language; the checks stay.
  if (LMDCheckListBox1->count() > 0) {
    int options = 0;
    int cpu = 1;
    GetOptions(options, cpu);
    LMDStrList1 = tarn::project::OptionEntryLines(LangDispatcher::instance().activeLanguage());
    const auto entries = tarn::project::ParseOptionEntries(LMDStrList1);
    // Names are matched to items by position while the masks in the items stay untouched, so the
    // entries must stand in the same order in every language. The double bound keeps the loop
    // inside the shorter of the two lists.
    for (int i = 0; i < LMDCheckListBox1->count() && size_t(i) < entries.size(); ++i)
      LMDCheckListBox1->item(i)->setText(entries[size_t(i)].name);
  }
}

// Everything is emptied first, so that nothing of an earlier showing remains when the store has no
// value for a field. The items must exist before SetOptions runs, because it only sets checks on
// items already in the list.
void TPrjOptForm::FormShow(int options, int chip) {
  LMDComboBox1->setCurrentIndex(0);
  LMDCheckListBox1->clear();
  LMDEdit1->clear();
  LMDEdit2->clear();
  LMDMemo1->clear();
  LMDStrList1 = tarn::project::OptionEntryLines(LangDispatcher::instance().activeLanguage());
  for (const OptionEntry& e : tarn::project::ParseOptionEntries(LMDStrList1)) {
    auto* item = new QListWidgetItem(e.name, LMDCheckListBox1);
    // The mask travels with the item, and both GetOptions and SetOptions read it from there.
    item->setData(Qt::UserRole, e.mask());
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  SetOptions(options, chip);
  if (project_store_ != nullptr) {
    try {
      rsPropSaver1.LoadValues();
    } catch (const TrsException&) {
      // Texts of another kind in a damaged file: the fields stay empty.
    }
  }
}

// Joins the masks of the checked items with OR: checked entries with masks 1 and 4 give 5. The
// word is built from zero, so it holds only bits that listed entries carry. The CPU is the combo
// box index plus one, so the first row gives 1.
void TPrjOptForm::GetOptions(int& options, int& cpu) const {
  unsigned word = 0;
  for (int i = 0; i < LMDCheckListBox1->count(); ++i) {
    const QListWidgetItem* item = LMDCheckListBox1->item(i);
    if (item->checkState() == Qt::Checked) word |= item->data(Qt::UserRole).toUInt();
  }
  options = int(word);
  cpu = LMDComboBox1->currentIndex() + 1;
}

// Counterpart of GetOptions: an entry is checked when its mask shares a bit with the word. Options
// 5 checks the entries with masks 1 and 4 and leaves the one with mask 2 unchecked.
void TPrjOptForm::SetOptions(int options, int cpu) {
  LMDComboBox1->setCurrentIndex(tarn::project::CpuIndex(cpu));
  for (int i = 0; i < LMDCheckListBox1->count(); ++i) {
    QListWidgetItem* item = LMDCheckListBox1->item(i);
    const unsigned mask = item->data(Qt::UserRole).toUInt();
    item->setCheckState((unsigned(options) & mask) != 0 ? Qt::Checked : Qt::Unchecked);
  }
}

void TPrjOptForm::SaveTexts() {
  if (project_store_ != nullptr) rsPropSaver1.SaveValues();
}

void TPrjOptForm::LMDSpeedButton2Click() {
  if (library_form_ == nullptr || project_store_ == nullptr) return;
  // The selection goes into the project store on OK, whatever this dialog's answer: a change
  // marks the project, so it is saved with it.
  const tarn::project::LibrarySelection before =
      tarn::project::LoadLibrarySelection(*project_store_);
  if (library_form_->editSelection(project_store_, true) &&
      tarn::project::LoadLibrarySelection(*project_store_) != before && libraries_changed)
    libraries_changed();
}

void TPrjOptForm::showEvent(QShowEvent* event) {
  TrsCentreOnParent(this);  // the same place at every opening
  QDialog::showEvent(event);
}
