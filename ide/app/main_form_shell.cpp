/*
 * Builds the help, tools, window and output-page commands of the main window and carries them out,
 * mostly on the editor that is active at that moment. The constructor fills the replaceable
 * function objects in seams, then makes the actions, the menus that hold them and the captions, in
 * that order because each step uses pointers set by the one before. Signals from the output lists
 * and the document area lead to updateActions(), which derives the enabled states afresh. Word
 * completion runs on into the parameter hint when the chosen entry ends in an empty pair of
 * brackets. The window state saved at the end of construction is the one a desktop reset returns
 * to.
 */
#include "main_form_shell.hpp"

#include "active_language.hpp"
#include "char_select_popup.hpp"
#include "debugger_core.hpp"
#include "editor_control.hpp"
#include "editor_options_dialog.hpp"
#include "file_dialogs.hpp"
#include "lang_table.hpp"
#include "project_texts.hpp"
#include "lexer_format_page.hpp"
#include "lexer_manager.hpp"
#include "literal_captions.hpp"
#include "main_form.hpp"
#include "main_form_project.hpp"
#include "message_box.hpp"
#include "project_tree.hpp"
#include "shell_commands.hpp"
#include "shell_open.hpp"
#include "shell_texts.hpp"
#include "tmdi_child.hpp"
#include "terminal_view.hpp"
#include "variable_window.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>
#include <stdexcept>

using tarn::editor::CompletionWord;
using tarn::editor::TMDIChild;

namespace {

// Raises the internal error of "Make Exception" when it receives its event.
class ExceptionRaiser : public QObject {
 public:
  using QObject::QObject;
  bool event(QEvent* event) override {
    // Test1 posts exactly this event type; everything else takes the normal QObject path.
    if (event->type() == QEvent::User) throw std::runtime_error("Make Exception");
    return QObject::event(event);
  }
};

const QString kToolsKey = QStringLiteral("\\MainForm.rsMainPropSaver\\Tools");
const QString kBarLayoutKey = QStringLiteral("\\MainForm.rsMainPropSaver\\Bar_Layout");
// The completion list's entries are joined by kListSeparator; an entry's kind follows its word
// after kKindSeparator.
constexpr char kListSeparator = '\n';
constexpr char kKindSeparator = '?';

// The sizes desktop reset gives the main window and its panels.
constexpr QSize kResetWindow(903, 789);
constexpr QSize kResetLeftPanel(261, 513);
constexpr int kResetBottomPanelHeight = 190;
constexpr int kResetTreeHeight = 250;
constexpr int kResetVariableColumns[2] = {250, 150};

// A small square in the colour of a completion kind, with its letter.
QPixmap kindIcon(int kind) {
  struct Style {
    QColor colour;
    char letter;
  };
  // The rows stand in the order of the kind numbers, starting at kind 1. The last one takes the
  // palette's text colour, so it is read when the icon is drawn.
  const Style styles[] = {{QColor(0, 128, 0), 'k'},
                          {QColor(128, 0, 128), 'c'},
                          {QColor(0, 0, 128), 'f'},
                          {QApplication::palette().color(QPalette::WindowText), 'v'}};
  // Kinds outside 1 to 4 are pulled to the nearest end: 0 uses row 0 with 'k', 7 uses row 3 with
  // 'v'.
  const Style& s = styles[qBound(1, kind, 4) - 1];
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.fillRect(1, 1, 10, 10, s.colour);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(9);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(0, 0, 12, 12), Qt::AlignCenter, QString(QChar(s.letter)));
  return pixmap;
}

QStringList listLines(const QListWidget& list) {
  QStringList lines;
  for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
  return lines;
}

}  // namespace

