/*
 * Carries a build from the Compile action to the selected error line in the editor.
 * Compile1Execute checks and saves the project, then runBuild hands a BuildProject to a
 * BuildDriver, which writes its messages into log_. The log's signals fill HTMListBox2 in batches,
 * and because a list row has the same index as its log line, Next, Previous and double click can
 * turn a row into a file position for ShowSourceLine. building_ and stop_ tie the parts together:
 * they decide which actions are enabled, whether messages are batched and whether afterBuild has
 * to wait.
 */
#include "active_language.hpp"
#include "auto_replace.hpp"
#include "build_controller.hpp"
#include "build_texts.hpp"
#include "editor_control.hpp"
#include "escape_shortcut.hpp"
#include "lang_table.hpp"
#include "main_form.hpp"
#include "library_selection.hpp"
#include "message_box.hpp"
#include "source_syntax.hpp"
#include "syntax_types.hpp"
#include "tmdi_child.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <exception>

using tarn::build::BuildDriver;
using tarn::build::BuildProject;
using tarn::build::BuildResult;
using tarn::build::BuildText;
using tarn::build::MessageLocation;

namespace {

// "Dateien vor Kompilation": ask, always save, never save.
constexpr int kAskBeforeSaving = 0;
// Never save has no constant: any stored value other than 0 and 1 leaves save false in
// saveModifiedFiles, and the build goes on without saving.
constexpr int kAlwaysSave = 1;

QString text(const char* key, const QStringList& args = {}) {
  // The language is read at each call, so a switch takes effect with the next message.
  return BuildText(key, LangDispatcher::instance().activeLanguage(), args);
}

// The whole text with every word corrected as auto-replace corrects a word while typing; words
// in comments and string literals stay as written.
QString correctedText(const QString& text, const tarn::editor::AutoReplacer& replacer,
                      const tarn::editor::TokenList* tokens) {
  using tarn::editor::AutoReplacer;
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    // Characters outside words are copied one by one. With "ab+c", if only the letters are word
    // characters, the passes handle "ab", then "+", then "c".
    if (!AutoReplacer::isWordChar(text[i])) {
      out += text[i++];
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && AutoReplacer::isWordChar(text[end])) ++end;
    const QString word = text.mid(i, end - i);
    const std::optional<QString> replacement = replacer.lookup(word);
    // Tokens are looked up by the position in the original text, not in out, so replacements of
    // another length do not shift the later lookups.
    const tarn::editor::Token* token = tokens ? tarn::editor::tokenAt(*tokens, int(i)) : nullptr;
    const bool in_string = token && token->type == tarn::syntax::kTokString;
    if (replacement && !in_string && AutoReplacer::accept(tokens, int(i), word, *replacement))
      out += *replacement;
    else
      out += word;
    // Goes on behind the original word; a replacement is not itself looked up again.
    i = end;
  }
  return out;
}

// Corrects the editor's whole text in one undoable step; the caret stays where it was.
void correctWholeText(tarn::editor::TMDIChild& child) {
  tarn::editor::AutoReplacer replacer;
  replacer.setItems(child.autoReplaceItemList());
  tarn::editor::EditorControl* editor = child.SynMem1;
  const QString text = editor->text();
  // The tokens must belong to this very text, since they are matched by character position.
  // Compile1Execute calls RefreshEditorSyntax before it corrects any editor.
  const QString corrected = correctedText(text, replacer, child.syntaxResults());
  // A text without corrections is not touched, so it gets no empty undo step and this function
  // gives it no reason to count as modified.
  if (corrected == text) return;
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  // Selecting and replacing everything moves the caret, hence the saved position; the undo bracket
  // makes removal and insertion a single step.
  editor->beginUndoAction();
  editor->selectAll();
  editor->replaceSelectedText(corrected);
  editor->endUndoAction();
  editor->setCursorPosition(line, index);
}

}  // namespace

