#pragma once
// The project-options dialog: the project CPU, the compile options (in the active language),
// and author, version and comment, which its saver keeps in the project store under
// "PrjOptionForm.rsPropSaver1". "Bibliothek Konfigurieren" opens the library dialog on the
// project's selection.

#include "option_entries.hpp"
#include "trs_prop_saver.hpp"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TLibraryForm;
class TrsStorage;

class TPrjOptForm : public QDialog {
  Q_OBJECT

 public:
  // project_store: the project's key store; library_form: the library dialog (may be none).
  TPrjOptForm(TrsStorage* project_store, TLibraryForm* library_form, QWidget* parent = nullptr);

  void FormCreate();
  // Fills the dialog for a project (the options list in the active language, the CPU and the
  // checks of options and chip, the texts stored in the project).
  void FormShow(int options, int chip);
  void GetOptions(int& options, int& cpu) const;
  void SetOptions(int options, int cpu);
  // Saves author, version and comment into the project store.
  void SaveTexts();
  void LMDSpeedButton2Click();

  QComboBox* LMDComboBox1 = nullptr;
  QListWidget* LMDCheckListBox1 = nullptr;
  QStringList LMDStrList1;
  QLineEdit* LMDEdit1 = nullptr;  // author
  QLineEdit* LMDEdit2 = nullptr;  // version
  QPlainTextEdit* LMDMemo1 = nullptr;
  QPushButton* LMDSpeedButton2 = nullptr;
  QPushButton* LMDButton1 = nullptr;
  QPushButton* LMDButton2 = nullptr;
  TrsPropSaver rsPropSaver1;
  // Called when the user changed the project's library selection ("Bibliothek Konfigurieren").
  std::function<void()> libraries_changed;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void retranslate();
  TrsStorage* project_store_;
  TLibraryForm* library_form_;
  class QLabel* labels_[4] = {};
};