MainShellCommands::MainShellCommands(TMainForm& form)
    : QObject(&form), form_(form), printer_(std::make_unique<QPrinter>()) {
  // Every modal dialog here goes through this one function, so replacing it lets a caller answer
  // dialogs without showing them.
  seams.exec_dialog = [](QDialog& dialog) { return dialog.exec(); };
  exception_raiser_ = new ExceptionRaiser(this);
  // The debugger's symbol data, once the main window has a debugger that holds one.
  auto symbols = [this]() -> const tarn::debug::SymbolData* {
    // The cast runs at each call, not once at construction, so symbols turn up as soon as the
    // form's debugger is a DebuggerCore. Any other debugger gives null, which the users of this
    // lambda treat as having no data.
    auto* core = dynamic_cast<tarn::debug::DebuggerCore*>(&form_.debugger());
    return core != nullptr ? &core->state().symbols() : nullptr;
  };
  auto words = [](const std::vector<tarn::debug::CompletionEntry>& entries) {
    QList<CompletionWord> out;
    for (const auto& e : entries) out.append({QString::fromStdString(e.text), e.kind});
    return out;
  };
  // The helper lambdas are captured by copy because they are locals of the constructor, while the
  // seams live on after it.
  seams.completion_functions = [symbols, words] {
    std::vector<tarn::debug::CompletionEntry> list;
    if (const auto* data = symbols()) data->GetCompletionFunctions(list);
    return words(list);
  };
  seams.completion_variables = [symbols, words](const QString& path, int line) {
    std::vector<tarn::debug::CompletionEntry> list;
    if (const auto* data = symbols()) data->GetCompletionVariables(list, path.toStdString(), line);
    return words(list);
  };
  // The variable window on the bottom pages, once the debugger has put it there.
  seams.reset_variable_columns = [this](int first, int second) {
    // Looked up at call time; as long as no variable window exists the call does nothing.
    if (auto* window = form_.findChild<tarn::debug::VariableWindow*>()) {
      window->setColumnWidth(0, first);
      window->setColumnWidth(1, second);
    }
  };
  seams.find_scope = [symbols](const QString& name) -> std::optional<TSymScope> {
    const auto* data = symbols();
    const TSymScope* scope = data != nullptr ? data->FindScope(name.toStdString()) : nullptr;
    // An unknown name and missing symbol data both end as nullopt. A found scope is returned by
    // value, so the caller does not hold a pointer into the symbol table.
    if (scope == nullptr) return std::nullopt;
    return *scope;
  };
  buildActions();
  buildMenus();
  retranslate();
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          &MainShellCommands::retranslate);

  for (QListWidget* list : {form_.HTMListBox1, form_.HTMListBox2}) {
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      connect(list->model(), signal, this, &MainShellCommands::updateActions);
    // QListWidget::clear() resets the model instead of removing rows, so without this connection
    // the copy and clear commands would stay enabled on an emptied list.
    connect(list->model(), &QAbstractItemModel::modelReset, this,
            &MainShellCommands::updateActions);
  }
  connect(form_.DocumentArea, &QMdiArea::subWindowActivated, this,
          &MainShellCommands::updateActions);
  // eventFilter() needs these installations: the terminal for its resize events, the two status
  // panels for their mouse clicks.
  form_.AdTerminal1->installEventFilter(this);
  for (int panel : {0, 1}) form_.StatusPanels[panel]->installEventFilter(this);

  QStringList tools;
  try {
    form_.rsMainStorage.storage().ReadStrings(kToolsKey, tools);
  } catch (...) {
    tools.clear();  // a damaged value counts as no tools
  }
  RebuildToolsMenu(tools);
  // Taken after the menus are built. Docks or toolbars moved before this line would count as part
  // of the built-in layout that DesktopReset() restores.
  built_in_layout_ = form_.saveState();
  updateActions();
}

MainShellCommands::~MainShellCommands() = default;

TMDIChild* MainShellCommands::active() const {
  // Null while no editor is active; the commands that work on an editor test for this and return.
  return form_.active_child;
}

int MainShellCommands::execDialog(QDialog& dialog) {
  // Falls back to the plain modal call if the seam has been emptied.
  return seams.exec_dialog ? seams.exec_dialog(dialog) : dialog.exec();
}