BuildController::BuildController(TMainForm& form) : QObject(&form), form_(form) {
  Compile1 = new QAction(&form);
  Compile1->setObjectName(QStringLiteral("Compile1"));
  Compile1->setShortcut(QKeySequence(Qt::Key_F9));
  NextError1 = new QAction(&form);
  NextError1->setObjectName(QStringLiteral("NextError1"));
  NextError1->setShortcut(QKeySequence(Qt::Key_F11));
  PrevError1 = new QAction(&form);
  PrevError1->setObjectName(QStringLiteral("PrevError1"));
  PrevError1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F11));
  // While a build runs, Compile is disabled and F9 stops the build, as Escape does.
  StopBuild1 = new QAction(&form);
  StopBuild1->setObjectName(QStringLiteral("StopBuild1"));
  StopBuild1->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_F9)});
  // F9 belongs to two actions, and Qt triggers neither when both are enabled, because the key is
  // then ambiguous. updateActions keeps them exclusive: Compile1 needs building_ false, StopBuild1
  // needs it true.
  StopBuild1->setEnabled(false);
  for (QAction* a : {Compile1, StopBuild1, NextError1, PrevError1}) {
    a->setShortcutContext(Qt::ApplicationShortcut);
    form.addAction(a);
  }
  connect(Compile1, &QAction::triggered, this, [this] { Compile1Execute(); });
  connect(StopBuild1, &QAction::triggered, this, [this] { StopBuild(); });
  // Escape reaches Stop Build also from an editor, which keeps Escape for itself otherwise.
  new EscapeShortcut(form, *StopBuild1);
  connect(NextError1, &QAction::triggered, this, [this] { NextError1Execute(); });
  connect(PrevError1, &QAction::triggered, this, [this] { PrevError1Execute(); });

  menu_ = form.menuBar()->addMenu(QString());
  menu_->addActions({Compile1, StopBuild1, NextError1, PrevError1});
  // Compile1 depends on form_.prj_state, for which no signal is connected here, so the state is
  // read again when the menu opens.
  connect(menu_, &QMenu::aboutToShow, this, [this] { updateActions(); });

  form.HTMListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Row numbers serve as log indices, so the rows must stay in the order in which they were added.
  form.HTMListBox2->setSortingEnabled(false);
  // Every message is one line of text: rows of one height are laid out without measuring each.
  form.HTMListBox2->setUniformItemSizes(true);
  connect(form.HTMListBox2, &QListWidget::itemDoubleClicked, this,
          [this] { HTMListBox2DblClick(); });
  flush_timer_ = new QTimer(this);
  flush_timer_->setSingleShot(true);
  flush_timer_->setInterval(50);
  connect(flush_timer_, &QTimer::timeout, this, &BuildController::flushMessages);
  // The count of shown lines must restart with the log. If 40 stayed after a clear, flushMessages
  // would take the first 40 new lines as already shown and leave them out.
  connect(&log_, &tarn::build::MessageLog::cleared, this, [this] {
    flush_timer_->stop();
    shown_lines_ = 0;
    form_.HTMListBox2->clear();
  });
  connect(&log_, &tarn::build::MessageLog::lineAdded, this, &BuildController::lineAdded);

  retranslate();
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });
  updateActions();
}

void BuildController::retranslate() {
  menu_->setTitle(LangPick("&Übersetzen", "&Build"));
  Compile1->setText(LangPick("&Kompilieren", "&Compile"));
  StopBuild1->setText(LangPick("Übersetzung &abbrechen", "&Stop Build"));
  NextError1->setText(LangPick("Nächster Fehler", "Next Error"));
  PrevError1->setText(LangPick("Vorheriger Fehler", "Previous Error"));
}

void BuildController::updateActions() {
  Compile1->setEnabled(form_.prj_state != 0 && !building_);
  // Once a stop is requested the action goes grey, although the build may still need time to end.
  StopBuild1->setEnabled(building_ && !stop_.requested());
  NextError1->setEnabled(log_.next_location);
  PrevError1->setEnabled(log_.prev_location);
}

void BuildController::ClearMessages() {
  log_.clear();
  log_.next_location = false;
  log_.prev_location = false;
  updateActions();
}

