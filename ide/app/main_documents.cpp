// The main window's editor documents: opening, finding, saving and closing editor windows, the
// File actions, the recent lists and what the editor windows ask of their host.
#include "active_language.hpp"
#include "cut_off_save_offer.hpp"
#include "file_dialogs.hpp"
#include "file_watch.hpp"
#include "lexer_format_properties.hpp"
#include "lexer_manager.hpp"
#include "main_form.hpp"
#include "literal_captions.hpp"
#include "message_box.hpp"
#include "project_texts.hpp"
#include "startup_args.hpp"
#include "tarn_lexer.hpp"
#include "trs_exception.hpp"
#include "tokenizer.hpp"
#include "editor_control.hpp"
#include "syntax_tree_view.hpp"
#include "tmdi_child.hpp"
#include "trs_widget_saver.hpp"
#include "untitled_name.hpp"
#include "syntax/word_lists.hpp"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QDir>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The file dialogs' filters, German and English.
const char kOpenFilter[] =
    "Tarnis Dateien (*.tprj;*.tc;*.tbas;*.asm)|*.tprj;*.tc;*.tbas;*.asm|Alle Dateien (*.*)|*.*";
const char kOpenFilterEnglish[] =
    "Tarnis Files (*.tprj;*.tc;*.tbas;*.asm)|*.tprj;*.tc;*.tbas;*.asm|All Files (*.*)|*.*";
const char kSaveAsFilter[] =
    "TarnC Dateien (*.tc)|*.tc|Basic Dateien (*.tbas)|*.tbas|Assembler Dateien (*.asm)|*.asm|"
    "Alle Dateien (*.*)|*.*";
const char kSaveAsFilterEnglish[] =
    "TarnC Files (*.tc)|*.tc|Basic Files (*.tbas)|*.tbas|Assembler Files (*.asm)|*.asm|"
    "All Files (*.*)|*.*";

}  // namespace

QList<TMDIChild*> TMainForm::editors() const {
  QList<TMDIChild*> out;
  const auto windows = DocumentArea->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)  // most recently active first
    if (auto* child = qobject_cast<TMDIChild*>((*it)->widget())) out << child;
  return out;
}

QMdiSubWindow* TMainForm::subWindowOf(TMDIChild* child) const {
  for (QMdiSubWindow* w : DocumentArea->subWindowList())
    if (w->widget() == child) return w;
  return nullptr;
}

void TMainForm::activateEditor(TMDIChild* child) {
  QMdiSubWindow* w = subWindowOf(child);
  if (!w) return;
  if (w->isMinimized()) w->showNormal();  // an icon is no window to work in
  DocumentArea->setActiveSubWindow(w);
  w->raise();
}

TMDIChild* TMainForm::OpenEditor(const QString& path) {
  OfferCutOffSave(path);
  auto* child = new TMDIChild(this);
  if (!child->OpenDoc(path)) {  // an existing file that cannot be read was reported
    delete child;
    return nullptr;
  }
  showEditor(child);
  return child;
}

TMDIChild* TMainForm::OpenUntitledEditor(const QString& name) {
  auto* child = new TMDIChild(this);
  child->OpenUntitled(name);
  showEditor(child);
  return child;
}

void TMainForm::showEditor(TMDIChild* child) {
  connect(child, &TMDIChild::pathChanged, this, [this] { watchOpenFiles(); });
  QMdiSubWindow* window = DocumentArea->addSubWindow(child);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(child->windowTitle());
  if (openMaximized())
    window->showMaximized();
  else
    window->show();
  DocumentArea->setActiveSubWindow(window);
  watchOpenFiles();
}

void TMainForm::OpenFile(const QString& path) {
  if (IsProjectPath(path)) {
    LoadProject(path);
    return;
  }
  if (OpenEditor(path) != nullptr) addRecentFile(path);
}