void MainShellCommands::buildActions() {
  // Creates one action, stores it in the given member and connects it. It sets no text, which is
  // retranslate()'s task.
  auto make = [this](QAction*& action, const char* name, auto handler,
                     const QKeySequence& keys = {}) {
    action = new QAction(&form_);
    action->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, handler);
    // Adding the action to the form makes its shortcut work without a menu entry; AutoComplete1
    // and ParamCompletion1 are put in no menu here and depend on this.
    form_.addAction(action);
  };
  make(
      HelpContents1, "HelpContents1", [this] { ShowHelpContents(); }, QKeySequence::HelpContents);
  make(
      ContextHelp1, "ContextHelp1", [this] { ShowContextHelp(); },
      QKeySequence(Qt::CTRL | Qt::Key_F1));
  make(ASCIITabelle1, "ASCIITabelle1", [this] { ShowHelpKeyword(QStringLiteral("ASCII")); });
  make(LCDMatrix1, "LCDMatrix1", [this] { ShowHelpKeyword(QStringLiteral("LCD Matrix")); });
  make(Pinzuordnung1, "Pinzuordnung1", [this] {
    const bool open = form_.prj_state == 1 || form_.prj_state == 2;
    ShowHelpKeyword(
        PinAssignmentKeyword(LangDispatcher::instance().activeLanguage(), open, form_.prj_chip));
  });
  make(SelChar1, "SelChar1", [this] { InsertChar(); });
  make(ecCustomizeEditorOptionsAction1, "ecCustomizeEditorOptionsAction1",
       [this] { EditorOptions(); });
  make(ActDesktopReset, "ActDesktopReset", [this] { DesktopReset(); });
  make(DesktopRefresh1, "DesktopRefresh1", [this] {
    if (TMDIChild* child = active()) {
      child->RefreshSyntax();
      child->RepaintEditor();
    }
  });
  make(CopyClipboard1, "CopyClipboard1", [this] {
    // Copies all lines of the list, whatever is selected.
    QApplication::clipboard()->setText(listLines(*form_.HTMListBox2).join(QLatin1Char('\n')));
  });
  make(ClearList1, "ClearList1", [this] {
    form_.HTMListBox2->clear();
    // Runs after the list has been emptied, and only if something has registered for it.
    if (seams.reset_error_navigation) seams.reset_error_navigation();
  });
  make(SelectAll1, "SelectAll1", [this] {
    // A list view in single selection mode ignores selectAll(), so the mode is widened first. It
    // stays extended afterwards.
    form_.HTMListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    form_.HTMListBox2->selectAll();
  });
  make(CopyClipboard2, "CopyClipboard2", [this] { form_.AdTerminal1->copy(); });
  make(ClearList2, "ClearList2", [this] { form_.AdTerminal1->clear(); });
  make(CopyClipboard3, "CopyClipboard3", [this] {
    QApplication::clipboard()->setText(listLines(*form_.HTMListBox1).join(QLatin1Char('\n')));
  });
  make(ClearList3, "ClearList3", [this] { form_.HTMListBox1->clear(); });
  make(ActTerminal, "ActTerminal", [this] {
    if (seams.show_terminal) seams.show_terminal();
  });
  make(PrintSetup1, "PrintSetup1", [this] {
    // The dialog works directly on printer_, so the chosen setup lasts as long as this object.
    QPageSetupDialog dialog(printer_.get(), &form_);
    execDialog(dialog);
  });
  make(OpenDemo1, "OpenDemo1", [this] { OpenDemo(); });
  make(dxBarLargeButton2, "dxBarLargeButton2", [this] { ExploreDemos(); });
  make(OpenPath1, "OpenPath1", [this] { OpenFilePath(); });
  make(dxBarButton46, "dxBarButton46", [] { ShellOpen(ProductWebPage()); });
  make(Test1, "Test1", [this] {
    // Raised from an event of its own, so it leaves through the application's event delivery
    // (the environment's general error display) and not through the action's signal.
    QCoreApplication::postEvent(exception_raiser_, new QEvent(QEvent::User));
  });
  make(
      AutoComplete1, "AutoComplete1", [this] { AutoCompletePopup1GetAutoCompleteList(); },
      QKeySequence(Qt::CTRL | Qt::Key_Space));
  make(
      ParamCompletion1, "ParamCompletion1", [this] { ParamCompletion1GetParams(); },
      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space));
  ActTerminal->setEnabled(false);  // alive once a terminal window is connected
}