void BuildController::lineAdded(int) {
  if (!building_) {
    flushMessages();
  } else if (!flush_timer_->isActive()) {
    // A running timer is not restarted, so a steady stream of messages still appears about every
    // 50 ms instead of waiting for a pause.
    flush_timer_->start();
  }
}

void BuildController::flushMessages() {
  // Also called directly, not just by the timer; a pending tick would then find nothing left to
  // add.
  flush_timer_->stop();
  const int count = log_.size();
  if (shown_lines_ >= count) return;
  QListWidget* list = form_.HTMListBox2;
  // Adds just the part not yet shown: with 40 lines shown and 55 in the log, the last 15 become
  // new rows.
  list->addItems(log_.lines().mid(shown_lines_));
  shown_lines_ = count;
  if (form_.BottomPages->currentWidget() != list) form_.BottomPages->setCurrentWidget(list);
  list->scrollToItem(list->item(count - 1), QAbstractItemView::PositionAtTop);
  // Takes away the current row, so currentRow() gives -1 afterwards, while NoUpdate leaves the
  // selection as it is.
  list->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
}

BuildProject BuildController::project() const {
  BuildProject p;
  p.chip = form_.prj_chip;
  p.options = form_.prj_options;
  p.language = LangDispatcher::instance().activeLanguage();
  p.folder = form_.prj_folder;
  p.name = form_.prj_name;
  p.files = form_.prj_files;
  // A library source that has been set takes precedence over the project's stored selection; with
  // neither a source nor an open project the library list stays empty.
  if (library_source_) {
    p.libraries = library_source_();
  } else if (form_.prj_state != 0) {
    p.libraries = tarn::project::SelectedLibraryPaths(
        tarn::project::LoadLibrarySelection(form_.project.rsProjStorage), form_.program_folder);
  }
  p.program_folder = form_.program_folder;
  return p;
}

// True means the build may go on, which includes the case that the user declined to save. False
// comes just from a file whose save was not carried out.
bool BuildController::saveModifiedFiles(int modified) {
  if (modified == 0) return true;
  const QString section = QStringLiteral("\\OptIDEForm.rsPropSaver1\\");
  const int rule =
      form_.rsMainStorage.readInteger(section + "RadioChgFiles.ItemIndex", kAskBeforeSaving);
  bool save = rule == kAlwaysSave;
  if (rule == kAskBeforeSaving)
    save = ShowMessageBox(text("IDS_57"), mtWarning, mbYes | mbNo) == mrYes;
  if (!save) return true;
  // Each file as Ctrl+S saves it: another program's version is replaced only after Yes. No
  // keeps that version, and the build stops rather than compile a file the user has not seen.
  for (const QString& file : form_.prj_files) {
    tarn::editor::TMDIChild* child = form_.FindEditor(file);
    if (child && child->modified && !form_.SaveAfterAsking(child)) return false;
  }
  return true;
}

// Runs the function at once when no build is active; otherwise runBuild calls it at its end, in
// the order of the requests.
void BuildController::afterBuild(std::function<void()> then) {
  if (!building_) {
    then();
    return;
  }
  after_build_.append(std::move(then));
}

void BuildController::Compile1Execute() {
  if (building_) return;
  if (form_.prj_chip < 1 || form_.prj_chip > 4) {
    // A processor the project file names that none of the models has: said, not ignored.
    ShowMessageBox(text("BUILD_BAD_CHIP", {QString::number(form_.prj_chip)}), mtError, mbOK);
    return;
  }
  // Removes the mark of an earlier error or stop before the texts can change.
  MarkLine(-1, 0, nullptr);
  if (!form_.project.SaveProjectIfModified()) return;
  form_.RefreshEditorSyntax();

  const BuildProject p = project();
  const tarn::build::BuildSurvey survey = tarn::build::SurveyFiles(p.files);
  const bool correct = form_.rsMainStorage.readBoolean(
      QStringLiteral("\\OptIDEForm.rsPropSaver1\\LMDCheckBox11.Checked"), false);
  // Counted after the correction, so that an editor changed by it is included in the question
  // about saving.
  int modified = 0;
  for (const QString& file : p.files) {
    tarn::editor::TMDIChild* child = form_.FindEditor(file);
    if (!child) continue;
    if (correct) correctWholeText(*child);
    if (child->modified) ++modified;
  }
  // Stands before saveModifiedFiles: without a source there is nothing to compile, so the user is
  // not asked about saving. Outputs of an earlier build are deleted so they cannot pass for the
  // result of this one.
  if (survey.sources == 0) {
    BuildDriver::DeleteStaleOutputs(p);
    listFailure(text("IDS_56"), false);
    ShowMessageBox(text("IDS_56"), mtError, mbOK);
    return;
  }
  if (!saveModifiedFiles(modified)) return;

  runBuild(p);
}