TMDIChild* TMainForm::FindEditor(const QString& path) const {
  for (TMDIChild* child : editors())
    if (child->path == path) return child;
  return nullptr;
}

TMDIChild* TMainForm::FindEditorByCaption(const QString& text) const {
  for (TMDIChild* child : editors())
    if (child->windowTitle() == text) return child;
  return nullptr;
}

int TMainForm::RepaintEditors() {
  const QList<TMDIChild*> all = editors();
  for (TMDIChild* child : all) child->RepaintEditor();
  return int(all.size());
}

void TMainForm::RefreshEditorSyntax() {
  for (TMDIChild* child : editors()) child->RefreshSyntax();
}

bool TMainForm::CloseAllEditors() {
  for (QMdiSubWindow* w : DocumentArea->subWindowList()) {
    if (!w->close()) return false;
  }
  return true;
}

// ---- File actions

void TMainForm::FileNew1Execute() {
  const QString format = GetLangText(QStringLiteral("IDS_34"));
  const QList<TMDIChild*> all = editors();
  const QString name = NextUntitledName(format, [&](const QString& candidate) {
    for (TMDIChild* child : all)
      if (child->windowTitle() == candidate || child->file_name == candidate) return true;
    return false;
  });
  OpenUntitledEditor(name);
}

void TMainForm::FileOpen1Execute() {
  const QStringList paths =
      ExecuteOpenDialog(this, GetLangText(QStringLiteral("IDS_36")), odMultiSelect, QString(),
                        QString(), LangPick(kOpenFilter, kOpenFilterEnglish));
  for (const QString& path : paths) OpenFile(path);
}

void TMainForm::FileSave1Execute() {
  QPointer<TMDIChild> child = active_child;
  if (child == nullptr) return;
  // A new text has no file yet: the user names one.
  if (child->untitled()) {
    FileSaveAs1Execute();
    return;
  }
  SaveAfterAsking(child);
}

bool TMainForm::SaveAfterAsking(TMDIChild* editor) {
  QPointer<TMDIChild> child = editor;
  // A change on disk that the watch has not seen yet is asked about before it is written over.
  const OutsideAnswer answer = askAboutOutsideChange(child);
  if (answer == OutsideAnswer::Reloaded || child == nullptr) return false;
  // A version kept over earlier is replaced only after the user agreed; just kept: he did.
  if (answer != OutsideAnswer::Kept && !child->ConfirmReplaceOtherVersion()) return false;
  return child != nullptr && child->SaveFile(child->path);
}

std::optional<QString> TMainForm::chooseSavePath(const QString& title, const QString& own_path,
                                                 const QString& default_ext,
                                                 const QString& filter) {
  QString suggested;
  for (;;) {
    const QString path = ::ExecuteSaveDialog(this, title, suggested, default_ext, filter);
    if (path.isEmpty()) return std::nullopt;
    // Writing over another file only after Yes; No chooses again, where the user was. The
    // window's own file is no other file.
    const QFileInfo chosen(path);
    const bool own =
        !own_path.isEmpty() && QFileInfo(own_path).absoluteFilePath() == chosen.absoluteFilePath();
    const QString question = GetLangText(QStringLiteral("IDS_185"))
                                 .replace(QLatin1String("%s"), QDir::toNativeSeparators(path));
    if (own || !chosen.exists() ||
        ShowMessageBox(question, mtWarning, mbYes | mbNo, 0, mbNo) == mrYes)
      return path;
    suggested = chosen.absoluteFilePath();
  }
}

void TMainForm::FileSaveAs1Execute() {
  TMDIChild* child = active_child;
  if (child == nullptr) return;
  const std::optional<QString> path = chooseSavePath(
      GetLangText(QStringLiteral("IDS_37")), child->untitled() ? QString() : child->path,
      QStringLiteral("tc"), LangPick(kSaveAsFilter, kSaveAsFilterEnglish));
  if (!path) return;
  if (!child->SaveFile(*path)) return;  // reported by the window; it keeps its old name
  child->SetFileName(*path);
  child->ApplyLexerFor(*path);
}