void MainShellCommands::buildMenus() {
  QMenu* help = form_.help_menu_;
  // The entries already in the help menu stay below the new block. All insertions name the same
  // action, so they keep their order. If the menu is empty this is null and Qt appends instead.
  QAction* first = help->actions().value(0);
  help->insertActions(first,
                      {HelpContents1, ContextHelp1, ASCIITabelle1, LCDMatrix1, Pinzuordnung1});
  help->insertSeparator(first);
  help->addSeparator();
  help->addActions({OpenDemo1, dxBarLargeButton2, dxBarButton46});
  help->addSeparator();
  help->addAction(Test1);

  tools_menu_ = new QMenu(&form_);
  tools_menu_->setObjectName(QStringLiteral("ToolsMenu"));
  // Inserting before the help menu's own action puts the tools menu directly to its left.
  form_.menuBar()->insertMenu(help->menuAction(), tools_menu_);
  tools_menu_->addActions({SelChar1, ecCustomizeEditorOptionsAction1, DesktopRefresh1, ActTerminal,
                           PrintSetup1, OpenPath1});
  tools_menu_->addSeparator();
  ToolsListItem = tools_menu_->addMenu(QString());
  ToolsListItem->setObjectName(QStringLiteral("ToolsListItem"));

  form_.window_menu_->addAction(ActDesktopReset);
  form_.window_menu_->addSeparator();
  WindowListItem = form_.window_menu_->addMenu(QString());
  WindowListItem->setObjectName(QStringLiteral("WindowListItem"));
  // The list is rebuilt each time the submenu opens, so opening, closing or renaming a window
  // needs no bookkeeping here.
  connect(WindowListItem, &QMenu::aboutToShow, this, &MainShellCommands::FillWindowList);

  // The three output pages' own menus.
  auto context = [this](QWidget* list, QList<QAction*> actions) {
    // The lambda below keeps a copy of the action pointers, so buildActions() has to run before
    // this.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list, actions](const QPoint& pos) {
              // Brings the enabled states up to date just before the menu is seen.
              updateActions();
              // The menu lives only for this one call; the actions belong to the form and survive
              // it.
              QMenu menu;
              menu.addActions(actions);
              menu.exec(list->mapToGlobal(pos));
            });
  };
  context(form_.HTMListBox2, {CopyClipboard1, ClearList1, SelectAll1});
  context(form_.AdTerminal1, {CopyClipboard2, ClearList2});
  context(form_.HTMListBox1, {CopyClipboard3, ClearList3});
}

void MainShellCommands::retranslate() {
  struct Caption {
    QAction* action;
    const char* german;
    const char* english;
  };
  // Read anew on each language change. An action added in buildActions() needs a row here, or it
  // stays without a caption.
  const Caption captions[] = {
      {HelpContents1, "&Hilfe", "&Help"},
      {ContextHelp1, "Kontext Hilfe", "Context Help"},
      {ASCIITabelle1, "ASCII Tabelle", "ASCII Table"},
      {LCDMatrix1, "LCD Matrix", "LCD Matrix"},
      {Pinzuordnung1, "Pinzuordnung", "Pin Assignment"},
      {SelChar1, "Zeichen einfügen", "Insert Char"},
      {ecCustomizeEditorOptionsAction1, "&Editor", "&Editor"},
      {ActDesktopReset, "Desktop zurücksetzen", "Desktop Reset"},
      {DesktopRefresh1, "Desktop Erneuern", "Refresh Dektop"},
      {CopyClipboard1, "in Ablage kopieren", "copy to Clipboard"},
      {ClearList1, "Löschen", "Clear"},
      {SelectAll1, "Alles Markieren", "Select &All"},
      {CopyClipboard2, "in Ablage kopieren", "Copy to Clipboard"},
      {ClearList2, "Löschen", "Clear"},
      {CopyClipboard3, "in Ablage kopieren", "Copy to Clipboard"},
      {ClearList3, "Löschen", "Clear"},
      {ActTerminal, "Terminal", "Terminal"},
      {PrintSetup1, "Druckereinstellung", "Printer Setup"},
      {OpenDemo1, "Öffne Demos", "Open Demos"},
      {dxBarLargeButton2, "Demo Programme", "Demo Programs"},
      {OpenPath1, "Öffne Datei Pfad", "Open File Path"},
      {dxBarButton46, "Tarnis Pro Webseite", "Tarnis Pro Website"},
      {Test1, "Make Exception", "Make Exception"},
      {AutoComplete1, "Vervollständigen", "Complete Word"},
      {ParamCompletion1, "Parameter anzeigen", "Show Parameters"},
  };
  for (const Caption& c : captions) c.action->setText(LangPick(c.german, c.english));
  tools_menu_->setTitle(LangPick("&Werkzeuge", "&Tools"));
  ToolsListItem->setTitle(LangPick("Externe Werkzeuge", "External Tools"));
  WindowListItem->setTitle(LangPick("Fensterliste", "Window List"));
}

void MainShellCommands::updateActions() {
  const bool messages = form_.HTMListBox2->count() > 0;
  const bool results = form_.HTMListBox1->count() > 0;
  CopyClipboard1->setEnabled(messages);
  ClearList1->setEnabled(messages);
  CopyClipboard3->setEnabled(results);
  ClearList3->setEnabled(results);
  // An open document window is enough for the context help entry, whereas the four editor commands
  // below need an active editor.
  ContextHelp1->setEnabled(!form_.DocumentArea->subWindowList().isEmpty());
  SelChar1->setEnabled(active() != nullptr);
  ecCustomizeEditorOptionsAction1->setEnabled(active() != nullptr);
  AutoComplete1->setEnabled(active() != nullptr);
  ParamCompletion1->setEnabled(active() != nullptr);
  // Follows the seam alone. Assigning show_terminal does not run this method, so the action
  // changes with the next update.
  ActTerminal->setEnabled(bool(seams.show_terminal));
}