void BuildController::runBuild(const BuildProject& p) {
  building_ = true;
  // A stop request left from the last build would end this one too. The reset comes before
  // updateActions, which reads it to enable Stop.
  stop_.reset();
  updateActions();
  BuildResult result;
  // Records whether the driver emptied the log. If it did, the log belongs to this build and a
  // failure is added below its lines; if not, listFailure first removes the old build's messages.
  bool cleared = false;
  const QMetaObject::Connection watch_clear =
      connect(&log_, &tarn::build::MessageLog::cleared, this, [&cleared] { cleared = true; });
  try {
    // Looked up at every build: a tool installed while the environment runs is found.
    const QString beside = QCoreApplication::applicationDirPath();
    BuildDriver driver(log_,
                       tools_ ? *tools_ : tarn::build::FindBuildTools(p.program_folder, beside));
    // Tool folders go with the tools searched for here; tools that were set from outside are used
    // without them.
    if (!tools_) driver.setToolFolders(tarn::build::BuildToolFolders(p.program_folder, beside));
    if (now_) driver.setClock(now_);
    driver.setStop(&stop_);
    result = driver.run(p);
  } catch (const std::exception& e) {
    // The build's tool is gone with the driver; what it left behind is no build's output.
    BuildDriver::DeleteUnfinishedOutputs(p);
    result = BuildResult();
    result.box = text("BUILD_EXCEPTION", {QString::fromLocal8Bit(e.what())});
  } catch (...) {
    BuildDriver::DeleteUnfinishedOutputs(p);
    result = BuildResult();
    result.box = text("BUILD_EXCEPTION", {QString()});
  }
  // The connection refers to the local variable cleared, so it must not outlive this function.
  disconnect(watch_clear);
  // Reset before the flush and the message box: lines appended from here on are shown at once, and
  // actions and afterBuild see the build as over.
  building_ = false;
  flushMessages();

  if (!result.box.isEmpty()) {
    listFailure(result.box, cleared);
    ShowMessageBox(result.box, mtError, mbOK);
  }
  if (result.finished) {
    form_.not_transferred = true;
    // Emitted before the source index is looked up below, so that the debugger can load the new
    // symbols first.
    emit symbolFileRebuilt(result.symbol_file);
    // A first_location of -1 means there is no message to jump to.
    if (result.first_location != -1) GotoNextLocation(0);
  }
  if (form_.active_child)
    form_.active_child->src_index = form_.debugger().FindSourceIndex(form_.active_child->path);
  form_.RepaintEditors();
  updateActions();
  emit buildFinished();
  // The list is emptied before the calls, so a function that starts another build, during which
  // more requests are queued, does not change the list being walked.
  const QList<std::function<void()>> waiting = std::exchange(after_build_, {});
  for (const std::function<void()>& then : waiting) then();
}

void BuildController::listFailure(const QString& reason, bool cleared) {
  if (!cleared) {
    ClearMessages();
    log_.append(text("IDS_90", {form_.prj_name}));
  }
  // The log holds one row per line, so a reason of "A\nB" becomes two entries.
  for (const QString& line : reason.split(u'\n')) log_.append(line);
  flushMessages();
}

void BuildController::StopBuild() {
  if (!building_) return;
  // Only a request: the driver sees it through the pointer given to setStop, and building_ stays
  // true until runBuild is done.
  stop_.request();
  updateActions();
}

// Asks and nothing more; on true the caller still has to stop the build.
bool BuildController::confirmStopForClose() {
  return ShowMessageBox(text("BUILD_STOP_TO_CLOSE"), mtWarning, mbYes | mbNo) == mrYes;
}