// ---- file watch

void TMainForm::watchOpenFiles(TMDIChild* leaving) {
  QStringList files;
  if (!closing_)
    for (TMDIChild* child : editors())
      if (child != leaving && !child->untitled()) files << child->path;
  file_watch_->setFiles(files);
}

void TMainForm::Timer1Timer() {
  // The questions are modal: a change reported while one is open is looked at after it.
  if (watch_asking_) return;
  QList<QPointer<TMDIChild>> open;
  for (TMDIChild* child : editors()) open << child;
  for (const QPointer<TMDIChild>& child : open)
    if (child != nullptr) askAboutOutsideChange(child);
}

TMainForm::OutsideAnswer TMainForm::askAboutOutsideChange(TMDIChild* editor) {
  if (watch_asking_) return OutsideAnswer::None;
  using DiskChange = TMDIChild::DiskChange;
  const TMDIChild::DiskCheck check = editor->CheckDisk();
  if (check.change == DiskChange::None) return OutsideAnswer::None;
  if (check.change == DiskChange::Gone || check.change == DiskChange::Unreadable) {
    // The text is the only copy now: it counts as modified (closing asks). An unreadable file
    // is told once per change, not at every report.
    if (editor->MarkFileLost(check) && check.change == DiskChange::Unreadable) {
      QScopedValueRollback asking(watch_asking_, true);
      const auto look_again = qScopeGuard([this] { Timer1->start(); });
      QPointer<TMDIChild> child = editor;
      const QString text = GetLangText(QStringLiteral("IDS_187"))
                               .replace(QLatin1String("%1"), QDir::toNativeSeparators(child->path))
                               .replace(QLatin1String("%2"), check.reason);
      ShowMessageBox(text, mtWarning, mbOK);
    }
    return OutsideAnswer::None;
  }
  QScopedValueRollback asking(watch_asking_, true);
  // Reports that came while the question was open are looked at once it is answered.
  const auto look_again = qScopeGuard([this] { Timer1->start(); });
  QPointer<TMDIChild> child = editor;
  // Unsaved changes are said in the question, and keeping them is what Enter does.
  const bool unsaved = child->modified;
  const QString text = GetLangText(QString::fromLatin1(unsaved ? "IDS_186" : "IDS_184"))
                           .replace(QLatin1String("%s"), child->file_name);
  const bool reload =
      ShowMessageBox(text, mtWarning, mbYes | mbNo, 0, unsaved ? mbNo : mbYes) == mrYes;
  if (child == nullptr) return OutsideAnswer::None;  // closed meanwhile
  if (reload) return child->ReloadFile() ? OutsideAnswer::Reloaded : OutsideAnswer::None;
  // The version seen is the one kept over; a later change is asked about again.
  child->KeepTextOver(check.stamp);
  return OutsideAnswer::Kept;
}

// ---- recent lists

void TMainForm::addRecentFile(const QString& path) {
  dxBarMRUListItem1.add(WholePath(path));
  rebuildRecentMenus();
}

void TMainForm::rebuildRecentMenus() {
  auto fill = [this](QMenu* menu, const RecentList& list, bool projects) {
    menu->clear();
    for (const QString& path : list.items()) {
      QAction* a = menu->addAction(LiteralCaption(path));
      connect(a, &QAction::triggered, this, [this, path, projects] {
        if (projects) {
          LoadProject(path);
        } else {
          OpenFile(path);
        }
      });
    }
    menu->setEnabled(!list.items().isEmpty());
  };
  fill(recent_files_menu_, dxBarMRUListItem1, false);
  fill(recent_projects_menu_, dxBarMRUListItem2, true);
}

// ---- what the editor windows ask

void TMainForm::clearMarkLine() {
  mark_line = -1;
  mark_kind = 0;
  mark_child = nullptr;
  RepaintEditors();
}