bool MainShellCommands::eventFilter(QObject* watched, QEvent* event) {
  // The filter only listens. It passes the base class result on, so the terminal still handles its
  // resize and the panels their clicks.
  if (watched == form_.AdTerminal1 && event->type() == QEvent::Resize) {
    Panel2Resize();
  } else if (event->type() == QEvent::MouseButtonPress) {
    // Any mouse button counts. Panel 0 leads to the line dialog, panel 1 to the overwrite switch.
    for (int panel : {0, 1})
      if (watched == form_.StatusPanels[panel]) StatusPanelClick(panel);
  }
  return QObject::eventFilter(watched, event);
}

// ---- help

void MainShellCommands::ShowHelpContents() {
  // The index is made from help_file on each call, so a changed help file takes effect with the
  // next request.
  ShellOpen(HelpIndex(form_.help_file).contentsPage());
}

void MainShellCommands::ShowHelpKeyword(const QString& keyword, const QString& dialect) {
  ShellOpen(HelpIndex(form_.help_file).pageFor(keyword, dialect));
}

void MainShellCommands::ShowContextHelp() {
  TMDIChild* child = active();
  if (child == nullptr) return;
  tarn::editor::EditorControl* editor = child->SynMem1;
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  const QString word = editor->wordAtLineIndex(line, index);
  // With the caret on no word there is nothing to look up, so the contents page opens instead.
  if (word.isEmpty()) {
    ShowHelpContents();
    return;
  }
  // The character before the word: "#pragma" and "$opc" are looked up with their sign.
  const long position = editor->positionFromLineIndex(line, index);
  const long start = editor->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, position, true);
  // A word at position 0 has nothing before it; the null character then stands for no sign.
  const char before =
      start > 0 ? char(editor->SendScintilla(QsciScintilla::SCI_GETCHARAT, start - 1)) : '\0';
  ShowHelpKeyword(HelpKeyword(word, QLatin1Char(before)), HelpDialect(child->path));
}

// ---- editor

void MainShellCommands::InsertChar() {
  TMDIChild* child = active();
  if (child == nullptr) return;
  CharSelectPopup popup(&form_);
  popup.move(QCursor::pos());
  // Accepting without a chosen character counts as a cancel.
  if (execDialog(popup) != QDialog::Accepted || popup.selected().isNull()) return;
  auto* editor = child->SynMem1;
  // Taken before the insertion, because insert() leaves the caret in front of the new text. With
  // the caret at 10, an 'ä' fills the bytes 10 and 11 of the UTF-8 text, and the position after it
  // is 12.
  const long pos = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  editor->insert(QString(popup.selected()));
  // The caret goes behind the new character, however many bytes it takes.
  editor->SendScintilla(QsciScintilla::SCI_GOTOPOS,
                        editor->SendScintilla(QsciScintilla::SCI_POSITIONAFTER, pos));
  editor->setFocus();
}

void MainShellCommands::EditorOptions() {
  TMDIChild* child = active();
  if (child == nullptr) return;
  EditorOptionsDialog dialog(&form_);
  // The dialog starts from the active editor's values alone; on acceptance they are written to all
  // open editors, which evens out differences between them.
  dialog.load(child->editorSettings());
  using tarn::syntax::Language;
  for (Language language : {Language::TarnBasic, Language::TarnC})
    dialog.formats->setFormats(language, form_.lexers_->formats(language));
  // A document without a recognised language leaves the dialog's initial format selection alone.
  if (const auto language = child->language()) dialog.formats->select(*language, 0);
  // All storing into editors and lexers comes after this line, so a cancelled dialog leaves them
  // as they were.
  if (execDialog(dialog) != QDialog::Accepted) return;
  // Every open editor takes the new values; the active one's saver keeps them for new windows.
  for (TMDIChild* editor : form_.editors()) {
    dialog.store(editor->editorSettings());
    editor->ApplyEditorSettings();
  }
  // Saved once, after the loop, and through the active editor only, since all of them now hold the
  // same values.
  child->SaveEditorSettings();
  // The formats are the main window's (every lexer it makes takes them); its saver keeps them.
  for (Language language : {Language::TarnBasic, Language::TarnC})
    form_.lexers_->setFormats(language, dialog.formats->formats(language));
  // Runs after the formats of both languages are set, so that applying and saving happen once and
  // cover both.
  form_.applyLexerFormats();
  form_.saveMainSettings();
}

