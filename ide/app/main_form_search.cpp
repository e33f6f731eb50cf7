/*
 * Ties the search dialog, its menu and the result list to the main window. The dialog calls back
 * here for the active editor, the file lists and the text of open files, and delivers its hits as
 * plain text lines. A double click parses such a line back into a path and a line number and hands
 * both to show_source_line. The enabled states are recomputed after each menu command and whenever
 * another document window becomes active.
 */
#include "main_form_search.hpp"

#include "active_language.hpp"
#include "editor_control.hpp"
#include "lang_table.hpp"
#include "main_form.hpp"
#include "result_line.hpp"
#include "tmdi_child.hpp"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

using tarn::search::TSearchForm;

SearchController::SearchController(TMainForm* main) : QObject(main), main_(main) {
  setObjectName(QStringLiteral("SearchController"));
  // Has to exist before the first UpdateActions(), which dereferences form_ to read its found
  // flag.
  form_ = new TSearchForm(*this, &main->rsMainStorage.storage(), main);

  Search1 = new QAction(main);
  Search1->setObjectName(QStringLiteral("Search1"));
  Search1->setShortcut(QKeySequence::Find);
  Replace1 = new QAction(main);
  Replace1->setObjectName(QStringLiteral("Replace1"));
  Replace1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  SearchAgain1 = new QAction(main);
  SearchAgain1->setObjectName(QStringLiteral("SearchAgain1"));
  SearchAgain1->setShortcut(QKeySequence(Qt::Key_F3));
  connect(Search1, &QAction::triggered, this, [this] {
    form_->ShowPage(TSearchForm::kSearchPage);
    UpdateActions();
  });
  connect(Replace1, &QAction::triggered, this, [this] {
    form_->ShowPage(TSearchForm::kReplacePage);
    UpdateActions();
  });
  connect(SearchAgain1, &QAction::triggered, this, [this] {
    form_->SearchAgain();
    UpdateActions();
  });

  // After "Datei", before the rest.
  menu_ = new QMenu(main);
  menu_->setObjectName(QStringLiteral("SearchMenu"));
  menu_->addActions({Search1, Replace1, SearchAgain1});
  const QList<QAction*> bar = main->menuBar()->actions();
  // value(1) is null when the bar has fewer than two menus; insertMenu() then appends at the end.
  main->menuBar()->insertMenu(bar.value(1), menu_);

  connect(main->DocumentArea, &QMdiArea::subWindowActivated, this, [this] { UpdateActions(); });
  connect(main->HTMListBox1, &QListWidget::itemDoubleClicked, this,
          &SearchController::HTMListBox1DblClick);
  // HTMListBox1DblClick() reads this at click time, so a handler assigned later takes over at
  // once.
  show_source_line = [this](const QString& path, int line) { openAt(path, line); };

  // The actions and the menu were created without text; this gives them their first captions.
  retranslate();
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });
  UpdateActions();
}

SearchController::~SearchController() = default;

void SearchController::retranslate() {
  menu_->setTitle(LangPick("&Suchen", "&Search"));
  Search1->setText(LangPick("Suchen", "Search"));
  Replace1->setText(LangPick("Ersetzen", "Replace"));
  SearchAgain1->setText(LangPick("Weitersuchen", "Search again"));
}

void SearchController::UpdateActions() {
  const bool editor = main_->DocumentArea->activeSubWindow() != nullptr && activeEditor();
  Search1->setEnabled(editor);
  Replace1->setEnabled(editor);
  SearchAgain1->setEnabled(form_->found);
}

QsciScintilla* SearchController::activeEditor() {
  TMDIChild* child = main_->activeChild();
  return child ? child->SynMem1 : nullptr;
}

QStringList SearchController::projectFiles() {
  QStringList out;
  for (const QString& f : main_->prj_files) {
    // With folder "/p", the entry "src/../a.bas" becomes "/p/a.bas". An absolute entry, or any
    // entry while the folder is empty, passes through unchanged.
    if (QFileInfo(f).isRelative() && !main_->prj_folder.isEmpty())
      out.append(QDir::cleanPath(QDir(main_->prj_folder).filePath(f)));
    else
      out.append(f);
  }
  return out;
}

// Windows without a path are skipped. If editors() gives C, B, A and B has no path, the result is
// A, C.
QStringList SearchController::openFiles() {
  QStringList out;
  const QList<TMDIChild*> children = main_->editors();
  // editors() is the most recent first; the windows' own order is the reverse of it.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (!(*it)->path.isEmpty()) out.append((*it)->path);
  return out;
}

std::optional<QString> SearchController::openText(const QString& path) const {
  TMDIChild* child = main_->FindEditor(path);
  // nullopt means that no editor holds the file; an open but empty document gives an empty string
  // instead.
  if (!child || !child->SynMem1) return std::nullopt;
  return child->SynMem1->text();
}

void SearchController::beginSearchResults() {
  main_->HTMListBox1->clear();
  main_->BottomPages->setCurrentWidget(main_->HTMListBox1);
}

void SearchController::addSearchResult(const QString& line) {
  main_->HTMListBox1->addItem(line);
}

void SearchController::HTMListBox1DblClick(QListWidgetItem* item) {
  if (!item) return;
  const std::optional<tarn::search::ResultLocation> loc =
      tarn::search::ParseResultLine(item->text());
  // Lines that are no hit, and hits whose file has since disappeared, are ignored without a
  // message.
  if (!loc || !QFileInfo(loc->path).isFile()) return;
  if (show_source_line) show_source_line(loc->path, loc->line);
}

void SearchController::openAt(const QString& path, int line) {
  TMDIChild* child = main_->OpenEditor(path);
  if (!child || !child->SynMem1) return;
  child->SynMem1->setCursorPosition(line - 1, 0);
  child->SynMem1->ensureLineVisible(line - 1);
  child->SynMem1->setFocus();
}