void TMainForm::setActiveChild(TMDIChild* child) {
  active_child = child;
  SyntaxTreeView1->setEditor(child);
  FileSaveAs1->setEnabled(child != nullptr);
}

void TMainForm::childOpened(TMDIChild* child) {
  (void)child;
}

void TMainForm::childClosed(TMDIChild* child) {
  if (SyntaxTreeView1->editor() == child) SyntaxTreeView1->setEditor(nullptr);
  if (active_child == child) setActiveChild(nullptr);
  if (mark_child == child) mark_child = nullptr;
  watchOpenFiles(child);
  if (closing_) return;
  for (TMDIChild* other : editors()) {
    if (other != child) {
      other->FormActivate();
      break;
    }
  }
}

int TMainForm::language() const {
  return LangDispatcher::instance().activeLanguage();
}

int TMainForm::askYesNoCancel(QWidget* parent, const QString& text) {
  (void)parent;
  return ShowMessageBox(text, mtConfirmation, mbYes | mbNo | mbCancel);
}

void TMainForm::showError(QWidget* parent, const QString& text) {
  (void)parent;
  ShowMessageBox(text, mtError, mbOK);
}

void TMainForm::setStatusText(int panel, const QString& text) {
  if (panel >= 0 && panel < 3) StatusPanels[panel]->setText(text);
}

std::optional<QString> TMainForm::ExecuteSaveDialog(QWidget* parent, const QString& title,
                                                    const QString& file_name,
                                                    const QString& default_ext,
                                                    const QString& filter) {
  (void)parent;
  (void)file_name;
  return chooseSavePath(title, QString(), default_ext, filter);
}

bool TMainForm::openMaximized() const {
  return options_.editor_maximized && !options_.editor_tabs;
}

tarn::editor::WordLists TMainForm::wordLists() const {
  tarn::editor::WordLists lists;
  for (int i = 0; i < tarn::syntax::kWordListCount && i < int(lists.size()); ++i)
    lists[i] = tarn::syntax::wordList(i);
  return lists;
}

QsciLexer* TMainForm::createLexer(const QString& file_name, QObject* parent) {
  return lexers_->createLexerFor(file_name, parent);
}

std::optional<tarn::editor::TokenList> TMainForm::tokenize(const QString& file_name,
                                                           const QString& text) {
  const tarn::syntax::LexerDefinition* definition = tarn::syntax::definitionForFile(file_name);
  if (definition == nullptr) return std::nullopt;
  // One tokenizer per language definition, built on first use (its expression is costly).
  auto& tokenizer = tokenizers_[definition];
  if (!tokenizer) tokenizer = std::make_unique<tarn::syntax::Tokenizer>(*definition);
  tarn::editor::TokenList tokens;
  for (const tarn::syntax::Token& t : tokenizer->tokenize(text))
    tokens.push_back(tarn::editor::TokenSpan{t.start, t.length, t.type});
  return tokens;
}

// ---- the main window's saved properties

namespace {

// The entries of the main window's saver in their stored order; the ones without a counterpart
// here (terminal width, the message list's columns and the formats'
// border and flag properties) are left out, so their keys are neither read nor deleted.
QStringList mainSaverEntries() {
  QStringList entries = {QStringLiteral("LMDStrList1.Items"), QStringLiteral("Panel1.Height"),
                         QStringLiteral("siLangDispatcher1.ActiveLanguage"),
                         QStringLiteral("ProjTreeView.Height")};
  for (const char* lexer : {"SyntAnal1", "SyntAnal7"})
    for (const QString& name : tarn::syntax::formatPropertyNames())
      entries << QLatin1String(lexer) + QStringLiteral(".Formats.") + name;
  entries << QStringLiteral("Panel3.Width") << QStringLiteral("dxBarMRUListItem1.Items")
          << QStringLiteral("dxBarMRUListItem2.Items");
  return entries;
}

}  // namespace

