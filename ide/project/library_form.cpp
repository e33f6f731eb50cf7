/*
 * Lets the user pick, add, replace and remove library files in a checkable list. selection_ holds
 * the names and their flags, and row i of the list shows its entry i. Check marks live in the
 * widget until readChecks copies them back, so each handler that changes the selection calls it
 * first and FormShow afterwards to rebuild the rows. editSelection wraps this in a load before and
 * a save after OK.
 */
#include "library_form.hpp"

#include "active_language.hpp"
#include "lang_table.hpp"
#include "message_box.hpp"

#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using tarn::project::NormalizedLibrary;
using tarn::project::NormalizeLibraryPath;

namespace {

const LangEntry kLibraryTexts[] = {
    {"IDS_1", "Eintrag wirklich löschen", "really delete Entry?"},
};

}  // namespace

TLibraryForm::TLibraryForm(TrsStorage* settings, const QString& program_folder, QWidget* parent)
    : QDialog(parent), settings_(settings), program_folder_(program_folder) {
  setObjectName(QStringLiteral("LibraryForm"));
  LMDCheckListBox1 = new QListWidget(this);
  LMDCheckListBox1->setObjectName(QStringLiteral("LMDCheckListBox1"));
  LMDFileOpenEdit1 = new QLineEdit(this);
  LMDFileOpenEdit1->setObjectName(QStringLiteral("LMDFileOpenEdit1"));
  browse_button = new QToolButton(this);
  browse_button->setText(QStringLiteral("..."));
  auto button = [this](const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default; switched off so that Enter in the path field
    // does not press one of them.
    b->setAutoDefault(false);
    return b;
  };
  LMDButton5 = button("LMDButton5");
  LMDButton4 = button("LMDButton4");
  LMDButton3 = button("LMDButton3");
  LMDSpeedButton2 = button("LMDSpeedButton2");
  LMDButton1 = button("LMDButton1");
  LMDButton2 = button("LMDButton2");

  auto* edit_row = new QHBoxLayout;
  edit_row->addWidget(LMDFileOpenEdit1, 1);
  edit_row->addWidget(browse_button);
  auto* side = new QVBoxLayout;
  side->addWidget(LMDButton5);
  side->addWidget(LMDButton4);
  side->addWidget(LMDButton3);
  side->addStretch();
  side->addWidget(LMDSpeedButton2);
  auto* middle = new QHBoxLayout;
  middle->addWidget(LMDCheckListBox1, 1);
  middle->addLayout(side);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(LMDButton1);
  bottom->addWidget(LMDButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(middle, 1);
  layout->addLayout(edit_row);
  layout->addLayout(bottom);

  // A mouse click makes the row current before it selects it: the buttons follow the selection.
  connect(LMDCheckListBox1, &QListWidget::currentRowChanged, this,
          [this] { LMDCheckListBox1Select(); });
  connect(LMDCheckListBox1, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(LMDFileOpenEdit1, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(browse_button, &QToolButton::clicked, this, &TLibraryForm::browse);
  connect(LMDButton5, &QPushButton::clicked, this, &TLibraryForm::LMDButton5Click);
  connect(LMDButton4, &QPushButton::clicked, this, &TLibraryForm::LMDButton4Click);
  connect(LMDButton3, &QPushButton::clicked, this, &TLibraryForm::LMDButton3Click);
  connect(LMDSpeedButton2, &QPushButton::clicked, this, &TLibraryForm::LMDSpeedButton2Click);
  connect(LMDButton1, &QPushButton::clicked, this, &TLibraryForm::LMDButton1Click);
  connect(LMDButton2, &QPushButton::clicked, this, &QDialog::reject);
  // With the dialog as context object, the connection ends when the dialog is destroyed.
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          &TLibraryForm::retranslate);
  retranslate();
  resize(460, 360);

  // The environment's selection; the defaults when the settings hold none.
  saver_.SetStorage(settings_);
  saver_.LoadValues();
  // Defaults that had to be filled in are saved at once, so the settings hold them from then on.
  if (tarn::project::FillDefaults(selection_)) saver_.SaveValues();
}

QString TLibraryForm::GetLangText(const char* key) const {
  static const LangTable table{kLibraryTexts};
  return table.GetLangText(key);
}

void TLibraryForm::retranslate() {
  setWindowTitle(LangPick("Bibliotheksauswahl", "Select Library"));
  LMDButton5->setText(LangPick("Einfügen", "Insert"));
  LMDButton4->setText(LangPick("Ersetzen", "Replace"));
  LMDButton3->setText(LangPick("Löschen", "Clear"));
  LMDSpeedButton2->setText(LangPick("Bibliothek Updaten", "Update Library"));
  LMDButton1->setText(LangPick("OK", "OK"));
  LMDButton2->setText(LangPick("Abbrechen", "Cancel"));
}

// The list can belong to another store than the environment's: the saver is pointed at `store` and
// loads it afresh, so edits left from a cancelled run do not show up. Cancel returns before the
// save and leaves the store unchanged. The update button works from settings_, whichever store is
// being edited.
bool TLibraryForm::editSelection(TrsStorage* store, bool update_enabled) {
  saver_.SetStorage(store);
  saver_.LoadValues();
  LMDSpeedButton2->setEnabled(update_enabled);
  FormShow();
  if (exec() != QDialog::Accepted) return false;
  saver_.SaveValues();
  return true;
}

// Reads the mark FormShow put on the row; a row outside the list has no item and counts as not
// found.
bool TLibraryForm::entryFound(int row) const {
  const QListWidgetItem* item = LMDCheckListBox1->item(row);
  return item != nullptr && item->data(kFoundRole).toBool();
}

void TLibraryForm::FormShow() {
  // This discards the check marks on screen, so a caller that wants to keep them must run
  // readChecks before.
  LMDCheckListBox1->clear();
  for (qsizetype i = 0; i < selection_.items.size(); ++i) {
    const QString& name = selection_.items[i];
    auto* item = new QListWidgetItem(name, LMDCheckListBox1);
    const bool exists = NormalizeLibraryPath(name, program_folder_).exists;
    // A missing file is greyed, but stays selectable, checkable and deletable: otherwise an
    // empty library folder left every entry stuck.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setData(kFoundRole, exists);
    if (!exists) {
      // Grey, and slanted so that a selected entry still shows that its file is missing.
      item->setForeground(LMDCheckListBox1->palette().brush(QPalette::Disabled, QPalette::Text));
      QFont font = LMDCheckListBox1->font();
      font.setItalic(true);
      item->setFont(font);
    }
    item->setCheckState(selection_.isSelected(i) ? Qt::Checked : Qt::Unchecked);
  }
  UpdateButtons();
}

// Rows are matched to entries by position, so this must run before items are inserted or removed.
// The double bound covers a list and a selection of different length.
void TLibraryForm::readChecks() {
  for (int row = 0; row < LMDCheckListBox1->count() && row < selection_.items.size(); ++row)
    selection_.setSelected(row, LMDCheckListBox1->item(row)->checkState() == Qt::Checked);
}

void TLibraryForm::UpdateButtons() {
  // A row can be current without being selected; replacing and clearing need both.
  const bool selected = LMDCheckListBox1->currentRow() >= 0 &&
                        LMDCheckListBox1->currentItem() != nullptr &&
                        LMDCheckListBox1->currentItem()->isSelected();
  LMDButton3->setEnabled(selected);
  // A name is compared as the list keeps it: the full path of a file in the library folder is
  // its bare name.
  const QString stored = NormalizeLibraryPath(LMDFileOpenEdit1->text(), program_folder_).stored;
  // A name already in the list cannot be added again. Choosing a row copies its name to the field,
  // so both Insert and Replace stay off until the text is changed.
  const bool insertable = !stored.isEmpty() && !selection_.items.contains(stored);
  LMDButton5->setEnabled(insertable);
  LMDButton4->setEnabled(insertable && selected);
}

void TLibraryForm::LMDCheckListBox1Select() {
  if (QListWidgetItem* item = LMDCheckListBox1->currentItem())
    LMDFileOpenEdit1->setText(item->text());
  // Needed although setText leads here as well: textChanged is not sent when the text stays the
  // same.
  UpdateButtons();
}

// Replacing is a removal followed by a sorted insert, so the new name may land on another row than
// the old one. Without a valid current row, a replace only inserts.
void TLibraryForm::insertOrReplace(bool replace) {
  const NormalizedLibrary n = NormalizeLibraryPath(LMDFileOpenEdit1->text(), program_folder_);
  // The same condition that enables the buttons, tested again so that a repeated or empty name
  // does not get in by another way.
  if (!n.stored.isEmpty() && !selection_.items.contains(n.stored)) {
    readChecks();
    const int row = LMDCheckListBox1->currentRow();
    if (replace && row >= 0 && row < selection_.items.size()) {
      selection_.items.removeAt(row);
      // The flags may be fewer than the names, so their index is checked separately.
      if (row < selection_.flags.size()) selection_.flags.removeAt(row);
    }
    const qsizetype at = selection_.insertSorted(n.stored, n.exists);
    FormShow();
    // The rebuild lost the current row. Setting it also puts the stored form of the name into the
    // path field.
    LMDCheckListBox1->setCurrentRow(int(at));
  }
  UpdateButtons();
}

void TLibraryForm::LMDButton5Click() {
  insertOrReplace(false);
}

void TLibraryForm::LMDButton4Click() {
  insertOrReplace(true);
}

void TLibraryForm::LMDButton3Click() {
  const int row = LMDCheckListBox1->currentRow();
  // The row is tested first, so the question appears only when there is an entry to delete.
  if (row >= 0 && row < selection_.items.size() &&
      ShowMessageBox(GetLangText("IDS_1"), mtConfirmation, mbYes | mbNo) == mrYes) {
    // Taken while rows and entries still match; after the removal each later mark would go to its
    // neighbour.
    readChecks();
    selection_.items.removeAt(row);
    if (row < selection_.flags.size()) selection_.flags.removeAt(row);
    FormShow();
  }
  UpdateButtons();
}

void TLibraryForm::LMDButton1Click() {
  readChecks();
  // One flag per entry, whatever the store held before.
  selection_.flags.resize(selection_.items.size(), QStringLiteral("0"));
  accept();
}

void TLibraryForm::LMDSpeedButton2Click() {
  if (settings_ == nullptr) return;
  // The update starts from the marks on screen. Its result is shown at once, but editSelection
  // saves it only after OK.
  readChecks();
  tarn::project::UpdateFromSettings(selection_, *settings_, program_folder_);
  FormShow();
}

void TLibraryForm::browse() {
  const QString path = QFileDialog::getOpenFileName(
      this, QString(), LMDFileOpenEdit1->text(),
      LangPick("TarnC Dateien (*.tc);;Alle Dateien (*)", "TarnC Files (*.tc);;All Files (*)"));
  // Cancelling the file dialog gives an empty path and keeps the old text. A chosen path only
  // fills the field, and the text change updates the buttons; Insert or Replace then puts it in
  // the list.
  if (!path.isEmpty()) LMDFileOpenEdit1->setText(path);
}