// Direction is +1 for forward and -1 for backward. Gives the row found or -1; with select false
// neither the list nor the editors change.
int BuildController::FindMessageLocation(int index, int direction, bool select) {
  const int i = log_.FindMessageLocation(index, direction);
  if (i == -1 || !select) return i;
  QListWidget* list = form_.HTMListBox2;
  list->clearSelection();
  list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
  if (const std::optional<MessageLocation> loc = log_.location(i))
    ShowSourceLine(loc->path, loc->line, loc->column);
  return i;
}

void BuildController::UpdateErrorNavigation(int index) {
  log_.UpdateErrorNavigation(index);
  updateActions();
}

void BuildController::GotoNextLocation(int index) {
  // Cleared first, so that Next goes grey when the search finds nothing. A hit lets
  // UpdateErrorNavigation work out both flags anew from the row reached.
  log_.next_location = false;
  const int i = FindMessageLocation(index, +1, true);
  if (i != -1) UpdateErrorNavigation(i);
  updateActions();
}

void BuildController::NextError1Execute() {
  GotoNextLocation(form_.HTMListBox2->currentRow());
}

void BuildController::PrevError1Execute() {
  // The mirror of GotoNextLocation: Previous stays grey unless the backward search finds a row.
  log_.prev_location = false;
  const int i = FindMessageLocation(form_.HTMListBox2->currentRow(), -1, true);
  if (i != -1) UpdateErrorNavigation(i);
  updateActions();
}

void BuildController::HTMListBox2DblClick() {
  const int index = form_.HTMListBox2->currentRow();
  const std::optional<MessageLocation> loc = log_.location(index);
  if (!loc) return;
  ShowSourceLine(loc->path, loc->line, loc->column);
  UpdateErrorNavigation(index);
}

void BuildController::MarkLine(int line, int kind, tarn::editor::TMDIChild* child) {
  // Set before any repaint, so that an editor drawing itself reads the new mark and not the old
  // one.
  form_.mark_line = line;
  form_.mark_kind = kind;
  if (line == -1) {
    if (form_.mark_child) form_.mark_child->RepaintEditor();
    form_.mark_child = nullptr;
    return;
  }
  // Only the new editor is repainted. To move a mark between editors, call with -1 first, or the
  // old one keeps showing it.
  form_.mark_child = child;
  if (child) child->RepaintEditor();
}

void BuildController::ShowSourceLine(const QString& path, int line, int column) {
  tarn::editor::TMDIChild* child = form_.FindEditor(path);
  if (child) {
    form_.activateEditor(child);
  } else if (QFileInfo(path).isFile()) {
    child = form_.OpenEditor(path);
  } else {
    ShowMessageBox(text("IDS_148", {path}), mtError, mbOK);
    return;
  }
  if (!child) return;
  if (auto* window = qobject_cast<QMdiSubWindow*>(child->parentWidget());
      window && window->isMinimized())
    window->showNormal();

  // Line and column count from 1; a column of 0 is the start of the line. Both are kept
  // inside the text, which may have changed since the tool read it.
  tarn::editor::EditorControl* editor = child->SynMem1;
  const int last_line = std::max(editor->lines() - 1, 0);
  const int at_line = std::clamp(line - 1, 0, last_line);
  // The line end is cut off, so the column is worked out from the visible characters alone.
  QString line_text = editor->text(at_line);
  while (line_text.endsWith(u'\n') || line_text.endsWith(u'\r')) line_text.chop(1);
  const int at_column = tarn::build::ColumnIndex(line_text, column);
  editor->setCursorPosition(at_line, int(line_text.left(at_column).toUtf8().size()));
  editor->ensureLineVisible(at_line);

  MarkLine(-1, 0, nullptr);
  MarkLine(at_line, 1, child);
  // Focus is set after the current event has been handled, so that a click in the message list
  // cannot take it back. With child as context, the call is dropped if the editor is destroyed
  // before then.
  QTimer::singleShot(0, child, [child] { child->SynMem1->setFocus(); });
}