void MainShellCommands::StatusPanelClick(int panel) {
  TMDIChild* child = active();
  if (child == nullptr) return;
  auto* editor = child->SynMem1;
  // Panel 1 switches between insert and overwrite mode; any other number opens the line dialog.
  if (panel == 1) {
    editor->setOverwriteMode(!editor->overwriteMode());
    child->UpdateStatusBar();
    return;
  }
  QInputDialog dialog(&form_);
  dialog.setWindowTitle(LangPick("Gehe Zeile", "Go to Line"));
  dialog.setLabelText(LangPick("Zeile:", "Line:"));
  dialog.setInputMode(QInputDialog::IntInput);
  // The range has to be set before the value: a QInputDialog starts with an upper limit of 99 and
  // would cut a caret line of 150 down to that.
  dialog.setIntRange(1, qMax(1, editor->lines()));
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  dialog.setIntValue(line + 1);
  if (execDialog(dialog) != QDialog::Accepted) return;
  editor->setCursorPosition(dialog.intValue() - 1, 0);
  editor->ensureLineVisible(dialog.intValue() - 1);
  editor->setFocus();
}

void MainShellCommands::AutoCompletePopup1GetAutoCompleteList() {
  TMDIChild* child = active();
  if (child == nullptr) return;
  auto* editor = child->SynMem1;
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  const QList<CompletionWord> functions =
      seams.completion_functions ? seams.completion_functions() : QList<CompletionWord>();
  // The line handed over is the control's own, counted from 0. A missing seam simply adds no
  // words.
  const QList<CompletionWord> variables = seams.completion_variables
                                              ? seams.completion_variables(child->path, line)
                                              : QList<CompletionWord>();
  const QList<CompletionWord> words = BuildCompletionList(child->word_list, functions, variables);
  // Leaves before anything on the control or the stored connection is touched.
  if (words.isEmpty()) return;
  // The kind number doubles as the image number in the list. Images belong to one editor control,
  // so they are registered on the one about to show the list.
  for (int kind = 1; kind <= 4; ++kind) editor->registerImage(kind, kindIcon(kind));
  QStringList items;
  // A word "Print" of kind 3 becomes "Print?3" and gets that image; a kind outside 1 to 4 is sent
  // as the bare word without an icon.
  for (const CompletionWord& w : words)
    items << (w.kind >= 1 && w.kind <= 4
                  ? w.word + QLatin1Char(kKindSeparator) + QString::number(w.kind)
                  : w.word);
  // A list closed without a choice leaves its connection in place. Without this line the next
  // choice would run the handler once for each such leftover.
  QObject::disconnect(completion_connection_);
  // The control puts the chosen word in place of the word begun before the caret together with
  // what was typed while the list was open.
  completion_connection_ = connect(editor, &QsciScintillaBase::SCN_AUTOCCOMPLETED, this,
                                   [this, editor](const char* chosen, int, int, int) {
                                     QObject::disconnect(completion_connection_);
                                     // The follow-up works on the active editor, so a completion
                                     // coming from a different one is dropped.
                                     if (active() == nullptr || active()->SynMem1 != editor) return;
                                     AutoCompletePopup1AfterComplete(QString::fromUtf8(chosen));
                                   });
  const long caret = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  // Start of the word begun before the caret. The difference to the caret tells the list how much
  // is already typed: caret 25 and start 22 mean three bytes to match and replace.
  const long word_start = editor->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, caret, true);
  // Must be set before the list is shown, since the control splits the text with it. Its default
  // is a space, which would tear apart entries that end in "( )".
  editor->SendScintilla(QsciScintilla::SCI_AUTOCSETSEPARATOR, static_cast<long>(kListSeparator));
  editor->SendScintilla(QsciScintilla::SCI_AUTOCSETTYPESEPARATOR,
                        static_cast<long>(kKindSeparator));
  editor->SendScintilla(QsciScintilla::SCI_AUTOCSETIGNORECASE, true);
  // The control sorts the list the way it searches it.
  editor->SendScintilla(QsciScintilla::SCI_AUTOCSETORDER,
                        static_cast<long>(QsciScintilla::SC_ORDER_PERFORMSORT));
  const QByteArray list = items.join(QLatin1Char(kListSeparator)).toUtf8();
  editor->SendScintilla(QsciScintilla::SCI_AUTOCSHOW, caret - word_start, list.constData());
}

