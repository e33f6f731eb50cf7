#pragma once
// TSearchForm: the search dialog ("Suchen/Ersetzen"), with a page for the active editor, one for
// the project's or the open files and one for replacing. It sets up the engine from its
// controls and runs it on the editor the host names; the project search's result lines go to
// the host's result list. Its options and text histories are kept by its saver in section
// "SearchForm.rsPropSaver1": loaded when it is created, saved when it closes.

#include "project_search.hpp"
#include "search_pattern.hpp"
#include "text_search.hpp"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QsciScintilla;
class TrsStorage;
class TrsWidgetSaver;

namespace tarn::search {

class RadioGroup;

// What the dialog reaches in the main window.
class SearchFormHost {
 public:
  virtual ~SearchFormHost() = default;
  // The active editor window's control; none without one.
  virtual QsciScintilla* activeEditor() = 0;
  virtual QStringList projectFiles() = 0;
  virtual QStringList openFiles() = 0;  // the document windows' files in window order
  virtual const OpenDocuments& openDocuments() = 0;
  // Shows the result page emptied.
  virtual void beginSearchResults() = 0;
  virtual void addSearchResult(const QString& line) = 0;
};

class TSearchForm : public QDialog {
  Q_OBJECT

 public:
  enum Page { kSearchPage = 0, kProjectPage = 1, kReplacePage = 2 };

  TSearchForm(SearchFormHost& host, TrsStorage* storage, QWidget* parent = nullptr);
  ~TSearchForm() override;

  // Shows the dialog modally at a page.
  void ShowPage(int page);
  // What showing does before the dialog runs (also for tests that drive it without exec).
  void FormShow(int page);
  // Repeats the last search in the active editor from its caret ("Weitersuchen"); after a search
  // in the selected text of that editor, inside that selection.
  void SearchAgain();

  void PresetText();
  void UpdateButtons();

  // The buttons.
  void Button1Click();     // search: OK
  void Button2Click();     // search: "Alle Suchen"
  void LMDButton1Click();  // project: OK
  void Button4Click();     // replace: OK
  void Button6Click();     // replace: "Alle Ersetzen"

  bool found = false;
  bool project_search = false;
  QString searched_file;

  QTabWidget* PageControl1 = nullptr;
  // "Suchen"
  QComboBox* ComboBox1 = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr;
  RadioGroup *RadioGroup1 = nullptr, *RadioGroup2 = nullptr, *RadioGroup3 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
  // "Projektsuche"
  QComboBox* LMDComboBox1 = nullptr;
  QCheckBox *LMDCheckBox1 = nullptr, *LMDCheckBox2 = nullptr, *LMDCheckBox3 = nullptr;
  RadioGroup* LMDRadioGroup1 = nullptr;
  QPushButton *LMDButton1 = nullptr, *LMDButton3 = nullptr;
  // "Ersetzen"
  QComboBox *ComboBox2 = nullptr, *ComboBox3 = nullptr;
  QCheckBox *CheckBox4 = nullptr, *CheckBox5 = nullptr, *CheckBox8 = nullptr, *CheckBox6 = nullptr;
  RadioGroup *RadioGroup4 = nullptr, *RadioGroup5 = nullptr, *RadioGroup6 = nullptr;
  QPushButton *Button4 = nullptr, *Button6 = nullptr, *Button5 = nullptr;

  const SearchPattern& lastPattern() const { return last_pattern_; }

 private:
  void buildSearchPage();
  void buildProjectPage();
  void buildReplacePage();
  void retranslate();
  void registerProperties();
  // Sets up a search from a page (0 search, 1 project, 2 replace); nothing (after telling why)
  // when a regular expression does not compile.
  std::optional<SearchPattern> PrepareSearch(int kind);
  void notFound(const QString& text);
  void pageChanged(int page);
  void makeOkTheDefault(int page);
  // Keeps the selected scope a search in `editor` ended with, for "Weitersuchen".
  void keepScope(const TextSearch& search, QsciScintilla* editor);

  SearchFormHost& host_;
  TrsWidgetSaver* saver_ = nullptr;
  SearchPattern last_pattern_;
  std::optional<SearchScope> last_scope_;
  QPointer<QsciScintilla> last_scope_editor_;
  QLabel* labels_[4] = {};
  int previous_page_ = 0;
};

}  // namespace tarn::search
