#pragma once
// The library dialog: which library sources a build puts in front of the project's sources.
// Its saver is switched between the settings store (the environment's default selection) and
// the project store (the project's). Built once at start-up on the settings store, where it
// fills in the default list when the settings hold none.

#include "library_selection.hpp"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TrsStorage;

class TLibraryForm : public QDialog {
  Q_OBJECT

 public:
  TLibraryForm(TrsStorage* settings, const QString& program_folder, QWidget* parent = nullptr);

  QString GetLangText(const char* key) const;

  // Loads the selection of `store`, shows it, and on OK saves it back there. The update button
  // is enabled only when asked (from the project options). True on OK.
  bool editSelection(TrsStorage* store, bool update_enabled);

  // The steps of the dialog, open to the main window and tests.
  void FormShow();
  void UpdateButtons();
  void LMDCheckListBox1Select();
  void LMDButton5Click();       // Einfügen
  void LMDButton4Click();       // Ersetzen
  void LMDButton3Click();       // Löschen
  void LMDButton1Click();       // OK
  void LMDSpeedButton2Click();  // Bibliothek Updaten

  tarn::project::LibrarySelection& selection() { return selection_; }
  tarn::project::LibrarySaver& rsPropSaver1() { return saver_; }
  // Whether the file of entry `row` was found (a missing one is shown greyed).
  bool entryFound(int row) const;

  QListWidget* LMDCheckListBox1 = nullptr;
  QLineEdit* LMDFileOpenEdit1 = nullptr;
  QToolButton* browse_button = nullptr;
  QPushButton* LMDButton5 = nullptr;
  QPushButton* LMDButton4 = nullptr;
  QPushButton* LMDButton3 = nullptr;
  QPushButton* LMDSpeedButton2 = nullptr;
  QPushButton* LMDButton1 = nullptr;
  QPushButton* LMDButton2 = nullptr;

 private:
  void retranslate();
  void readChecks();
  void insertOrReplace(bool replace);
  void browse();
  static constexpr int kFoundRole = Qt::UserRole + 1;

  TrsStorage* settings_;
  QString program_folder_;
  tarn::project::LibrarySelection selection_;
  tarn::project::LibrarySaver saver_{selection_};
};