void MainShellCommands::AutoCompletePopup1AfterComplete(const QString& item) {
  TMDIChild* child = active();
  // Only entries that end in "( )" go on to the parameter hint; plain words are finished at this
  // point.
  if (child == nullptr || item.size() <= 2 || !item.endsWith(QLatin1String("( )"))) return;
  auto* editor = child->SynMem1;
  const long pos = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  // The caret stands behind the inserted entry and goes back two places, to just after the opening
  // bracket. For "Print( )" at the start of a line it moves from 8 to 6, so the text before it
  // reads "Print(" when the name is looked for.
  editor->SendScintilla(QsciScintilla::SCI_GOTOPOS, pos - 2);
  ParamCompletion1GetParams();
}

void MainShellCommands::ParamCompletion1GetParams() {
  // Cleared before any exit, so last_hint_ is empty whenever this call shows no hint.
  last_hint_.clear();
  TMDIChild* child = active();
  if (child == nullptr || !seams.find_scope) return;
  auto* editor = child->SynMem1;
  // The name is looked for in the text before the caret; the control's positions count the
  // bytes of its UTF-8 text.
  const long caret = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  const long line = editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, caret);
  const long line_start = editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
  // The cut is made on the bytes and the result turned back into characters. For "ä=Sin(" with the
  // caret at its end the offset is 7 bytes, but the string has only 6 characters; cutting the
  // QString at 7 would be off by one.
  const QString before =
      QString::fromUtf8(editor->text(int(line)).toUtf8().left(qsizetype(caret - line_start)));
  const QString name = FunctionBeforeCaret(before, int(before.size()));
  if (name.isEmpty()) return;
  // The steps from here on may each find nothing: an unknown name or a scope that gives no hint
  // ends the call silently.
  const std::optional<TSymScope> scope = seams.find_scope(name);
  if (!scope) return;
  const auto hint = BuildParameterHint(*scope, child->path, ShellTexts().GetLangText("IDS_392"));
  if (!hint) return;
  last_hint_ = *hint;
  const long pos = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  const QByteArray utf8 = hint->toUtf8();
  editor->SendScintilla(QsciScintilla::SCI_CALLTIPSHOW, pos, utf8.constData());
}

// ---- desktop

void MainShellCommands::DesktopReset() {
  // The toolbars and docks as built first, so that the sizes below are the ones that stay and
  // are saved.
  form_.restoreState(built_in_layout_);
  // A maximised or minimised window is brought back to its normal state first, so that the size
  // set next applies to what is shown.
  form_.showNormal();
  form_.resize(kResetWindow);
  // resizeDocks() handles one direction per call, so the left panel needs two calls, one for its
  // width and one for its height.
  form_.resizeDocks({form_.Panel3}, {kResetLeftPanel.width()}, Qt::Horizontal);
  form_.resizeDocks({form_.Panel3}, {kResetLeftPanel.height()}, Qt::Vertical);
  form_.resizeDocks({form_.Panel1}, {kResetBottomPanelHeight}, Qt::Vertical);
  // The docks take their sizes when the window's layout runs; it runs now so that the tree's
  // splitter and the saver see them.
  form_.layout()->activate();
  // Applies only while the tree sits directly in a splitter; with another parent the step is
  // skipped.
  if (auto* split = qobject_cast<QSplitter*>(form_.ProjTreeView->parentWidget())) {
    const QList<int> sizes = split->sizes();
    const int total = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
    // The tree gets 250 and the other pane the rest: a total of 700 gives 250 and 450. With a
    // total below 250 the second size is 0 instead of negative.
    split->setSizes({kResetTreeHeight, std::max(0, total - kResetTreeHeight)});
  }
  if (seams.reset_variable_columns)
    seams.reset_variable_columns(kResetVariableColumns[0], kResetVariableColumns[1]);
  // Removed before the save, so the old bar layout cannot outlast the reset, whether or not
  // saveMainSettings() writes that key.
  form_.rsMainStorage.storage().KeyDelete(kBarLayoutKey);
  form_.saveMainSettings();
}

// ---- output panel