void TMainForm::loadMainSettings() {
  if (rsMainPropSaver == nullptr) {
    rsMainPropSaver =
        new TrsWidgetSaver(this, &rsMainStorage.storage(), "MainForm.rsMainPropSaver");
    TrsPropertyRegistry& r = rsMainPropSaver->saver().Registry();
    r.addStringList(
        "LMDStrList1.Items", [this] { return LMDStrList1; },
        [this](const QStringList& v) { LMDStrList1 = v; });
    r.addInteger(
        "siLangDispatcher1.ActiveLanguage",
        [] { return LangDispatcher::instance().activeLanguage(); },
        [](int v) { LangDispatcher::instance().setActiveLanguage(v); });
    r.addInteger(
        "Panel1.Height", [this] { return Panel1->height(); },
        [this](int v) { stored_panels_.bottom_height = v; });
    // The formats of both languages (one comma-joined value per property, a value per format).
    tarn::syntax::registerFormatProperties(r, QStringLiteral("SyntAnal1"), *lexers_,
                                           tarn::syntax::Language::TarnBasic);
    tarn::syntax::registerFormatProperties(r, QStringLiteral("SyntAnal7"), *lexers_,
                                           tarn::syntax::Language::TarnC);
    r.addInteger(
        "ProjTreeView.Height", [this] { return ProjTreeView->height(); },
        [this](int v) { stored_panels_.tree_height = v; });
    r.addInteger(
        "Panel3.Width", [this] { return Panel3->width(); },
        [this](int v) { stored_panels_.left_width = v; });
    r.addStringList(
        "dxBarMRUListItem1.Items", [this] { return dxBarMRUListItem1.items(); },
        [this](const QStringList& v) { dxBarMRUListItem1.setItems(v); });
    r.addStringList(
        "dxBarMRUListItem2.Items", [this] { return dxBarMRUListItem2.items(); },
        [this](const QStringList& v) { dxBarMRUListItem2.setItems(v); });
    rsMainPropSaver->saver().Properties = mainSaverEntries();
    rsMainPropSaver->start();
  }
  stored_panels_ = StoredPanelSizes();
  try {
    rsMainPropSaver->saver().LoadValues();
  } catch (const TrsException&) {
    // A damaged entry counts as missing: the window keeps what it has.
  }
  applyPanelSizes();
  rebuildRecentMenus();
  applyLexerFormats();
}

// The panels' sizes are given only after the saver has placed the window: sizes set before
// would be rescaled by the window's change of size.
void TMainForm::applyPanelSizes() {
  if (QLayout* frame = layout()) frame->activate();
  if (stored_panels_.left_width > 0)
    resizeDocks({Panel3}, {stored_panels_.left_width}, Qt::Horizontal);
  if (stored_panels_.bottom_height > 0)
    resizeDocks({Panel1}, {stored_panels_.bottom_height}, Qt::Vertical);
  if (stored_panels_.tree_height >= 0) {
    auto* split = qobject_cast<QSplitter*>(ProjTreeView->parentWidget());
    if (QLayout* panel = Panel3->layout()) panel->activate();
    const int total = split->height() - split->handleWidth();
    split->setSizes({stored_panels_.tree_height, std::max(0, total - stored_panels_.tree_height)});
  }
}

void TMainForm::applyLexerFormats() {
  for (TMDIChild* child : editors()) {
    if (auto* lexer = qobject_cast<tarn::syntax::TarnLexer*>(child->SynMem1->lexer())) {
      lexer->setFormats(lexers_->formats(lexer->definition().language));
      child->ApplyEditorSettings();
    }
  }
}

void TMainForm::saveMainSettings() {
  if (rsMainPropSaver == nullptr) return;
  try {
    rsMainPropSaver->saver().SaveValues();
  } catch (const TrsException& e) {
    ShowMessageBox(e.Message(), mtError, mbOK);
  }
}
