#pragma once
// The main window's search commands: "Suchen", "Ersetzen" and "Weitersuchen" in a menu of their
// own, the search dialog on the active editor, and the result page whose lines open their file
// at their line on a double click. The main form creates one as its child.

#include "project_search.hpp"
#include "search_form.hpp"

#include <QObject>

#include <functional>

class QAction;
class QListWidgetItem;
class QMenu;
class TMainForm;

class SearchController : public QObject,
                         public tarn::search::SearchFormHost,
                         public tarn::search::OpenDocuments {
  Q_OBJECT

 public:
  explicit SearchController(TMainForm* main);
  ~SearchController() override;

  // Opens a file at a 1-based line and marks it; by default the editor's caret goes there.
  // The build's message list puts its own in place.
  std::function<void(const QString& path, int line)> show_source_line;

  tarn::search::TSearchForm* form() const { return form_; }
  QAction* Search1 = nullptr;
  QAction* Replace1 = nullptr;
  QAction* SearchAgain1 = nullptr;

  // A double click on a result line.
  void HTMListBox1DblClick(QListWidgetItem* item);
  void UpdateActions();

  // SearchFormHost
  QsciScintilla* activeEditor() override;
  QStringList projectFiles() override;
  QStringList openFiles() override;
  const tarn::search::OpenDocuments& openDocuments() override { return *this; }
  void beginSearchResults() override;
  void addSearchResult(const QString& line) override;
  // OpenDocuments
  std::optional<QString> openText(const QString& path) const override;

 private:
  void retranslate();
  void openAt(const QString& path, int line);

  TMainForm* main_;
  tarn::search::TSearchForm* form_ = nullptr;
  QMenu* menu_ = nullptr;
};