void MainShellCommands::Panel2Resize() {
  // Keeps the computed row count as it is, even below 1; only the screen is held to at least one
  // row. The column count does not change.
  terminal_rows_ = TerminalRows(form_.AdTerminal1->height());
  tarn::terminal::TerminalScreen& screen = form_.AdTerminal1->screen();
  screen.resize(std::max(terminal_rows_, 1), screen.columns());  // the screen keeps one row
}

// ---- tools and windows

void MainShellCommands::RebuildToolsMenu(const QStringList& tool_list) {
  // Kept in raw form because runTool() derives the tools from it again when an entry is chosen.
  tool_list_ = tool_list;
  ToolsListItem->clear();
  const QList<ExternalTool> tools = ToolsFromList(tool_list);
  for (int i = 0; i < tools.size(); ++i) {
    QAction* entry = ToolsListItem->addAction(tools[i].name);
    // The entry remembers only its index. It stays valid because the menu and tool_list_ are
    // replaced together in this method.
    connect(entry, &QAction::triggered, this, [this, i] { runTool(i); });
  }
  ToolsListItem->setEnabled(!tools.isEmpty());
}

void MainShellCommands::runTool(int index) {
  const QList<ExternalTool> tools = ToolsFromList(tool_list_);
  // Guards direct calls with an index that the current list does not have.
  if (index < 0 || index >= tools.size()) return;
  QString error;
  // On failure both texts go in with a single arg() call, so a "%2" inside a tool's name is shown
  // as it is and not replaced by the error.
  if (!StartExternalTool(tools[index], &error))
    ShowMessageBox(LangPick("Das Werkzeug \"%1\" konnte nicht gestartet werden: %2",
                            "The tool \"%1\" could not be started: %2")
                       .arg(tools[index].name, error),
                   mtError, mbOK);
}

void MainShellCommands::FillWindowList() {
  WindowListItem->clear();
  for (TMDIChild* child : form_.editors()) {
    // A window without a title is listed under its file name.
    QAction* entry = WindowListItem->addAction(
        LiteralCaption(child->windowTitle().isEmpty() ? child->file_name : child->windowTitle()));
    entry->setCheckable(true);
    entry->setChecked(child == active());
    // The editor may be closed and deleted after the list was filled; the guarded pointer then
    // turns null and the entry does nothing.
    QPointer<TMDIChild> target(child);
    connect(entry, &QAction::triggered, this, [this, target] {
      if (target) form_.activateEditor(target);
    });
  }
  if (!seams.listed_windows) return;
  for (QWidget* window : seams.listed_windows()) {
    QAction* entry = WindowListItem->addAction(LiteralCaption(window->windowTitle()));
    // The window itself is the connection's context, so the connection goes away with it and the
    // captured pointer is not used afterwards.
    connect(entry, &QAction::triggered, window, [window] {
      window->show();
      window->raise();
      window->activateWindow();
    });
  }
}

// ---- demos, folders, web page

void MainShellCommands::ExploreDemos() {
  ShellOpen(DemoStartFolder(DemoFolder(), form_.program_folder));
}

void MainShellCommands::OpenDemo() {
  const QStringList chosen =
      ExecuteOpenDialog(&form_, form_.GetLangText(QStringLiteral("IDS_110")), 0,
                        DemoStartFolder(DemoFolder(), form_.program_folder),
                        QStringLiteral("*.prj"), tarn::project::ProjectFileFilter());
  // A cancelled dialog gives an empty list and leaves the current project alone; of several chosen
  // files only the first is loaded.
  if (!chosen.isEmpty()) form_.LoadProject(chosen.first());
}

void MainShellCommands::OpenFilePath() {
  // A selected file node opens its file's folder; the project's own node (selected after
  // opening) the folder of the project file. Without a selection nothing happens.
  const tarn::project::ProjectTree* tree =
      form_.project_menu != nullptr ? form_.project_menu->tree() : nullptr;
  const int index = tree != nullptr ? tree->selectedIndex() : tarn::project::kNoNode;
  // Tested before the range check below, because the project node stands for the project file and
  // not for an entry of prj_files.
  if (index == tarn::project::kRootNode && form_.prj_state != 0 && !form_.prj_path.isEmpty()) {
    ShellOpen(QFileInfo(form_.prj_path).absolutePath());
    return;
  }
  // File nodes share their index with prj_files: with three files 0 to 2 are accepted, anything
  // else does nothing.
  if (index < 0 || index >= form_.prj_files.size()) return;
  ShellOpen(QFileInfo(form_.prj_files[index]).absolutePath());
}
